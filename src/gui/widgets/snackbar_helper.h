#pragma once

#include "core/platform/notifier.h"

#include <QObject>
#include <QPointer>

#include <array>

class QWidget;
class ToastWidget;

// The program's toasts: success (green, 3 s), error (red, 4 s), information (blue, 3 s) and
// warning (amber, 3 s), floating at the bottom of the window. Only one is on screen at a time:
// a new toast removes the one showing at once.
class AppSnackbar final : public QObject, public Notifier {
    Q_OBJECT
public:
    // Each slide (in, then out) takes half of the toast's one second of animation.
    static constexpr int kSlideMs = 500;

    explicit AppSnackbar(QObject* parent = nullptr);
    ~AppSnackbar() override;

    static int defaultDisplayDuration(Kind kind);

    void show(Kind kind, const QString& message) override;
    void showTitled(Kind kind, const QString& title, const QString& message,
                    int durationMs) override;

    // The window toasts appear over. Without one (or while it is hidden) the active window is
    // used, else any visible top-level window.
    void setHost(QWidget* window);
    QWidget* host() const;

    // The toast on screen (or leaving it), if any.
    ToastWidget* currentToast() const;
    // Slides the toast on screen away, if there is one.
    void closeCurrent();

    int displayDuration(Kind kind) const;
    void setDisplayDuration(Kind kind, int ms);
    int slideDuration() const { return m_slideMs; }
    void setSlideDuration(int ms) { m_slideMs = ms; }

private:
    QWidget* targetWindow() const;
    // Removes the toast on screen and makes the next one, not yet shown, on the target window;
    // null (the message logged) when there is no window to carry it.
    ToastWidget* replaceToast(Kind kind, const QString& message, int durationMs);

    QPointer<QWidget> m_host;
    QPointer<ToastWidget> m_current;
    std::array<int, 4> m_durations;
    int m_slideMs = kSlideMs;
};
