/*
 * Tests the platform printing and URL pieces: DialogPrintSink, the receipt and label painters on a
 * real QPrinter, and DesktopUrlLauncher. Most sink tests swap the print dialog for a coroutine
 * callback that sets up the QPrinter and returns whether the user accepted. track() turns the task
 * from print() into an outcome whose done flag the tests poll with QTRY_VERIFY. Each job's paint
 * callback records the device it paints on, so a test can tell whether the PDF bytes went to a
 * file or pages were painted onto a printer. One test opens the real dialog, and another reads the
 * painted PDFs back with the pdftotext tool.
 */
#include "core/exceptions/app_exceptions.h"
#include "gui/platform/desktop_url_launcher.h"
#include "gui/platform/dialog_print_sink.h"
#include "print/barcode_printer.h"
#include "print/nota_printer.h"
#include "task_outcome.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Receives the addresses QDesktopServices hands to the handler of a test scheme.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    // Each address received, in order; the launcher test compares this with a one-element list, so
    // a second delivery of the same URL fails it.
    QList<QUrl> urls;
public slots:
    // Must stay a slot: QDesktopServices::setUrlHandler is given the method by its name "handle"
    // and invokes it through the meta-object system.
    void handle(const QUrl& url) { urls << url; }
};

namespace {

// A job whose pages are only counted: what the sink does with a printer is the subject here.
PrintJob countingJob(const QString& name, QList<QPagedPaintDevice*>& paintedOn) {
    // Only the identity of these bytes matters: the print-to-file test compares the written file
    // with them byte for byte. paintedOn is captured by reference, so the caller's list must
    // outlive the job and every task that may still paint.
    return PrintJob{name, QByteArray("%PDF-1.4\n% test document\n%%EOF\n"),
                    [&paintedOn](QPagedPaintDevice& device) { paintedOn.append(&device); }};
}

// Returns the first visible QPrintDialog among the application's top-level widgets, or nullptr
// while none is showing.
QPrintDialog* openPrintDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QPrintDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestPlatformDialogs final : public QObject {
    Q_OBJECT
private slots:
    void printToFileWritesTheDocumentUnchanged();
    void cancelledDialogPrintsNothing();
    void emptyDocumentIsNotOffered();
    void dialogOpensWithoutHoldingTheCaller();
    void printerGetsThePagesPainted();
    void failuresAreReportedAsFailures_data();
    void failuresAreReportedAsFailures();
    void documentsPaintOntoAQPrinter();
    void urlLauncherUsesTheDesktopHandler();
};

// The callback accepts and points the printer at a PDF file; the sink must hand it the job name as
// docName, write job.pdf unchanged and never call paint.
void TestPlatformDialogs::printToFileWritesTheDocumentUnchanged() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("nota.pdf"));
    QList<QPagedPaintDevice*> painted;
    const PrintJob job = countingJob(QStringLiteral("Nota-TRX-12"), painted);
    QString seenJob;
    DialogPrintSink sink([&](QPrinter& printer) -> QCoro::Task<bool> {
        seenJob = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        co_return true;
    });
    // print() returns a task; track() records its completion and result in outcome.
    const auto outcome = track(sink.print(job));
    // QTRY_VERIFY keeps the event loop running until the task has finished or the timeout passes.
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value, PrintResult::printed());
    QCOMPARE(seenJob, QStringLiteral("Nota-TRX-12"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), job.pdf);
    // An empty list shows the file was written from the PDF bytes, not by painting pages.
    QVERIFY(painted.isEmpty());
}

// The callback sets a file target and then answers false, as a cancelled dialog would; nothing may
// be written even though the target was set.
void TestPlatformDialogs::cancelledDialogPrintsNothing() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("nota.pdf"));
    QList<QPagedPaintDevice*> painted;
    DialogPrintSink sink([&](QPrinter& printer) -> QCoro::Task<bool> {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        co_return false;
    });
    const auto outcome = track(sink.print(countingJob(QStringLiteral("Nota-TRX-1"), painted)));
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value, PrintResult::cancelled());
    QVERIFY(!QFile::exists(target));
    QVERIFY(painted.isEmpty());
}

// An empty document must fail before the dialog callback is reached, so asked stays false.
void TestPlatformDialogs::emptyDocumentIsNotOffered() {
    bool asked = false;
    DialogPrintSink sink([&](QPrinter&) -> QCoro::Task<bool> {
        asked = true;
        co_return true;
    });
    // Both the PDF bytes and the paint function are left empty.
    const auto outcome = track(sink.print(PrintJob{QStringLiteral("Kosong"), {}, {}}));
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value->status, PrintResult::Status::Failed);
    QVERIFY(!asked);
}

// The print dialog is window-modal and the caller waits for its answer without a nested event
// loop: print() hands back a task while the dialog is still open.
void TestPlatformDialogs::dialogOpensWithoutHoldingTheCaller() {
    // A shown, active window gives the sink a window to parent its dialog to; the test checks that
    // parent below.
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QList<QPagedPaintDevice*> painted;
    // The default constructor uses the real print dialog.
    DialogPrintSink sink;
    const auto outcome = track(sink.print(countingJob(QStringLiteral("Nota-TRX-5"), painted)));
    // Still not done while the dialog is open: print() handed back its task without waiting for an
    // answer.
    QVERIFY(!outcome->done);
    // QPointer so the last check can see the dialog get deleted after it is rejected.
    QPointer<QPrintDialog> dialog = openPrintDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Cetak"));
    QCOMPARE(dialog->printer()->docName(), QStringLiteral("Nota-TRX-5"));
    QCOMPARE(dialog->parentWidget(), &window);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);

    // reject() takes the same route as the dialog's Cancel button.
    dialog->reject();
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value, PrintResult::cancelled());
    QVERIFY(painted.isEmpty());
    QTRY_VERIFY(dialog.isNull());
}

// With an empty output file name the QPrinter targets a printer, so the sink must paint the pages,
// exactly once, onto the very QPrinter the callback received.
void TestPlatformDialogs::printerGetsThePagesPainted() {
    QPrinter* chosen = nullptr;
    // No file chosen: a printer (this machine may have none installed, the job cannot tell).
    DialogPrintSink sink([&](QPrinter& printer) -> QCoro::Task<bool> {
        printer.setOutputFileName(QString());
        chosen = &printer;
        co_return true;
    });
    QList<QPagedPaintDevice*> painted;
    const auto outcome = track(sink.print(countingJob(QStringLiteral("Nota-TRX-7"), painted)));
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value, PrintResult::printed());
    QCOMPARE(painted.size(), 1);
    // QPrinter derives from QPagedPaintDevice; the cast makes both pointers the same type for the
    // comparison.
    QCOMPARE(painted.first(), static_cast<QPagedPaintDevice*>(chosen));
}

// The "paint" row prints to a printer whose paint function throws; the "file" row prints to a path
// that cannot be opened. The error column is the expected start of the reported message, with %1
// standing for the native path.
void TestPlatformDialogs::failuresAreReportedAsFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("error");
    QTest::newRow("printer refuses the pages")
        << QStringLiteral("paint") << QStringLiteral("Printer tidak dapat dipakai");
    QTest::newRow("file cannot be written")
        << QStringLiteral("file") << QStringLiteral("Berkas %1 tidak dapat ditulis");
}

void TestPlatformDialogs::failuresAreReportedAsFailures() {
    QFETCH(QString, fault);
    QFETCH(QString, error);
    QTemporaryDir dir;
    // The "hilang" subdirectory is never created inside the temporary directory, so opening the
    // file for writing fails.
    const QString target = dir.filePath(QStringLiteral("hilang/nota.pdf"));
    DialogPrintSink sink([&](QPrinter& printer) -> QCoro::Task<bool> {
        if (fault == QStringLiteral("file")) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
        } else {
            printer.setOutputFileName(QString());
        }
        co_return true;
    });
    // The thrown AppError must come back as a Failed result carrying its message.
    PrintJob job{QStringLiteral("Nota-TRX-8"), QByteArray("%PDF-1.4\n"), [](QPagedPaintDevice&) {
                     throw AppError(QStringLiteral("Printer tidak dapat dipakai"));
                 }};
    const auto outcome = track(sink.print(job));
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value->status, PrintResult::Status::Failed);
    // startsWith lets the sink add detail after the expected text; on failure the actual message
    // is printed.
    QVERIFY2(outcome->value->error.startsWith(error.arg(QDir::toNativeSeparators(target))),
             qPrintable(outcome->value->error));
}

// A real printer is a QPrinter: both documents paint onto one (here one that writes PDF, at a
// printer's resolution and with the default margins), and their texts arrive.
void TestPlatformDialogs::documentsPaintOntoAQPrinter() {
    QTemporaryDir dir;
    NotaInput nota;
    nota.namaToko = QStringLiteral("Toko Maju");
    nota.nomor = QStringLiteral("9");
    nota.waktu = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    nota.items = {QVariantMap{{"nama", "Teh Celup"}, {"qty", 2}, {"harga", 4000}}};
    nota.subtotal = 8000;
    nota.ppn = 880;
    // The figures are consistent: 2 x 4000 = 8000 subtotal, plus 880 PPN gives 8880, and 10000
    // paid leaves 1120 change.
    nota.total = 8880;
    nota.bayar = 10000;
    nota.kembalian = 1120;
    Produk produk;
    produk.id_produk = 1;
    produk.nama_produk = QStringLiteral("Teh Celup");
    produk.barcode = QStringLiteral("8991234567890");
    produk.harga_jual = 4000;

    const auto printOnto = [&dir](const QString& name,
                                  const std::function<void(QPrinter&)>& paint) {
        // The resolution is fixed at 600 so the layout does not depend on the machine's printer
        // settings.
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(600);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
        paint(printer);
        // pdftotext must be on the PATH; -layout keeps the page layout and "-" sends the text to
        // standard output. If it fails to run, the output is empty and the QVERIFY2 checks below
        // print that empty text.
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QStringLiteral("-layout"), dir.filePath(name), QStringLiteral("-")});
        pdftotext.waitForFinished(60000);
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    };
    const QString receipt = printOnto(
        QStringLiteral("nota.pdf"), [&](QPrinter& printer) { NotaPrinter::paint(printer, nota); });
    // "TRX-9" comes from nomor 9, "2 x 4.000" is quantity times price with dots grouping
    // thousands, and "+880" is the PPN line.
    for (const char* expected : {"TOKO MAJU", "TRX-9", "2 x 4.000", "PPN", "+880", "8.880"})
        QVERIFY2(receipt.contains(QLatin1String(expected)), qPrintable(receipt));
    const QString labels = printOnto(QStringLiteral("label.pdf"), [&](QPrinter& printer) {
        BarcodePrinter::paint(printer, {produk});
    });
    for (const char* expected : {"Teh Celup", "8991234567890", "Rp 4.000"})
        QVERIFY2(labels.contains(QLatin1String(expected)), qPrintable(labels));
}

// A handler for a custom scheme captures what QDesktopServices::openUrl would open, so no real
// application starts; open() must report success and deliver the URL once.
void TestPlatformDialogs::urlLauncherUsesTheDesktopHandler() {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("tarvo-test"), &catcher, "handle");
    DesktopUrlLauncher launcher;
    const QUrl url(QStringLiteral("tarvo-test://daftar?ref=pos"));
    QVERIFY(launcher.open(url));
    // Unregistered before the comparison so a failing QCOMPARE cannot leave the handler pointing
    // at the soon-destroyed catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("tarvo-test"));
    QCOMPARE(catcher.urls, QList<QUrl>{url});
}

QTEST_MAIN(TestPlatformDialogs)
#include "test_platform_dialogs.moc"
