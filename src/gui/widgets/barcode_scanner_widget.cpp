/*
 * Combines a line edit, a camera button and a hint line into one barcode field. Every code,
 * whether it comes from the Enter key or from the camera, goes through deliver, which trims it,
 * drops it if empty, writes it into the edit, focuses the edit and emits codeEntered. The camera
 * button calls the stored ScanLauncher, which is launchBarcodeScanner by default. That function
 * starts a coroutine nobody awaits around the camera scanner page and hands the code back through
 * a callback. A QPointer guards the field inside that callback, because the field can be destroyed
 * while the scanner is open.
 */
#include "gui/widgets/barcode_scanner_widget.h"

#include "gui/theme/theme.h"
#include "gui/widgets/camera_scanner.h"

#include <QAction>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

BarcodeInputField::BarcodeInputField(QWidget* parent)
    : QWidget(parent), m_launcher(&launchBarcodeScanner) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("barcodeLabel"));
    m_label->setProperty("role", QStringLiteral("fieldLabel"));
    column->addWidget(m_label);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("barcodeEdit"));
    m_edit->setPlaceholderText(QStringLiteral("Scan atau ketik barcode..."));
    m_edit->addAction(
        Theme::tintedIcon(QStringLiteral(":/icons/barcode.svg"), Theme::onSurfaceVariant(), 20),
        QLineEdit::LeadingPosition);
    m_label->setBuddy(m_edit);
    row->addWidget(m_edit, 1);

    m_camera = new QToolButton(this);
    m_camera->setObjectName(QStringLiteral("barcodeCameraButton"));
    m_camera->setIcon(Theme::tintedIcon(QStringLiteral(":/icons/photo_camera.svg"), Theme::seed()));
    m_camera->setIconSize(QSize(24, 24));
    m_camera->setAutoRaise(true);
    m_camera->setCursor(Qt::PointingHandCursor);
    m_camera->setToolTip(QStringLiteral("Scan via Kamera"));
    m_camera->setAccessibleName(QStringLiteral("Scan via Kamera"));
    row->addWidget(m_camera);
    column->addLayout(row);

    m_hint =
        new QLabel(QStringLiteral("💡 Hardware scanner langsung ketik di sini, tekan Enter"), this);
    m_hint->setObjectName(QStringLiteral("barcodeHint"));
    m_hint->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant; font-size: 12px;")));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);

    setLabel(QStringLiteral("Barcode"));
    // Giving the field focus puts the cursor in the line edit.
    setFocusProxy(m_edit);

    // returnPressed covers both the main Enter key and the keypad's, which is what readers send.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { deliver(m_edit->text()); });
    connect(m_camera, &QToolButton::clicked, this, &BarcodeInputField::scanWithCamera);
}

QString BarcodeInputField::text() const {
    return m_edit->text();
}

void BarcodeInputField::setText(const QString& text) {
    m_edit->setText(text);
}

void BarcodeInputField::setLabel(const QString& label) {
    m_label->setText(label);
    // An empty label hides the label row and leaves the edit's accessible name as it was.
    m_label->setVisible(!label.isEmpty());
    if (!label.isEmpty())
        m_edit->setAccessibleName(label);
}

QString BarcodeInputField::label() const {
    return m_label->text();
}

void BarcodeInputField::setScanLauncher(ScanLauncher launcher) {
    m_launcher = std::move(launcher);
    // The camera button is shown only while a non-empty launcher is set.
    m_camera->setVisible(bool(m_launcher));
}

void BarcodeInputField::deliver(const QString& text) {
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    // When the edit already holds exactly the trimmed code, for example a typed code with no
    // surrounding spaces, the edit is left untouched.
    if (m_edit->text() != code)
        m_edit->setText(code);
    m_edit->setFocus();
    emit codeEntered(code);
}

void BarcodeInputField::scanWithCamera() {
    if (!m_launcher)
        return;
    // The launcher may call back after this field is gone; the QPointer turns such a late call
    // into nothing.
    QPointer<BarcodeInputField> self(this);
    m_launcher(this, [self](const QString& code) {
        if (self)
            self->deliver(code);
    });
}

QCoro::Task<std::optional<QString>> openBarcodeScanner(QWidget* context) {
    co_return co_await openCameraScanner(context);
}

namespace {

QCoro::Task<void> runBarcodeScanner(QPointer<QWidget> parent,
                                    BarcodeInputField::ScanCallback done) {
    // Nobody awaits this task, so nothing may escape it.
    try {
        // Only a code that is non-blank once trimmed reaches done, and done receives it untrimmed
        // because deliver trims it; a page closed without a code calls nothing.
        const std::optional<QString> code = co_await openBarcodeScanner(parent.data());
        if (code && !code->trimmed().isEmpty() && done)
            done(*code);
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Scanner] the camera scanner failed:" << error.what();
    }
}

} // namespace

void launchBarcodeScanner(QWidget* parent, BarcodeInputField::ScanCallback done) {
    // The returned task is dropped, so the coroutine runs on its own until the scanner page goes
    // away.
    runBarcodeScanner(QPointer<QWidget>(parent), std::move(done));
}
