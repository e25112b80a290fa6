#pragma once

#include <QCameraDevice>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QMediaCaptureSession>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppBar;
class QCamera;
class QLabel;
class QPushButton;
class QToolButton;
class QVideoFrame;
class QVideoSink;

// The value of the first barcode of any format that ZXing finds in `image`, or nothing when it
// finds none with a value. One camera frame: the camera page calls it on what the camera shows.
std::optional<QString> decodeBarcodeFrame(const QImage& image);

// A full page that reads one barcode through a camera: the camera picture with a scan frame over
// it, "Flash" and "Ganti Kamera" in the black title bar, a hint and "Batal" at the bottom. The
// back camera is used first. The first frame with a barcode ends the page with that code; "Batal",
// the back button and Escape end it without one. Either way `finished` is emitted exactly once
// and the camera is released at that moment. When no camera can be opened the page says so
// where the picture would be and waits for "Batal".
class CameraScannerPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScanFrameWidth = 260;
    static constexpr int kScanFrameHeight = 160;

    // Opens the preferred camera of `cameras` (the system's cameras by default).
    explicit CameraScannerPage(QWidget* parent = nullptr);
    CameraScannerPage(const QList<QCameraDevice>& cameras, QWidget* parent = nullptr);
    ~CameraScannerPage() override;

    // Where the camera's frames arrive; frames set here directly are scanned the same way.
    QVideoSink* videoSink() const { return m_sink; }
    bool isCameraActive() const;
    bool isFinished() const { return m_finished; }
    // The message shown instead of the picture, empty while the camera works.
    QString cameraMessage() const;

    // Reads a frame on a worker thread; decodeBarcodeFrame unless a test puts another here.
    using FrameDecoder = std::function<std::optional<QString>(const QImage&)>;
    void setFrameDecoder(FrameDecoder decoder) { m_decoder = std::move(decoder); }
    // A frame is being read on the worker thread; frames arriving meanwhile are only shown.
    bool isDecoding() const { return m_decoding.isRunning(); }

    // Ends the page: with a code, or without one (an empty code).
    void finish(const QString& code = {});

signals:
    // The code read, or an empty text when the page was left without one.
    void finished(const QString& code);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Viewfinder;

    void startCamera(const QCameraDevice& device);
    void releaseCamera();
    void showCameraProblem(const QString& title, const QString& detail);
    void updateControls();
    void toggleFlash();
    void switchCamera();
    void onFrame(const QVideoFrame& frame);
    void decodeLatestFrame();
    void onDecoded();

    QList<QCameraDevice> m_cameras;
    int m_cameraIndex = -1;
    std::unique_ptr<QCamera> m_camera;
    QMediaCaptureSession m_session;
    QVideoSink* m_sink = nullptr;

    AppBar* m_appBar = nullptr;
    QToolButton* m_flash = nullptr;
    QToolButton* m_switch = nullptr;
    Viewfinder* m_viewfinder = nullptr;
    QWidget* m_messageBox = nullptr;
    QLabel* m_messageTitle = nullptr;
    QLabel* m_messageDetail = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_batal = nullptr;

    QImage m_latestFrame;
    FrameDecoder m_decoder;
    QFutureWatcher<std::optional<QString>> m_decoding;
    bool m_frameWaiting = false;
    bool m_finished = false;
};

// Shows the camera scanner page and completes with the code it read, or nothing when it was
// left without one. The page goes onto the Navigator of `context`'s window when `context` sits
// in a page of it; from a dialog (or without a navigator) it opens as a window-modal dialog over
// `context`'s window, so it is never hidden behind a modal form.
QCoro::Task<std::optional<QString>> openCameraScanner(QWidget* context);
