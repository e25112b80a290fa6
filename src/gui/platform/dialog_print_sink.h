#pragma once

#include "core/platform/print_sink.h"

#include <functional>

class QPrinter;

// PrintSink on the system print dialog, on every platform.
//
// The dialog opens window-modal over the active window and the job waits for its answer
// without a nested event loop. After the user confirms:
//  - "print to file" as PDF: the job's finished PDF is written to the chosen file, byte for byte;
//  - anything else is a printer: the job paints its pages onto the dialog's QPrinter, with the
//  paper, copies and
//    resolution chosen there; Qt hands the pages to the system's spooler.
// Any failure on the way ends the job as failed with a readable reason; cancelling does not.
class DialogPrintSink final : public PrintSink {
public:
    // Lets the user set up `printer`; resolves to true when confirmed. The default shows
    // QPrintDialog. Tests put a scripted answer here.
    using PrinterChooser = std::function<QCoro::Task<bool>(QPrinter& printer)>;

    DialogPrintSink();
    explicit DialogPrintSink(PrinterChooser chooser);

    QCoro::Task<PrintResult> print(PrintJob job) override;

private:
    PrinterChooser m_chooser;
};
