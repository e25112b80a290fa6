/*
 * Checks the camera barcode scanner without a real camera. decodeBarcodeFrame is run on images
 * built from ZXing-generated symbols. CameraScannerPage is built with an empty device list and fed
 * frames straight through its video sink. sceneWithBarcode and blankScene make the images, and
 * videoFrame copies them into BGRX frames as a camera would deliver them. The page tests check its
 * texts and buttons, that finished fires once, that decoding runs off the UI thread and drops
 * frames while busy, and the ways out. The last four tests call openCameraScanner and read its
 * result from the outcome that track returns.
 */
#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/widgets/app_bar.h"
#include "gui/widgets/camera_scanner.h"
#include "task_outcome.h"
#include "test_output.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>
#include <memory>

namespace {

// A barcode as a camera might see it: the symbol, `moduleSize` pixels a module, on a light grey
// scene of `canvas`.
QImage sceneWithBarcode(ZXing::BarcodeFormat format, const QString& text, int width, int height,
                        QSize canvas = QSize(640, 480)) {
    // The writer renders to roughly the requested width and height with a margin of 10 round the
    // bars, so the symbol has the light border a reader needs.
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(format).setMargin(10).encode(text.toStdString(), width, height);
    // The image takes the matrix's own size, not the requested width and height, so every bit maps
    // to exactly one pixel.
    QImage symbol(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x)
            symbol.setPixel(x, y, matrix.get(x, y) ? qRgb(20, 20, 20) : qRgb(250, 250, 250));
    }
    QImage scene(canvas, QImage::Format_RGB32);
    // The backdrop is a mid grey, darker than the symbol's light margin, so the symbol shows as a
    // lighter block in the frame.
    scene.fill(QColor(0xB0, 0xB4, 0xB8));
    QPainter painter(&scene);
    // The target rectangle has the symbol's own size, so drawImage copies it unscaled; because it
    // is centred, a symbol larger than the canvas is cut off on both sides.
    QRect at(QPoint(), symbol.size());
    at.moveCenter(scene.rect().center());
    painter.drawImage(at, symbol);
    return scene;
}

// A uniform 640 by 480 frame of one colour, holding nothing a decoder could lock on to.
QImage blankScene(const QColor& colour) {
    QImage scene(640, 480, QImage::Format_RGB32);
    scene.fill(colour);
    return scene;
}

// A frame in the layout cameras deliver, made from an image.
QVideoFrame videoFrame(const QImage& image) {
    // RGB32 stores each pixel as a 32-bit 0xffRRGGBB word. On a little-endian machine that lies in
    // memory as blue, green, red, padding, which is the byte order of BGRX8888, so rows can be
    // copied byte for byte.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QVideoFrame frame(QVideoFrameFormat(rgb.size(), QVideoFrameFormat::Format_BGRX8888));
    // If the frame's buffer cannot be mapped for writing, an empty, invalid frame is returned
    // instead.
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Image and frame may pad their rows differently, so each row is copied on its own at the
    // frame's stride, taking the shorter of the two row lengths; for a 640-pixel image that is
    // 2560 bytes a row.
    const int rowBytes = std::min(int(rgb.bytesPerLine()), frame.bytesPerLine(0));
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), rgb.constScanLine(y),
                    std::size_t(rowBytes));
    // Unmapping hands the written pixels back to the frame before it is returned.
    frame.unmap();
    return frame;
}

// qobject_cast yields null when the top page is not a scanner page, which the navigator tests use
// to see that the scanner was popped.
CameraScannerPage* topScannerPage(Navigator& navigator) {
    return qobject_cast<CameraScannerPage*>(navigator.top());
}

// Looks for the scanner's dialog by its object name among the visible top-level windows; a hidden
// one does not count, and null means none is open.
QDialog* scannerDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("cameraScannerDialog") && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    }
    return nullptr;
}

} // namespace

// Registers ZXing's format enum with Qt's meta-type system, so it can be a QTest data column and
// be fetched with QFETCH.
Q_DECLARE_METATYPE(ZXing::BarcodeFormat)

class TestCameraScanner final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void decodesAGeneratedBarcode_data();
    void decodesAGeneratedBarcode();
    void findsNothingInAnImageWithoutBarcode_data();
    void findsNothingInAnImageWithoutBarcode();

    void withoutCameraThePageSaysSoAndReturnsNoCode();
    void pageHasItsTitleButtonsAndHint();
    void firstFrameWithABarcodeEndsThePageOnce();
    void framesAreReadOffTheUiThreadAndSkippedWhileBusy();
    void backAndEscapeLeaveWithoutACode_data();
    void backAndEscapeLeaveWithoutACode();

    void onANavigatorThePageIsPushedAndPoppedWithNoCode();
    void onANavigatorTheCodeComesBack();
    void fromADialogThePageOpensInAWindowModalDialog();
    void closingTheScannerDialogReturnsNoCode();
};

void TestCameraScanner::initTestCase() {
    // The app theme is applied once for the whole run, so every page is styled as in the
    // application, including in the saved picture.
    Theme::apply(*qApp);
}

// Rows span two linear formats and QR code, then change the image format and canvas size, so
// decoding is not tied to one pixel layout or to 640 by 480: Grayscale8 has one byte a pixel,
// ARGB32 carries alpha, and the last row uses a 1920 by 1080 frame.
void TestCameraScanner::decodesAGeneratedBarcode_data() {
    QTest::addColumn<ZXing::BarcodeFormat>("format");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QSize>("symbolSize");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<int>("imageFormat");
    QTest::newRow("Code 128") << ZXing::BarcodeFormat::Code128 << QStringLiteral("TRV-0042-x")
                              << QSize(360, 120) << QSize(640, 480) << int(QImage::Format_RGB32);
    QTest::newRow("EAN-13") << ZXing::BarcodeFormat::EAN13 << QStringLiteral("8991234567891")
                            << QSize(300, 120) << QSize(640, 480) << int(QImage::Format_RGB32);
    QTest::newRow("QR code") << ZXing::BarcodeFormat::QRCode
                             << QStringLiteral("PRODUK-42 Kopi Susu") << QSize(220, 220)
                             << QSize(640, 480) << int(QImage::Format_RGB32);
    QTest::newRow("Code 128, grey image")
        << ZXing::BarcodeFormat::Code128 << QStringLiteral("P000123") << QSize(300, 100)
        << QSize(640, 480) << int(QImage::Format_Grayscale8);
    QTest::newRow("EAN-13, full HD frame")
        << ZXing::BarcodeFormat::EAN13 << QStringLiteral("8990000000013") << QSize(600, 240)
        << QSize(1920, 1080) << int(QImage::Format_ARGB32);
}

void TestCameraScanner::decodesAGeneratedBarcode() {
    QFETCH(ZXing::BarcodeFormat, format);
    QFETCH(QString, value);
    QFETCH(QSize, symbolSize);
    QFETCH(QSize, canvas);
    QFETCH(int, imageFormat);
    const QImage scene =
        sceneWithBarcode(format, value, symbolSize.width(), symbolSize.height(), canvas)
            .convertToFormat(QImage::Format(imageFormat));
    // The decoded text must match the encoded value exactly, including case and spaces.
    QCOMPARE(decodeBarcodeFrame(scene), std::optional<QString>(value));
}

// Images a decoder must reject: three flat colours, a null image, and regular 20-pixel black bars
// every 40 pixels, which look bar-like but form no valid symbol.
void TestCameraScanner::findsNothingInAnImageWithoutBarcode_data() {
    QTest::addColumn<QImage>("image");
    QTest::newRow("white") << blankScene(Qt::white);
    QTest::newRow("grey") << blankScene(QColor(0x80, 0x80, 0x80));
    QTest::newRow("black") << blankScene(Qt::black);
    QTest::newRow("null image") << QImage();
    QImage stripes = blankScene(Qt::white);
    QPainter painter(&stripes);
    for (int x = 0; x < stripes.width(); x += 40)
        painter.fillRect(x, 0, 20, stripes.height(), Qt::black);
    painter.end();
    QTest::newRow("even stripes") << stripes;
}

void TestCameraScanner::findsNothingInAnImageWithoutBarcode() {
    QFETCH(QImage, image);
    // Every such image, the null one included, must give an empty optional rather than an empty
    // string.
    QCOMPARE(decodeBarcodeFrame(image), std::nullopt);
}

void TestCameraScanner::withoutCameraThePageSaysSoAndReturnsNoCode() {
    // An empty device list gives a page with no camera at all.
    CameraScannerPage page(QList<QCameraDevice>{});
    page.resize(900, 640);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSignalSpy finished(&page, &CameraScannerPage::finished);

    QVERIFY(!page.isCameraActive());
    auto* title = page.findChild<QLabel*>(QStringLiteral("cameraMessageTitle"));
    auto* detail = page.findChild<QLabel*>(QStringLiteral("cameraMessageDetail"));
    QVERIFY(title && title->isVisible());
    QCOMPARE(title->text(), QStringLiteral("Kamera tidak ditemukan"));
    QVERIFY(detail && detail->isVisible());
    QVERIFY(detail->text().contains(QStringLiteral("Tidak ada kamera")));
    // cameraMessage is the shown title and detail joined by a single newline.
    QCOMPARE(page.cameraMessage(), title->text() + QLatin1Char('\n') + detail->text());
    // Nothing to aim: no scan frame hint, and no light or second camera to switch to.
    QVERIFY(!page.findChild<QLabel*>(QStringLiteral("scanHint"))->isVisible());
    QVERIFY(!page.findChild<QToolButton*>(QStringLiteral("flashButton"))->isEnabled());
    QVERIFY(!page.findChild<QToolButton*>(QStringLiteral("gantiKameraButton"))->isEnabled());

    // The page is saved as a picture in the test output directory; only the success of the save is
    // checked.
    QVERIFY(page.grab().save(
        QDir(outputDir()).filePath(QStringLiteral("camera_scanner_no_camera.png"))));

    auto* batal = page.findChild<QPushButton*>(QStringLiteral("batalButton"));
    QVERIFY(batal && batal->isVisible());
    QTest::mouseClick(batal, Qt::LeftButton);
    // One click ends the page with an empty string, meaning no code.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toString(), QString());
    QVERIFY(page.isFinished());
    // A second click after the page has finished must not emit finished again.
    QTest::mouseClick(batal, Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
}

void TestCameraScanner::pageHasItsTitleButtonsAndHint() {
    // The page is never shown here; its texts are read straight from the widget tree.
    CameraScannerPage page(QList<QCameraDevice>{});
    auto* appBar = page.findChild<AppBar*>();
    QVERIFY(appBar);
    QCOMPARE(appBar->title(), QStringLiteral("Scan Barcode"));
    for (const auto& [name, text] :
         {std::pair{"flashButton", "Flash"}, std::pair{"gantiKameraButton", "Ganti Kamera"},
          std::pair{"appBarBack", "Kembali"}}) {
        // Each of the three app bar buttons must carry the same text as both its accessible name
        // and its tooltip.
        auto* button = appBar->findChild<QToolButton*>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QCOMPARE(button->accessibleName(), QString::fromUtf8(text));
        QCOMPARE(button->toolTip(), QString::fromUtf8(text));
    }
    QCOMPARE(page.findChild<QLabel*>(QStringLiteral("scanHint"))->text(),
             QStringLiteral("Arahkan kamera ke barcode produk"));
    QCOMPARE(page.findChild<QPushButton*>(QStringLiteral("batalButton"))->text(),
             QStringLiteral("Batal"));
}

void TestCameraScanner::firstFrameWithABarcodeEndsThePageOnce() {
    CameraScannerPage page(QList<QCameraDevice>{});
    page.resize(900, 640);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSignalSpy finished(&page, &CameraScannerPage::finished);
    // The sink is there even without a camera, so the test can push frames into the page as a
    // camera would.
    QVideoSink* sink = page.videoSink();
    QVERIFY(sink);

    // A frame with no code must not end the page.
    sink->setVideoFrame(videoFrame(blankScene(Qt::white)));
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);

    const QImage first =
        sceneWithBarcode(ZXing::BarcodeFormat::EAN13, QStringLiteral("8991234567891"), 300, 120);
    sink->setVideoFrame(videoFrame(first));
    // The code held in front of the camera keeps arriving; a different one follows.
    sink->setVideoFrame(videoFrame(first));
    // Decoding runs off the UI thread, so the result is waited for rather than checked at once;
    // the two identical frames must still give a single finished, carrying their code.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toString(), QStringLiteral("8991234567891"));
    // Once the page has finished it ignores this frame; the two rounds of event processing give
    // queued work a chance to emit before the count is checked.
    sink->setVideoFrame(videoFrame(
        sceneWithBarcode(ZXing::BarcodeFormat::Code128, QStringLiteral("OTHER-1"), 360, 120)));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 1);
    QVERIFY(page.isFinished());
    // Finishing also leaves the camera inactive.
    QVERIFY(!page.isCameraActive());
}

void TestCameraScanner::framesAreReadOffTheUiThreadAndSkippedWhileBusy() {
    CameraScannerPage page(QList<QCameraDevice>{});
    page.resize(900, 640);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSignalSpy finished(&page, &CameraScannerPage::finished);

    // A decoder that holds each read until the test lets it go, and notes what it was given.
    QSemaphore release;
    QMutex mutex;
    QList<QRgb> seen;
    QList<QThread*> threads;
    // The replacement decoder runs away from the test's thread, as checked at the end, so the
    // pixels and threads it records are guarded by the mutex.
    page.setFrameDecoder([&](const QImage& image) -> std::optional<QString> {
        release.acquire();
        QMutexLocker lock(&mutex);
        seen << image.pixel(0, 0);
        threads << QThread::currentThread();
        // Only a frame whose top-left pixel is blue yields a code; every other frame yields
        // nothing.
        if (image.pixel(0, 0) == QColor(Qt::blue).rgb())
            return QStringLiteral("8991234567891");
        return std::nullopt;
    });
    QVideoSink* sink = page.videoSink();
    sink->setVideoFrame(videoFrame(blankScene(Qt::white)));
    // The window still handles events while the frame is being read.
    QVERIFY(page.isDecoding());
    // Red, green and blue all arrive while the white frame is still held.
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
        sink->setVideoFrame(videoFrame(blankScene(colour)));
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);

    // Two permits are released: one lets the white frame's decode end, and one goes to the next
    // decode. If red or green had been kept, the second permit would go to that frame, blue would
    // wait forever for a third, and finished would never fire.
    release.release(2);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toString(), QStringLiteral("8991234567891"));
    QMutexLocker lock(&mutex);
    // The first frame, then only the newest of those that came while it was read.
    QCOMPARE(seen, (QList<QRgb>{QColor(Qt::white).rgb(), QColor(Qt::blue).rgb()}));
    // Each decode ran on some thread other than the test's own.
    for (QThread* thread : threads)
        QVERIFY(thread != QThread::currentThread());
}

void TestCameraScanner::backAndEscapeLeaveWithoutACode_data() {
    // The two ways out run as two rows of one test.
    QTest::addColumn<bool>("useEscape");
    QTest::newRow("back button") << false;
    QTest::newRow("Escape") << true;
}

void TestCameraScanner::backAndEscapeLeaveWithoutACode() {
    QFETCH(bool, useEscape);
    CameraScannerPage page(QList<QCameraDevice>{});
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSignalSpy finished(&page, &CameraScannerPage::finished);
    if (useEscape)
        QTest::keyClick(&page, Qt::Key_Escape);
    else
        QTest::mouseClick(page.findChild<QToolButton*>(QStringLiteral("appBarBack")),
                          Qt::LeftButton);
    // Either way, finished is emitted at once, without waiting, and carries an empty string.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toString(), QString());
}

void TestCameraScanner::onANavigatorThePageIsPushedAndPoppedWithNoCode() {
    Navigator navigator;
    // The button lives on the navigator's first page and is the context the scanner is opened
    // from.
    auto base = std::make_unique<QWidget>();
    auto* context = new QPushButton(QStringLiteral("Scan"), base.get());
    navigator.push(std::move(base));
    navigator.resize(900, 640);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));

    // track follows the asynchronous result; outcome->done stays false while the scanner page is
    // open.
    auto outcome = track(openCameraScanner(context));
    // The scanner went onto the navigator, above the base page, instead of opening a window.
    QCOMPARE(navigator.depth(), 2);
    CameraScannerPage* page = topScannerPage(navigator);
    QVERIFY(page);
    // The page shows some camera message; its words are not checked here.
    QVERIFY(!page->cameraMessage().isEmpty());
    QVERIFY(!outcome->done);

    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("batalButton")), Qt::LeftButton);
    // Batal makes the outcome done without an error, with a value that holds an empty optional (no
    // code), and pops the page.
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->error);
    QVERIFY(outcome->value.has_value());
    QCOMPARE(*outcome->value, std::nullopt);
    QCOMPARE(navigator.depth(), 1);
    QVERIFY(!topScannerPage(navigator));
}

void TestCameraScanner::onANavigatorTheCodeComesBack() {
    Navigator navigator;
    auto base = std::make_unique<QWidget>();
    auto* context = new QPushButton(QStringLiteral("Scan"), base.get());
    navigator.push(std::move(base));
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));

    auto outcome = track(openCameraScanner(context));
    // A QPointer turns null once the page is deleted, which shows the page was destroyed after
    // popping.
    QPointer<CameraScannerPage> page = topScannerPage(navigator);
    QVERIFY(page);
    // A single QR frame is the only input, and its text must come back through the outcome.
    page->videoSink()->setVideoFrame(videoFrame(
        sceneWithBarcode(ZXing::BarcodeFormat::QRCode, QStringLiteral("KODE-77"), 220, 220)));
    QTRY_VERIFY(outcome->done);
    QCOMPARE(*outcome->value, std::optional<QString>(QStringLiteral("KODE-77")));
    QCOMPARE(navigator.depth(), 1);
    QVERIFY(page.isNull());
}

void TestCameraScanner::fromADialogThePageOpensInAWindowModalDialog() {
    // A dialog form hosts the context button, so the scanner opens above this dialog rather than
    // on a navigator.
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* context = new QPushButton(QStringLiteral("Scan"), &form);
    layout->addWidget(context);
    form.resize(500, 400);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    auto outcome = track(openCameraScanner(context));
    QPointer<QDialog> dialog = scannerDialog();
    QVERIFY(dialog);
    // The scanner dialog is parented to the form and is window-modal, blocking the form's window,
    // and its title matches the page's app bar.
    QCOMPARE(dialog->parentWidget(), &form);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Scan Barcode"));
    auto* page = dialog->findChild<CameraScannerPage*>();
    QVERIFY(page);

    page->videoSink()->setVideoFrame(videoFrame(sceneWithBarcode(
        ZXing::BarcodeFormat::Code128, QStringLiteral("8991000000017"), 360, 120)));
    QTRY_VERIFY(outcome->done);
    QCOMPARE(*outcome->value, std::optional<QString>(QStringLiteral("8991000000017")));
    // After a code arrives, the dialog is deleted and the form it sat over stays open.
    QVERIFY(dialog.isNull());
    QVERIFY(form.isVisible());
}

void TestCameraScanner::closingTheScannerDialogReturnsNoCode() {
    // The context is a bare top-level window, neither a navigator page nor a dialog.
    QWidget window;
    window.resize(700, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto outcome = track(openCameraScanner(&window));
    QPointer<QDialog> dialog = scannerDialog();
    QVERIFY(dialog);
    // Rejecting the scanner dialog ends the outcome with no code and deletes the dialog.
    dialog->reject();
    QTRY_VERIFY(outcome->done);
    QCOMPARE(*outcome->value, std::nullopt);
    QVERIFY(dialog.isNull());
}

// QTEST_MAIN builds the QApplication and runs every private slot. The moc include is needed
// because a Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCameraScanner)
#include "test_camera_scanner.moc"
