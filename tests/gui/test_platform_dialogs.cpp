#include "platform/desktop_url_launcher.h"
#include "platform/dialog_print_sink.h"

#include <QDesktopServices>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

// Receives the addresses QDesktopServices hands to the handler of a test scheme.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void handle(const QUrl& url) { urls << url; }
};

class TestPlatformDialogs final : public QObject {
    Q_OBJECT
private slots:
    void printToFileWritesTheDocumentUnchanged();
    void cancelledDialogPrintsNothing();
    void emptyDocumentIsNotOffered();
    void urlLauncherUsesTheDesktopHandler();
};

void TestPlatformDialogs::printToFileWritesTheDocumentUnchanged() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("nota.pdf"));
    const QByteArray pdf("%PDF-1.4\n% test document\n%%EOF\n");
    QString seenJob;
    DialogPrintSink sink([&](QPrinter& printer) {
        seenJob = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        return true;
    });
    QVERIFY(sink.print(pdf, QStringLiteral("Nota-TRX-12")));
    QCOMPARE(seenJob, QStringLiteral("Nota-TRX-12"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pdf);
}

void TestPlatformDialogs::cancelledDialogPrintsNothing() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("nota.pdf"));
    DialogPrintSink sink([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        return false;
    });
    QVERIFY(!sink.print(QByteArray("%PDF-1.4\n"), QStringLiteral("Nota-TRX-1")));
    QVERIFY(!QFile::exists(target));
}

void TestPlatformDialogs::emptyDocumentIsNotOffered() {
    bool asked = false;
    DialogPrintSink sink([&](QPrinter&) {
        asked = true;
        return true;
    });
    QVERIFY(!sink.print(QByteArray(), QStringLiteral("Kosong")));
    QVERIFY(!asked);
}

void TestPlatformDialogs::urlLauncherUsesTheDesktopHandler() {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("tarvo-test"), &catcher, "handle");
    DesktopUrlLauncher launcher;
    const QUrl url(QStringLiteral("tarvo-test://daftar?ref=pos"));
    QVERIFY(launcher.open(url));
    QDesktopServices::unsetUrlHandler(QStringLiteral("tarvo-test"));
    QCOMPARE(catcher.urls, QList<QUrl>{url});
}

QTEST_MAIN(TestPlatformDialogs)
#include "test_platform_dialogs.moc"
