#pragma once

#include "platform/print_sink.h"

#include <functional>

class QPrinter;

// PrintSink on the system print dialog.
//
// The documents arrive as finished PDF bytes, and Qt 6.4 has no PDF renderer outside QtPdf,
// which this program does not use, so the pages cannot be painted onto an arbitrary printer
// here. What the sink does after the user confirms the dialog:
//  - "print to file" (PDF): the document is written to the chosen file, byte for byte;
//  - a real printer on a CUPS system (Linux, macOS): the PDF is queued with `lp`, which CUPS
//    rasterises itself, with the job name and number of copies from the dialog;
//  - a real printer elsewhere (Windows): refused with a debug line and `false`, so the caller
//    never reports a print that did not happen. Sending pages there needs the document builders
//    to paint onto the QPrinter themselves.
class DialogPrintSink final : public PrintSink {
public:
    // Shows the dialog for `printer`; returns true when the user confirmed. The default shows
    // QPrintDialog over the active window. Tests put a scripted answer here.
    using PrinterChooser = std::function<bool(QPrinter& printer)>;

    DialogPrintSink();
    explicit DialogPrintSink(PrinterChooser chooser);

    bool print(const QByteArray& pdf, const QString& jobName) override;

private:
    bool sendToPrinter(const QString& pdfFile, const QPrinter& printer, const QString& jobName);

    PrinterChooser m_chooser;
};
