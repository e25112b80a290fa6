/*
 * Tests BarcodeInputField, a line edit with a label, a camera button and a hint, that emits
 * codeEntered with the trimmed code. init() places a field in a shown window and gives it keyboard
 * focus; cleanup() deletes the window and the field with it. Keyboard tests type into the edit and
 * press Enter. Camera tests either open the real scanner dialog or a page on a Navigator, then
 * feed it a synthetic video frame built by frameWithCode128. Other tests swap the scan launcher
 * for a lambda that answers at once.
 */
#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/widgets/barcode_scanner_widget.h"
#include "gui/widgets/camera_scanner.h"
#include "test_output.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>
#include <memory>

namespace {

// A frame in the layout cameras deliver, showing a Code 128 symbol of `value`.
QVideoFrame frameWithCode128(const QString& value) {
    // Encodes the value at a requested 360×120 with a 10-module margin. The quiet zone keeps the
    // bars apart from the gray background so the decoder can find them.
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128)
                                        .setMargin(10)
                                        .encode(value.toStdString(), 360, 120);
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(0xB0, 0xB4, 0xB8));
    // Centres the symbol; for a 360×120 matrix the origin is (140, 180).
    const QPoint origin((640 - matrix.width()) / 2, (480 - matrix.height()) / 2);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(origin + QPoint(x, y),
                           matrix.get(x, y) ? qRgb(20, 20, 20) : qRgb(250, 250, 250));
    }
    // Format_RGB32 stores each pixel as 0xffRRGGBB in a 32-bit word, which on little-endian
    // machines lies in memory as B, G, R, X, hence BGRX8888. If mapping fails, an invalid frame is
    // returned.
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRX8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Copies row by row because the frame's stride can differ from the image's. Each copy takes
    // the shorter of the two line lengths so it never writes past a row.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), image.constScanLine(y),
                    std::size_t(std::min(int(image.bytesPerLine()), frame.bytesPerLine(0))));
    frame.unmap();
    return frame;
}

// Looks for the scanner by object name among visible top-level widgets. It returns null while the
// dialog is not yet shown or after it has closed.
QDialog* scannerDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("cameraScannerDialog") && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    }
    return nullptr;
}

} // namespace

class TestBarcodeInputField final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsLabelFieldCameraButtonAndHint();
    void readerCodeAndEnterIsDeliveredOnce_data();
    void readerCodeAndEnterIsDeliveredOnce();
    void enterOnEmptyOrBlankFieldDoesNothing_data();
    void enterOnEmptyOrBlankFieldDoesNothing();
    void cameraWithoutCameraLeavesTheFieldAlone();
    void cameraCodeFillsTheFieldAndIsDelivered();
    void scanLauncherCanBeReplacedOrRemoved();
    void openBarcodeScannerIsTheCameraScanner();

private:
    std::unique_ptr<QWidget> m_window;
    BarcodeInputField* m_field = nullptr;
};

void TestBarcodeInputField::initTestCase() {
    Theme::apply(*qApp);
}

// The field is owned by the window's layout, so deleting the window in cleanup() also deletes it.
void TestBarcodeInputField::init() {
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("formWindow"));
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(24, 24, 24, 24);
    m_field = new BarcodeInputField(m_window.get());
    m_field->setObjectName(QStringLiteral("barcodeField"));
    layout->addWidget(m_field);
    layout->addStretch(1);
    m_window->resize(480, 200);
    m_window->show();
    // The window is activated and the edit focused so that QTest key clicks reach the field.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_field->lineEdit()->setFocus();
}

void TestBarcodeInputField::cleanup() {
    m_window.reset();
    // The field died with its window; the pointer is cleared so no test sees a dangling value.
    m_field = nullptr;
}

void TestBarcodeInputField::showsLabelFieldCameraButtonAndHint() {
    auto* label = m_field->findChild<QLabel*>(QStringLiteral("barcodeLabel"));
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("Barcode"));
    QLineEdit* edit = m_field->lineEdit();
    QCOMPARE(edit->objectName(), QStringLiteral("barcodeEdit"));
    QCOMPARE(edit->accessibleName(), QStringLiteral("Barcode"));
    QCOMPARE(edit->placeholderText(), QStringLiteral("Scan atau ketik barcode..."));
    QCOMPARE(edit->actions().size(), 1); // the barcode icon
    QToolButton* camera = m_field->cameraButton();
    QVERIFY(camera->isVisible());
    QCOMPARE(camera->toolTip(), QStringLiteral("Scan via Kamera"));
    QCOMPARE(camera->accessibleName(), QStringLiteral("Scan via Kamera"));
    // The camera button stands at the right of the field, on the same row.
    QVERIFY(camera->geometry().left() >= edit->geometry().right());
    QVERIFY(qAbs(camera->geometry().center().y() - edit->geometry().center().y()) <= 2);
    auto* hint = m_field->findChild<QLabel*>(QStringLiteral("barcodeHint"));
    QVERIFY(hint && hint->isVisible());
    QCOMPARE(hint->text(),
             QStringLiteral("💡 Hardware scanner langsung ketik di sini, tekan Enter"));
    QVERIFY(hint->geometry().top() >= edit->geometry().bottom());

    // Types a code before grabbing so the picture shows a filled field, not the placeholder.
    QTest::keyClicks(edit, QStringLiteral("8991234567891"));
    QVERIFY(m_window->grab().save(
        QDir(outputDir()).filePath(QStringLiteral("barcode_input_field.png"))));

    // An empty label hides the label widget, yet the edit keeps its accessible name.
    m_field->setLabel(QString());
    QVERIFY(label->isHidden());
    QCOMPARE(edit->accessibleName(), QStringLiteral("Barcode"));
}

void TestBarcodeInputField::readerCodeAndEnterIsDeliveredOnce_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("EAN-13 and Enter") << QStringLiteral("8991234567891") << int(Qt::Key_Return)
                                      << int(Qt::NoModifier) << QStringLiteral("8991234567891");
    QTest::newRow("keypad Enter") << QStringLiteral("8991234567891") << int(Qt::Key_Enter)
                                  << int(Qt::KeypadModifier) << QStringLiteral("8991234567891");
    QTest::newRow("spaces around") << QStringLiteral("  P000042 ") << int(Qt::Key_Return)
                                   << int(Qt::NoModifier) << QStringLiteral("P000042");
}

void TestBarcodeInputField::readerCodeAndEnterIsDeliveredOnce() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    QSignalSpy entered(m_field, &BarcodeInputField::codeEntered);
    QLineEdit* edit = m_field->lineEdit();
    QTest::keyClicks(edit, typed);
    // Typing alone emits nothing; only the Enter key delivers the code.
    QCOMPARE(entered.count(), 0);
    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(entered.count(), 1);
    // The code is trimmed: "  P000042 " arrives as "P000042". Return and keypad Enter behave the
    // same.
    QCOMPARE(entered.first().first().toString(), expected);
    // The field keeps exactly the code, and the focus for the next entry.
    QCOMPARE(m_field->text(), expected);
    QVERIFY(edit->hasFocus());
}

void TestBarcodeInputField::enterOnEmptyOrBlankFieldDoesNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << QStringLiteral("   ");
}

void TestBarcodeInputField::enterOnEmptyOrBlankFieldDoesNothing() {
    QFETCH(QString, typed);
    QSignalSpy entered(m_field, &BarcodeInputField::codeEntered);
    // Both Enter keys are pressed on empty and on blank text. Neither emits, and the field keeps
    // its text, spaces included.
    QTest::keyClicks(m_field->lineEdit(), typed);
    QTest::keyClick(m_field->lineEdit(), Qt::Key_Return);
    QTest::keyClick(m_field->lineEdit(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(entered.count(), 0);
    QCOMPARE(m_field->text(), typed);
}

void TestBarcodeInputField::cameraWithoutCameraLeavesTheFieldAlone() {
    m_field->setText(QStringLiteral("123"));
    QSignalSpy entered(m_field, &BarcodeInputField::codeEntered);
    // With no camera the scanner page says so. Cancelling it must neither emit nor change the
    // existing "123".
    QTest::mouseClick(m_field->cameraButton(), Qt::LeftButton);

    QTRY_VERIFY(scannerDialog());
    // QPointer becomes null once the dialog is deleted, which is how its closing is detected
    // below.
    QPointer<QDialog> dialog = scannerDialog();
    auto* page = dialog->findChild<CameraScannerPage*>();
    QVERIFY(page);
    QVERIFY(page->cameraMessage().startsWith(QStringLiteral("Kamera tidak ditemukan")));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("batalButton")), Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    // Let the scanner's caller resume before looking.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(entered.count(), 0);
    QCOMPARE(m_field->text(), QStringLiteral("123"));
}

void TestBarcodeInputField::cameraCodeFillsTheFieldAndIsDelivered() {
    // The field on a page of the window's navigator: the scanner is pushed over that page.
    Navigator navigator;
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    auto* field = new BarcodeInputField(page.get());
    layout->addWidget(field);
    navigator.push(std::move(page));
    navigator.resize(800, 600);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    // The old text "lama" must be replaced by the scanned code, not appended to.
    field->setText(QStringLiteral("lama"));
    QSignalSpy entered(field, &BarcodeInputField::codeEntered);

    QTest::mouseClick(field->cameraButton(), Qt::LeftButton);
    // The scanner is pushed as a second page; depth back to 1 below shows it was popped after the
    // scan.
    QTRY_COMPARE(navigator.depth(), 2);
    auto* scanner = qobject_cast<CameraScannerPage*>(navigator.top());
    QVERIFY(scanner);
    // Feeds one synthetic frame straight into the page's video sink; the decode result arrives
    // asynchronously, hence the QTRY checks.
    scanner->videoSink()->setVideoFrame(frameWithCode128(QStringLiteral("8991234567891")));

    QTRY_COMPARE(entered.count(), 1);
    QCOMPARE(entered.first().first().toString(), QStringLiteral("8991234567891"));
    QCOMPARE(field->text(), QStringLiteral("8991234567891"));
    QCOMPARE(navigator.depth(), 1);
}

void TestBarcodeInputField::scanLauncherCanBeReplacedOrRemoved() {
    QSignalSpy entered(m_field, &BarcodeInputField::codeEntered);
    QWidget* openedOver = nullptr;
    // The replacement launcher records the parent it was given and answers at once through the
    // callback with a padded code.
    m_field->setScanLauncher([&openedOver](QWidget* parent, BarcodeInputField::ScanCallback done) {
        openedOver = parent;
        done(QStringLiteral(" X-1 "));
    });
    QTest::mouseClick(m_field->cameraButton(), Qt::LeftButton);
    // The launcher is called with the field itself as parent, and the code is trimmed and
    // delivered synchronously within the click.
    QCOMPARE(openedOver, m_field);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(entered.first().first().toString(), QStringLiteral("X-1"));
    QCOMPARE(m_field->text(), QStringLiteral("X-1"));

    // A scanner that comes back without a code changes nothing.
    m_field->setScanLauncher([](QWidget*, BarcodeInputField::ScanCallback done) { done({}); });
    QTest::mouseClick(m_field->cameraButton(), Qt::LeftButton);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(m_field->text(), QStringLiteral("X-1"));

    // With no launcher there is nothing to open, so the camera button is hidden.
    m_field->setScanLauncher({});
    QVERIFY(m_field->cameraButton()->isHidden());
}

void TestBarcodeInputField::openBarcodeScannerIsTheCameraScanner() {
    // Starts at a value no scan would produce, so the check below passes only once the callback
    // has stored the decoded code.
    std::optional<QString> result = QStringLiteral("not set");
    launchBarcodeScanner(m_window.get(), [&](const QString& code) { result = code; });
    QTRY_VERIFY(scannerDialog());
    QPointer<QDialog> dialog = scannerDialog();
    auto* page = dialog->findChild<CameraScannerPage*>();
    QVERIFY(page);
    page->videoSink()->setVideoFrame(frameWithCode128(QStringLiteral("LAUNCH-9")));
    QTRY_COMPARE(result, std::optional<QString>(QStringLiteral("LAUNCH-9")));
    // The dialog closes by itself after delivering the code.
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(TestBarcodeInputField)
#include "test_barcode_input_field.moc"
