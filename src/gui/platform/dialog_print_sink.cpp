#include "platform/dialog_print_sink.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {

bool showPrintDialog(QPrinter& printer) {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Cetak"));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

DialogPrintSink::DialogPrintSink() : m_chooser(&showPrintDialog) {}

DialogPrintSink::DialogPrintSink(PrinterChooser chooser) : m_chooser(std::move(chooser)) {}

bool DialogPrintSink::print(const QByteArray& pdf, const QString& jobName) {
    if (pdf.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setCreator(QStringLiteral("Tarvo POS"));
    if (!m_chooser(printer))
        return false;

    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString target = printer.outputFileName();
        if (target.isEmpty())
            return false;
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
            qDebug().noquote() << "[Print] cannot write" << QDir::toNativeSeparators(target)
                               << file.errorString();
            return false;
        }
        return true;
    }

    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tarvo-print-XXXXXX.pdf"));
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) {
        qDebug().noquote() << "[Print] cannot write a temporary file:" << file.errorString();
        return false;
    }
    file.close();
    return sendToPrinter(file.fileName(), printer, jobName);
}

bool DialogPrintSink::sendToPrinter(const QString& pdfFile, const QPrinter& printer,
                                    const QString& jobName) {
#if defined(Q_OS_UNIX)
    QStringList arguments;
    if (!printer.printerName().isEmpty())
        arguments << QStringLiteral("-d") << printer.printerName();
    arguments << QStringLiteral("-t") << jobName << QStringLiteral("-n")
              << QString::number(qMax(1, printer.copyCount())) << pdfFile;
    QProcess lp;
    lp.start(QStringLiteral("lp"), arguments);
    // lp only hands the file to the print spooler, which answers at once.
    if (!lp.waitForFinished(30000) || lp.exitStatus() != QProcess::NormalExit ||
        lp.exitCode() != 0) {
        qDebug().noquote() << "[Print] lp failed:" << lp.errorString()
                           << QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        return false;
    }
    return true;
#else
    Q_UNUSED(pdfFile);
    Q_UNUSED(printer);
    qDebug().noquote() << "[Print]" << jobName
                       << "not sent: printing a finished PDF to a printer is not available here";
    return false;
#endif
}
