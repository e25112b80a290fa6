#pragma once

#include "core/platform/notifier.h"

#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

class QLabel;
class QPropertyAnimation;
class QToolButton;
class QVBoxLayout;

// One toast: a rounded bar in the colour of its kind floating at the bottom of its host window,
// with the kind's white icon, the message and a close control. Controls marked with keepInSight()
// stay uncovered: the toast moves sideways (and narrows) to the widest free stretch beside them. It
// slides in, stays for its display duration, and slides out; it can be dragged away sideways. It
// deletes itself once gone.
class ToastWidget final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor CONSTANT)
public:
    // Distance kept from the host's edges, and the widest a toast gets on a large window.
    static constexpr int kMargin = 16;
    static constexpr int kMaxWidth = 640;
    // Dragged further than this share of its width, a toast leaves instead of springing back.
    static constexpr double kSwipeThreshold = 0.3;

    ToastWidget(Notifier::Kind kind, const QString& message, QWidget* host);
    ~ToastWidget() override;

    static QColor colorFor(Notifier::Kind kind);
    // Marks a control that toasts must never cover, such as the till's payment column.
    static void keepInSight(QWidget* control);

    Notifier::Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // A bold line over the message; none unless set.
    QString title() const;
    void setTitle(const QString& title);
    QColor backgroundColor() const { return colorFor(m_kind); }

    // How long it stays after sliding in, in milliseconds.
    int displayDuration() const { return m_displayMs; }
    void setDisplayDuration(int ms) { m_displayMs = ms; }
    // Length of the slide in and of the slide out, each.
    int slideDuration() const { return m_slideMs; }
    void setSlideDuration(int ms) { m_slideMs = ms; }
    // True while the dismiss timer runs (after the slide in, unless dragged).
    bool isCounting() const { return m_dismissTimer.isActive(); }
    bool isClosing() const { return m_closing; }

    // Shows it below the host's bottom edge and slides it into place.
    void present();
    // Slides it out and deletes it.
    void dismiss();
    // Removes it at once, without animation (a newer toast takes its place).
    void dismissNow();

    // The place it rests at inside the host.
    QRect restingGeometry() const;

signals:
    // Emitted once, when the toast starts leaving.
    void closing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int restingHeight(int width) const;
    // The widest stretch of [left, right) that no control kept in sight overlaps within `band`.
    std::pair<int, int> freeStretch(const QRect& band) const;
    void followHost();
    void animateTo(const QPoint& target, int ms, std::function<void()> done);
    void startCounting();
    void markClosing();

    Notifier::Kind m_kind;
    QString m_message;
    QPointer<QWidget> m_host;
    QLabel* m_icon = nullptr;
    QVBoxLayout* m_texts = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QToolButton* m_close = nullptr;
    QPropertyAnimation* m_animation = nullptr;
    QMetaObject::Connection m_animationDone;
    QTimer m_dismissTimer;
    int m_displayMs = 3000;
    int m_slideMs = 500;
    bool m_closing = false;
    bool m_sliding = false;
    bool m_dragging = false;
    QPoint m_dragStartGlobal;
    QPoint m_dragStartPos;
    int m_remainingMs = -1;
};
