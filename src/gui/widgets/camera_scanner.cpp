/*
 * Shows the live camera picture with a scan frame over it and reads barcodes from the frames until
 * one is found or the user leaves. Frames travel from the QVideoSink to onFrame, which shows each
 * one and hands the newest to a worker thread through m_decoding; onDecoded then either finishes
 * with the code or starts on the frame that arrived meanwhile. finish sets m_finished, releases
 * the camera and emits finished, and from then on frames, decode results and camera errors are
 * ignored. openCameraScanner shows the page on the context's Navigator, or else in a modal dialog,
 * and resumes its caller once the page object is destroyed.
 */
#include "gui/widgets/camera_scanner.h"

#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/widgets/app_bar.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <QCamera>
#include <QDialog>
#include <QFuture>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaDevices>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace {

// Frames are scanned at this size at most: enough for a barcode held up to the camera, and it
// keeps a scan short on the single thread.
constexpr int kMaxScanSide = 1280;

const QColor kScanGreen(0x4C, 0xAF, 0x50);

} // namespace

// Returns the first valid, non-empty text ZXing reads, or nullopt for a null image or when nothing
// is read. The frame is converted to greyscale and, if its longer side exceeds kMaxScanSide,
// scaled down keeping its aspect ratio: a 1920 by 1080 frame becomes 1280 by 720.
std::optional<QString> decodeBarcodeFrame(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (std::max(grey.width(), grey.height()) > kMaxScanSide)
        grey =
            grey.scaled(kMaxScanSide, kMaxScanSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The row stride is passed separately because QImage rows can be padded beyond the image's
    // width.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Any);
    // The scaling is done above instead of by ZXing: Debian's ZXing 1.4 keeps its assertions,
    // and one of them aborts when a linear code found on a downscaled copy meets the same code
    // found at full size.
    hints.setTryDownscale(false);
    // ZXing is asked for at most one symbol; the loop still skips an invalid result or an empty
    // text.
    hints.setMaxNumberOfSymbols(1);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        const QString text = QString::fromStdString(result.text());
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

// The camera picture, filling the widget (cropped, never stretched), with the scan frame centred
// over it.
class CameraScannerPage::Viewfinder final : public QWidget {
public:
    // WA_OpaquePaintEvent tells Qt the widget paints its whole area itself, which paintEvent does
    // by filling it black before drawing the picture.
    explicit Viewfinder(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("cameraViewfinder"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void setFrame(const QImage& frame) {
        m_frame = frame;
        update();
    }
    void setScanFrameVisible(bool visible) {
        m_scanFrameVisible = visible;
        update();
    }
    bool isScanFrameVisible() const { return m_scanFrameVisible; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (!m_frame.isNull()) {
            // Scaling by expanding covers the whole widget and crops what overflows. For example,
            // a 640 by 480 frame in a 1000 by 600 widget is drawn at 1000 by 750, centred, so 75
            // pixels fall off the top and 75 off the bottom.
            const QSize shown = m_frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            QRect target(QPoint(), shown);
            target.moveCenter(rect().center());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, m_frame);
        }
        if (!m_scanFrameVisible)
            return;

        painter.setRenderHint(QPainter::Antialiasing);
        // The scan frame has a fixed size from kScanFrameWidth and kScanFrameHeight and is centred
        // on the widget, whatever the picture's size.
        QRectF frame(0, 0, kScanFrameWidth, kScanFrameHeight);
        frame.moveCenter(QRectF(rect()).center());
        painter.setPen(QPen(kScanGreen, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 12, 12);

        // Thick corner marks just outside the border.
        constexpr qreal kMark = 28;
        // Each corner is drawn as an L: it starts kMark along one edge, runs to the corner and
        // continues kMark along the other edge, three pixels outside the rounded border.
        const QRectF marks = frame.adjusted(-3, -3, 3, 3);
        QPainterPath corners;
        corners.moveTo(marks.left(), marks.top() + kMark);
        corners.lineTo(marks.topLeft());
        corners.lineTo(marks.left() + kMark, marks.top());
        corners.moveTo(marks.right() - kMark, marks.top());
        corners.lineTo(marks.topRight());
        corners.lineTo(marks.right(), marks.top() + kMark);
        corners.moveTo(marks.right(), marks.bottom() - kMark);
        corners.lineTo(marks.bottomRight());
        corners.lineTo(marks.right() - kMark, marks.bottom());
        corners.moveTo(marks.left() + kMark, marks.bottom());
        corners.lineTo(marks.bottomLeft());
        corners.lineTo(marks.left(), marks.bottom() - kMark);
        painter.setPen(QPen(kScanGreen, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(corners);
    }

private:
    QImage m_frame;
    bool m_scanFrameVisible = true;
};

// This constructor reads the system's video inputs once, when the page is built. The other
// constructor takes any list, and an empty list shows the no-camera message.
CameraScannerPage::CameraScannerPage(QWidget* parent)
    : CameraScannerPage(QMediaDevices::videoInputs(), parent) {}

CameraScannerPage::CameraScannerPage(const QList<QCameraDevice>& cameras, QWidget* parent)
    : QWidget(parent), m_cameras(cameras), m_sink(new QVideoSink(this)) {
    setObjectName(QStringLiteral("cameraScannerPage"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#cameraScannerPage { background: black; }"));
    setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_appBar = new AppBar(QStringLiteral("Scan Barcode"), this);
    m_appBar->setStyleSheet(QStringLiteral("AppBar { background: black; }"));
    QToolButton* back = m_appBar->addBackButton();
    m_flash = m_appBar->addAction(QStringLiteral(":/icons/flash_on.svg"), QStringLiteral("Flash"),
                                  QStringLiteral("flashButton"));
    m_flash->setCheckable(true);
    m_switch =
        m_appBar->addAction(QStringLiteral(":/icons/cameraswitch.svg"),
                            QStringLiteral("Ganti Kamera"), QStringLiteral("gantiKameraButton"));
    // Without a light or a second camera these buttons are off, and must look it on black.
    for (const auto& [button, svg] :
         {std::pair{m_flash, QStringLiteral(":/icons/flash_on.svg")},
          std::pair{m_switch, QStringLiteral(":/icons/cameraswitch.svg")}}) {
        // Each icon gets a dimmed pixmap for the Disabled state at 24 and 48 pixels, so a disabled
        // flash or switch button looks greyed out on the black bar.
        QIcon icon = Theme::tintedIcon(svg, Qt::white);
        const QIcon dimmed = Theme::tintedIcon(svg, QColor(0x6B, 0x6F, 0x76));
        for (const int side : {24, 48})
            icon.addPixmap(dimmed.pixmap(side, side), QIcon::Disabled);
        button->setIcon(icon);
    }
    layout->addWidget(m_appBar);

    m_viewfinder = new Viewfinder(this);
    layout->addWidget(m_viewfinder, 1);

    // Over the picture: the message when there is no picture, then the hint and "Batal".
    auto* overlay = new QVBoxLayout(m_viewfinder);
    overlay->setContentsMargins(24, 24, 24, 32);
    overlay->setSpacing(16);
    // The stretches above and below the message box centre it in the free space, which leaves the
    // hint and the Batal button at the bottom.
    overlay->addStretch(1);

    m_messageBox = new QWidget(m_viewfinder);
    m_messageBox->setObjectName(QStringLiteral("cameraMessage"));
    m_messageBox->setAttribute(Qt::WA_StyledBackground, true);
    m_messageBox->setStyleSheet(
        QStringLiteral("#cameraMessage { background: #26282C; border-radius: 12px; }"
                       "#cameraMessageTitle { color: white; font-size: 18px; font-weight: 600; }"
                       "#cameraMessageDetail { color: #C9CDD3; font-size: 14px; }"));
    // A fixed width lets the wrapped lines take the height they need.
    m_messageBox->setFixedWidth(440);
    auto* message = new QVBoxLayout(m_messageBox);
    message->setContentsMargins(24, 24, 24, 24);
    message->setSpacing(8);
    auto* icon = new QLabel(m_messageBox);
    icon->setPixmap(
        Theme::tintedIcon(QStringLiteral(":/icons/photo_camera.svg"), QColor(0xC9, 0xCD, 0xD3), 48)
            .pixmap(48, 48));
    icon->setAlignment(Qt::AlignHCenter);
    message->addWidget(icon);
    m_messageTitle = new QLabel(m_messageBox);
    m_messageTitle->setObjectName(QStringLiteral("cameraMessageTitle"));
    m_messageTitle->setAlignment(Qt::AlignHCenter);
    m_messageTitle->setWordWrap(true);
    message->addWidget(m_messageTitle);
    m_messageDetail = new QLabel(m_messageBox);
    m_messageDetail->setObjectName(QStringLiteral("cameraMessageDetail"));
    m_messageDetail->setAlignment(Qt::AlignHCenter);
    m_messageDetail->setWordWrap(true);
    message->addWidget(m_messageDetail);
    // The message box starts hidden; showCameraProblem shows it and startCamera hides it again.
    m_messageBox->hide();
    overlay->addWidget(m_messageBox, 0, Qt::AlignHCenter);
    overlay->addStretch(1);

    m_hint = new QLabel(QStringLiteral("Arahkan kamera ke barcode produk"), m_viewfinder);
    m_hint->setObjectName(QStringLiteral("scanHint"));
    m_hint->setStyleSheet(QStringLiteral("#scanHint { color: white; font-size: 15px; "
                                         "background: rgba(0, 0, 0, 140); border-radius: 16px; "
                                         "padding: 6px 16px; }"));
    overlay->addWidget(m_hint, 0, Qt::AlignHCenter);

    m_batal = new QPushButton(QStringLiteral("Batal"), m_viewfinder);
    m_batal->setObjectName(QStringLiteral("batalButton"));
    m_batal->setMinimumWidth(160);
    m_batal->setCursor(Qt::PointingHandCursor);
    Theme::setDanger(m_batal);
    overlay->addWidget(m_batal, 0, Qt::AlignHCenter);

    // Both the back arrow and Batal call finish with no code, which openCameraScanner turns into
    // nullopt.
    connect(back, &QToolButton::clicked, this, [this] { finish(); });
    connect(m_batal, &QPushButton::clicked, this, [this] { finish(); });
    connect(m_flash, &QToolButton::clicked, this, &CameraScannerPage::toggleFlash);
    connect(m_switch, &QToolButton::clicked, this, &CameraScannerPage::switchCamera);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraScannerPage::onFrame);
    // m_decoding's finished signal brings each worker result back to onDecoded on the page's own
    // thread.
    connect(&m_decoding, &QFutureWatcherBase::finished, this, &CameraScannerPage::onDecoded);

    if (m_cameras.isEmpty()) {
        showCameraProblem(QStringLiteral("Kamera tidak ditemukan"),
                          QStringLiteral("Tidak ada kamera yang terhubung ke komputer ini. Ketik "
                                         "barcode secara manual atau gunakan scanner barcode."));
    } else {
        // The back camera first, as on a phone or tablet; on a desktop, the system's default.
        m_cameraIndex = 0;
        // The choice goes in three steps: start at index 0, switch to the system default if it is
        // in the list, then let the first back-facing camera override both. For example, with a
        // default front camera at 0 and a back camera at 1, camera 1 is used.
        const QCameraDevice preferred = QMediaDevices::defaultVideoInput();
        for (int i = 0; i < m_cameras.size(); ++i) {
            if (m_cameras.at(i) == preferred)
                m_cameraIndex = i;
        }
        for (int i = 0; i < m_cameras.size(); ++i) {
            if (m_cameras.at(i).position() == QCameraDevice::BackFace) {
                m_cameraIndex = i;
                break;
            }
        }
        startCamera(m_cameras.at(m_cameraIndex));
    }
    // The buttons are set for the state reached above; for example, the flash stays disabled while
    // the camera has not yet become active.
    updateControls();
}

CameraScannerPage::~CameraScannerPage() {
    // The camera is stopped as the page is destroyed, and openCameraScanner resumes its caller
    // only after that destruction.
    releaseCamera();
}

bool CameraScannerPage::isCameraActive() const {
    // m_camera is null before any start and after a release, so the camera counts as inactive
    // after an error or after finish.
    return m_camera && m_camera->isActive();
}

QString CameraScannerPage::cameraMessage() const {
    // Returns an empty string while no problem is shown; otherwise the title and the detail joined
    // by a newline.
    if (m_messageBox->isHidden())
        return {};
    return m_messageTitle->text() + QLatin1Char('\n') + m_messageDetail->text();
}

void CameraScannerPage::startCamera(const QCameraDevice& device) {
    // Any earlier camera is stopped and detached from the session before the new one is created,
    // so the page holds at most one camera.
    releaseCamera();
    m_camera = std::make_unique<QCamera>(device);
    connect(m_camera.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error error, const QString& text) {
                // Errors that arrive after finish are ignored, because the page has already given
                // its result.
                if (error == QCamera::NoError || m_finished)
                    return;
                // The failed camera is released, and the flash and switch buttons are then updated
                // to match.
                releaseCamera();
                showCameraProblem(QStringLiteral("Kamera tidak dapat dibuka"),
                                  QStringLiteral("Kamera mungkin sedang dipakai aplikasi lain atau "
                                                 "aksesnya ditolak.") +
                                      (text.isEmpty() ? QString() : QStringLiteral("\n") + text));
                updateControls();
            });
    // A camera can become active some time after start() returns, so the controls are refreshed
    // when it does; torch support is checked only on an active camera.
    connect(m_camera.get(), &QCamera::activeChanged, this, &CameraScannerPage::updateControls);
    m_session.setCamera(m_camera.get());
    m_session.setVideoSink(m_sink);
    m_messageBox->hide();
    m_viewfinder->setScanFrameVisible(true);
    m_hint->show();
    m_camera->start();
}

void CameraScannerPage::releaseCamera() {
    if (!m_camera)
        return;
    // The camera is stopped and taken off the session before it is destroyed.
    m_camera->stop();
    m_session.setCamera(nullptr);
    m_camera.reset();
}

void CameraScannerPage::showCameraProblem(const QString& title, const QString& detail) {
    m_messageTitle->setText(title);
    m_messageDetail->setText(detail);
    m_messageBox->show();
    m_viewfinder->setScanFrameVisible(false);
    m_hint->hide();
}

void CameraScannerPage::updateControls() {
    const bool active = isCameraActive();
    // The flash is available only on an active camera that supports a torch; otherwise it is also
    // unchecked, so the button never looks switched on while the light is off.
    const bool torch = active && m_camera->isTorchModeSupported(QCamera::TorchOn);
    m_flash->setEnabled(torch);
    if (!torch)
        m_flash->setChecked(false);
    // Switching needs at least two cameras and stays off for good once the page has finished.
    m_switch->setEnabled(!m_finished && m_cameras.size() > 1);
}

void CameraScannerPage::toggleFlash() {
    if (!isCameraActive())
        return;
    m_camera->setTorchMode(m_flash->isChecked() ? QCamera::TorchOn : QCamera::TorchOff);
}

void CameraScannerPage::switchCamera() {
    if (m_finished || m_cameras.size() < 2)
        return;
    // Steps through the list and wraps around: with three cameras, index 2 goes back to 0.
    m_cameraIndex = (m_cameraIndex + 1) % int(m_cameras.size());
    startCamera(m_cameras.at(m_cameraIndex));
    updateControls();
}

void CameraScannerPage::onFrame(const QVideoFrame& frame) {
    if (m_finished || !frame.isValid())
        return;
    // Every valid frame is converted and shown, even while a decode is still running.
    m_latestFrame = frame.toImage();
    m_viewfinder->setFrame(m_latestFrame);
    // Reading a frame takes longer than the camera takes to send the next one, and the picture
    // must keep moving: frames that arrive while one is being read are shown, and only the
    // newest of them is read next.
    if (m_decoding.isRunning()) {
        m_frameWaiting = true;
        return;
    }
    decodeLatestFrame();
}

void CameraScannerPage::decodeLatestFrame() {
    m_frameWaiting = false;
    // A non-empty m_decoder is used in place of decodeBarcodeFrame.
    FrameDecoder decoder = m_decoder ? m_decoder : FrameDecoder(&decodeBarcodeFrame);
    // The lambda captures m_latestFrame by value, so the worker reads its own image while onFrame
    // keeps replacing the member.
    m_decoding.setFuture(QtConcurrent::run(
        [decoder = std::move(decoder), image = m_latestFrame] { return decoder(image); }));
}

void CameraScannerPage::onDecoded() {
    // A result that arrives after finish is dropped.
    if (m_finished)
        return;
    if (const std::optional<QString> code = m_decoding.result()) {
        // The first code read ends the scan. With no code, the frame that arrived during the
        // decode, if there was one, is read next.
        finish(*code);
        return;
    }
    if (m_frameWaiting)
        decodeLatestFrame();
}

void CameraScannerPage::finish(const QString& code) {
    // Only the first call emits finished; later calls return here, such as the one the dialog's
    // finished handler makes after an accept.
    if (m_finished)
        return;
    m_finished = true;
    releaseCamera();
    updateControls();
    emit finished(code);
}

void CameraScannerPage::keyPressEvent(QKeyEvent* event) {
    // Escape and the platform's back key leave without a code; every other key goes on to QWidget.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        finish();
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace {

// The Navigator that shows `context`, looking no further than `context`'s own window: a page
// pushed there from a dialog would open behind the dialog.
Navigator* navigatorFor(QWidget* context) {
    // Walks up the parents from context, and a Navigator met on the way is returned. On reaching
    // the window, a dialog returns null so the caller builds its own dialog, and any other window
    // is searched for a Navigator child.
    for (QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(widget))
            return navigator;
        if (widget->isWindow())
            return qobject_cast<QDialog*>(widget) ? nullptr : widget->findChild<Navigator*>();
    }
    return nullptr;
}

// State shared between the page's connections and the waiting coroutine: the coroutine awaits the
// promise's future, and code holds the last value that finished carried.
struct ScanWait {
    QPromise<void> promise;
    QString code;
};

} // namespace

QCoro::Task<std::optional<QString>> openCameraScanner(QWidget* context) {
    // Each lambda holds the shared pointer, so the promise and the code outlive the page and last
    // as long as the coroutine needs them.
    auto wait = std::make_shared<ScanWait>();
    wait->promise.start();
    const QFuture<void> done = wait->promise.future();

    auto page = std::make_unique<CameraScannerPage>();
    CameraScannerPage* raw = page.get();
    // The code is recorded even when empty, before the page goes away; an empty code becomes
    // nullopt at the end.
    QObject::connect(raw, &CameraScannerPage::finished, raw,
                     [wait](const QString& code) { wait->code = code; });
    // The caller resumes once the page is gone, whoever removed it, and so after the camera
    // was released.
    QObject::connect(raw, &QObject::destroyed, [wait] { wait->promise.finish(); });

    if (Navigator* navigator = navigatorFor(context)) {
        QPointer<Navigator> host(navigator);
        // When the page finishes, it is popped if it is still the navigator's top and the pop
        // succeeds. Otherwise, including when the navigator is gone, it is deleted later. Either
        // way the page is destroyed, and that finishes the promise.
        QObject::connect(raw, &CameraScannerPage::finished, raw, [raw, host] {
            if (host && host->top() == raw && host->pop())
                return;
            raw->deleteLater();
        });
        navigator->push(std::move(page));
    } else {
        // Without a navigator the page lives in a window-modal dialog over the context's window,
        // or in a dialog with no parent when there is no context.
        QWidget* over = context ? context->window() : nullptr;
        auto* dialog = new QDialog(over);
        dialog->setObjectName(QStringLiteral("cameraScannerDialog"));
        dialog->setWindowTitle(QStringLiteral("Scan Barcode"));
        dialog->setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page.release());
        // The dialog takes the window's size but at least 640 by 520, so an 800 by 400 window
        // gives 800 by 520; with no window it is 800 by 600.
        dialog->resize(over ? over->size().expandedTo(QSize(640, 520)) : QSize(800, 600));
        // A finish accepts the dialog while it is still visible, and accepting it runs the
        // finished handler below.
        QObject::connect(raw, &CameraScannerPage::finished, dialog, [dialog] {
            if (dialog->isVisible())
                dialog->accept();
        });
        // Closing the window is leaving the page without a code.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, raw] {
            // However the dialog closes, finish is called with no code, which does nothing if the
            // page has already finished. The dialog is then deleted, and the page with it.
            raw->finish();
            dialog->deleteLater();
        });
        // open() returns at once; the coroutine waits on the promise rather than on a nested event
        // loop.
        dialog->open();
        // Focus goes to the page so that Escape reaches its keyPressEvent.
        raw->setFocus();
    }

    co_await done;
    // An empty code, from leaving the page without a scan, gives nullopt.
    if (wait->code.isEmpty())
        co_return std::nullopt;
    co_return wait->code;
}
