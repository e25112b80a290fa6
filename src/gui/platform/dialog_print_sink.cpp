#include "gui/platform/dialog_print_sink.h"

#include "core/exceptions/app_exceptions.h"
#include "gui/widgets/dialog_answer.h"

#include <QApplication>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#include <memory>

namespace {

QCoro::Task<bool> showPrintDialog(QPrinter& printer) {
    auto* dialog = new QPrintDialog(&printer, QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("printDialog"));
    dialog->setWindowTitle(QStringLiteral("Cetak"));
    // A window closing with the dialog counts as a cancel.
    co_return co_await answerOf(dialog) == QDialog::Accepted;
}

} // namespace

DialogPrintSink::DialogPrintSink() : m_chooser(&showPrintDialog) {}

DialogPrintSink::DialogPrintSink(PrinterChooser chooser) : m_chooser(std::move(chooser)) {}

QCoro::Task<PrintResult> DialogPrintSink::print(PrintJob job) {
    if (job.pdf.isEmpty() || !job.paint)
        co_return PrintResult::failed(QStringLiteral("Dokumen cetak kosong"));
    // The printer lives in this task, so it outlasts the dialog that sets it up.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(job.name);
    printer->setCreator(QStringLiteral("Tarvo POS"));
    const PrinterChooser chooser = m_chooser;
    if (!co_await chooser(*printer))
        co_return PrintResult::cancelled();

    // "Print to file" as PDF gets the document as it is; everything else is a printer (where
    // none is installed Qt keeps a file-less PDF printer, which refuses the pages).
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        const QString target = QDir::toNativeSeparators(printer->outputFileName());
        QSaveFile file(printer->outputFileName());
        if (!file.open(QIODevice::WriteOnly) || file.write(job.pdf) != job.pdf.size() ||
            !file.commit())
            co_return PrintResult::failed(QStringLiteral("Berkas %1 tidak dapat ditulis: %2")
                                              .arg(target, file.errorString()));
        co_return PrintResult::printed();
    }

    try {
        // Most drivers make the copies themselves; where one cannot, each copy is its own job.
        const int jobs = printer->supportsMultipleCopies() ? 1 : std::max(1, printer->copyCount());
        for (int i = 0; i < jobs; ++i)
            job.paint(*printer);
    } catch (const std::exception& error) {
        co_return PrintResult::failed(errorText(error));
    }
    if (printer->printerState() == QPrinter::Error)
        co_return PrintResult::failed(QStringLiteral("Printer melaporkan kesalahan"));
    co_return PrintResult::printed();
}
