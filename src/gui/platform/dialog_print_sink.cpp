#include "platform/dialog_print_sink.h"

#include "exceptions/app_exceptions.h"

#include <QApplication>
#include <QCoroFuture>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>
#include <QSaveFile>

#include <memory>

namespace {

QCoro::Task<bool> showPrintDialog(QPrinter& printer) {
    auto* dialog = new QPrintDialog(&printer, QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("printDialog"));
    dialog->setWindowTitle(QStringLiteral("Cetak"));

    struct Answer {
        QPromise<void> closed;
        bool accepted = false;
    };
    auto answer = std::make_shared<Answer>();
    answer->closed.start();
    const QFuture<void> closed = answer->closed.future();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
        answer->accepted = result == QDialog::Accepted;
        dialog->deleteLater();
    });
    // The answer counts once the dialog is gone, whoever removed it (a window closing with it
    // is a cancel).
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer->closed.finish(); });
    dialog->open();

    co_await closed;
    co_return answer->accepted;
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
