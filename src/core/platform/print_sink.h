#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>

// Only named here: the documents are painted in the print layer, so the core stays free of Qt Gui.
class QPagedPaintDevice;

// A document ready to print, under the job name the print queue shows ("Nota-TRX-42").
struct PrintJob {
    QString name;
    // The finished PDF: what a file receives ("print to file") and what tests read.
    QByteArray pdf;
    // Draws the same document onto the printer the user chose (any QPagedPaintDevice, its
    // paper and resolution as set there). Throws AppError with a readable text when the device
    // refuses the pages.
    std::function<void(QPagedPaintDevice& device)> paint;
};

struct PrintResult {
    enum class Status { Printed, Cancelled, Failed };
    Status status = Status::Cancelled;
    // Why it failed, for the user.
    QString error;

    static PrintResult printed() { return {Status::Printed, {}}; }
    static PrintResult cancelled() { return {Status::Cancelled, {}}; }
    static PrintResult failed(const QString& error) { return {Status::Failed, error}; }
    bool operator==(const PrintResult&) const = default;
};

// Hands a document to the user's printer. The program shows the system print dialog without
// blocking the window; tests capture the job. Cancelling the dialog is not an error.
class PrintSink {
public:
    virtual ~PrintSink() = default;
    virtual QCoro::Task<PrintResult> print(PrintJob job) = 0;
};
