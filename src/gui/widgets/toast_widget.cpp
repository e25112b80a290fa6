/*
 * A toast drawn as a coloured rounded rectangle that rests near the bottom of its host window. It
 * moves only through animateTo: up in present(), down in dismiss(), or sideways after a drag.
 * restingGeometry() finds its place by centring it and, through freeStretch(), moving or narrowing
 * it away from visible controls marked with keepInSight(); the host's resize events send it back
 * there. Three flags steer the methods: m_sliding while it enters, m_dragging during a drag, and
 * m_closing once it leaves, which stops the timer and blocks re-placing. Every way out ends with
 * the toast deleting itself.
 */
#include "gui/widgets/toast_widget.h"

#include "gui/theme/theme.h"
#include "gui/widgets/toast_icons.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr int kIconSize = 20;
constexpr int kIconGap = 10;
constexpr int kCornerRadius = 8;
constexpr int kMinHeight = 48;
constexpr int kMinWidth = 160;
// The name of the dynamic property that keepInSight sets on a control and freeStretch reads.
const char* const kKeepInSight = "toastKeepsInSight";
// Springing back from, or flying off after, a drag is quicker than the slide in.
constexpr int kSwipeMs = 200;

} // namespace

QColor ToastWidget::colorFor(Notifier::Kind kind) {
    switch (kind) {
    case Notifier::Kind::Sukses:
        return QColor(0x1E, 0x84, 0x49);
    case Notifier::Kind::Error:
        return QColor(0xC0, 0x39, 0x2B);
    case Notifier::Kind::Info:
        return QColor(0x1A, 0x6F, 0xA8);
    case Notifier::Kind::Peringatan:
        return QColor(0xD6, 0x89, 0x10);
    }
    // A kind outside the switch gets the same colour as Info.
    return QColor(0x1A, 0x6F, 0xA8);
}

ToastWidget::ToastWidget(Notifier::Kind kind, const QString& message, QWidget* host)
    : QWidget(host), m_kind(kind), m_message(message), m_host(host) {
    setObjectName(QStringLiteral("appToast"));
    // paintEvent draws the background itself, so no stylesheet background is painted behind it.
    setAttribute(Qt::WA_StyledBackground, false);
    setAccessibleName(message);
    setCursor(Qt::OpenHandCursor);
    setStyleSheet(QStringLiteral(
        "QLabel#toastMessage, QLabel#toastTitle { color: white; background: transparent; }"
        "QToolButton#toastClose { color: rgba(255, 255, 255, 204); background: transparent;"
        " border: none; border-radius: 14px; padding: 2px 6px; font-size: 16px; }"
        "QToolButton#toastClose:hover { background: rgba(255, 255, 255, 36); }"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 8, 12);
    layout->setSpacing(0);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("toastIcon"));
    m_icon->setFixedSize(kIconSize, kIconSize);
    m_icon->setPixmap(toastIcon(kind, kIconSize, devicePixelRatioF()));
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addSpacing(kIconGap);

    m_text = new QLabel(message, this);
    m_text->setObjectName(QStringLiteral("toastMessage"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(Theme::font(13, QFont::Medium));
    QSizePolicy textPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Its height follows its width, so a long message wraps onto more lines.
    textPolicy.setHeightForWidth(true);
    m_text->setSizePolicy(textPolicy);
    // The title, when one is set, goes above the message.
    m_texts = new QVBoxLayout();
    m_texts->setSpacing(2);
    m_texts->addWidget(m_text);
    layout->addLayout(m_texts, 1);
    layout->addSpacing(8);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("toastClose"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setAccessibleName(QStringLiteral("Tutup"));
    m_close->setToolTip(QStringLiteral("Tutup"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setAutoRaise(true);
    layout->addWidget(m_close, 0, Qt::AlignVCenter);
    connect(m_close, &QToolButton::clicked, this, &ToastWidget::dismiss);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);

    // Animates the pos property, so each slide is a series of moves inside the host.
    m_animation = new QPropertyAnimation(this, "pos", this);

    m_dismissTimer.setSingleShot(true);
    connect(&m_dismissTimer, &QTimer::timeout, this, &ToastWidget::dismiss);

    // Resize events from the host reach eventFilter, which keeps the toast in its place.
    if (m_host)
        m_host->installEventFilter(this);
    // Stays hidden until present() places it.
    hide();
}

QString ToastWidget::title() const {
    return m_title ? m_title->text() : QString();
}

void ToastWidget::setTitle(const QString& title) {
    // The label is created on the first call only and inserted above the message; later calls only
    // change its text.
    if (!m_title) {
        m_title = new QLabel(this);
        m_title->setObjectName(QStringLiteral("toastTitle"));
        m_title->setTextFormat(Qt::PlainText);
        m_title->setWordWrap(true);
        m_title->setFont(Theme::font(14, QFont::Bold));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        m_title->setSizePolicy(policy);
        m_texts->insertWidget(0, m_title);
    }
    m_title->setText(title);
    // The accessible name becomes the title and the message on two lines.
    setAccessibleName(title + QLatin1Char('\n') + m_message);
}

ToastWidget::~ToastWidget() {
    if (m_host)
        m_host->removeEventFilter(this);
}

void ToastWidget::keepInSight(QWidget* control) {
    control->setProperty(kKeepInSight, true);
}

int ToastWidget::restingHeight(int width) const {
    int height = kMinHeight;
    // The height follows the given width when the layout supports that, and is never below 48.
    if (layout() && layout()->hasHeightForWidth())
        height = qMax(height, layout()->totalHeightForWidth(width));
    else if (layout())
        height = qMax(height, layout()->totalSizeHint().height());
    return height;
}

std::pair<int, int> ToastWidget::freeStretch(const QRect& band) const {
    // Starts with the band's full width as one free stretch. Each visible marked control whose
    // rows overlap the band has its extent, widened by kMargin on each side, cut out of every
    // stretch. Example: 0..800 with 600..700 blocked leaves 0..600 and 700..800.
    std::vector<std::pair<int, int>> free{{band.left(), band.left() + band.width()}};
    const auto controls = m_host->findChildren<QWidget*>();
    for (const QWidget* control : controls) {
        if (!control->property(kKeepInSight).toBool() || !control->isVisible())
            continue;
        const QRect rect(control->mapTo(m_host, QPoint(0, 0)), control->size());
        if (rect.top() > band.bottom() || rect.bottom() < band.top())
            continue;
        // A gap as wide as the edge margin keeps the toast from touching the control.
        const int blockedFrom = rect.left() - kMargin;
        const int blockedTo = rect.left() + rect.width() + kMargin;
        std::vector<std::pair<int, int>> left;
        for (const auto& [from, to] : free) {
            if (blockedFrom > from)
                left.emplace_back(from, qMin(to, blockedFrom));
            if (blockedTo < to)
                left.emplace_back(qMax(from, blockedTo), to);
        }
        free = std::move(left);
    }
    // With nothing free, the result is an empty stretch at the band's left edge; of equally wide
    // stretches, the first is kept.
    std::pair<int, int> widest{band.left(), band.left()};
    for (const auto& stretch : free) {
        if (stretch.second - stretch.first > widest.second - widest.first)
            widest = stretch;
    }
    return widest;
}

QRect ToastWidget::restingGeometry() const {
    if (!m_host)
        return geometry();
    const int hostWidth = m_host->width();
    const int hostHeight = m_host->height();
    // The width is the host width less both margins, capped at kMaxWidth and never below 160.
    int width = qMax(kMinWidth, qMin(hostWidth - 2 * kMargin, kMaxWidth));
    int height = restingHeight(width);
    // Centred horizontally, with its bottom kMargin above the host's bottom edge.
    QRect rest((hostWidth - width) / 2, hostHeight - kMargin - height, width, height);
    // Narrowing makes the text wrap and the toast taller, which may reach further controls;
    // a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        const auto [from, to] = freeStretch(
            QRect(kMargin, rest.top(), hostWidth - 2 * kMargin, hostHeight - kMargin - rest.top()));
        // Stops once the toast lies inside the widest free stretch, or when that stretch is
        // narrower than 160; in the second case the last rectangle stands as it is.
        if ((from <= rest.left() && rest.left() + rest.width() <= to) || to - from < kMinWidth)
            break;
        width = qMin(to - from, kMaxWidth);
        height = restingHeight(width);
        // Centred again inside the stretch and anchored to the bottom with its new height.
        rest = QRect(from + (to - from - width) / 2, hostHeight - kMargin - height, width, height);
    }
    return rest;
}

void ToastWidget::followHost() {
    // A closing toast keeps its path and a dragged one follows the pointer, so neither is placed
    // again.
    if (!m_host || m_closing || m_dragging)
        return;
    const QRect rest = restingGeometry();
    resize(rest.size());
    if (m_sliding) {
        // During the slide in, only the end point moves, so the running animation lands on the new
        // place.
        m_animation->setEndValue(rest.topLeft());
    } else {
        move(rest.topLeft());
    }
}

void ToastWidget::present() {
    const QRect rest = restingGeometry();
    resize(rest.size());
    // Starts at the host's bottom edge, just out of sight, so the slide brings it up; without a
    // host it starts at its resting place.
    move(rest.x(), m_host ? m_host->height() : rest.y());
    show();
    raise();
    m_sliding = true;
    // The display timer starts only when the slide has ended, so the time counts while the toast
    // is fully in view.
    animateTo(rest.topLeft(), m_slideMs, [this] {
        m_sliding = false;
        startCounting();
    });
}

void ToastWidget::startCounting() {
    // No countdown starts while the toast is leaving or being dragged; the drag's release handler
    // restarts it.
    if (m_closing || m_dragging)
        return;
    m_dismissTimer.start(m_displayMs);
}

void ToastWidget::markClosing() {
    // The guard makes closing() fire only once, whichever path leads here.
    if (m_closing)
        return;
    m_closing = true;
    m_dismissTimer.stop();
    emit closing();
}

void ToastWidget::dismiss() {
    if (m_closing)
        return;
    markClosing();
    // Slides down to the host's bottom edge, or by its own height when there is no host, and
    // deletes itself at the end.
    const QPoint below(x(), m_host ? m_host->height() : y() + height());
    animateTo(below, m_slideMs, [this] {
        hide();
        deleteLater();
    });
}

void ToastWidget::dismissNow() {
    // Unlike dismiss, this runs even when the toast is already closing, so a toast in mid-slide is
    // stopped and removed at once.
    markClosing();
    m_animation->stop();
    hide();
    deleteLater();
}

void ToastWidget::animateTo(const QPoint& target, int ms, std::function<void()> done) {
    m_animation->stop();
    // The previous done callback is disconnected, so it cannot run when the new animation
    // finishes.
    disconnect(m_animationDone);
    // A duration of zero or less jumps straight to the target and calls done at once.
    if (ms <= 0) {
        move(target);
        done();
        return;
    }
    m_animation->setDuration(ms);
    m_animation->setStartValue(pos());
    m_animation->setEndValue(target);
    // Moves downward accelerate away, and moves upward slow into their resting place.
    m_animation->setEasingCurve(target.y() > y() ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
    m_animationDone = connect(m_animation, &QPropertyAnimation::finished, this, std::move(done));
    m_animation->start();
}

bool ToastWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize) {
        followHost();
        // The host lays its controls out after this event; the place is checked again then.
        QMetaObject::invokeMethod(this, &ToastWidget::followHost, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void ToastWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

void ToastWidget::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts a drag; other buttons, and any press on a closing toast, get the
    // default handling.
    if (event->button() != Qt::LeftButton || m_closing) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_sliding = false;
    m_animation->stop();
    m_dragStartGlobal = event->globalPosition().toPoint();
    // The drag is measured from the resting place, so a toast caught during its slide snaps there
    // first.
    m_dragStartPos = restingGeometry().topLeft();
    // -1 marks a timer that was not yet running, as during the slide in.
    m_remainingMs = m_dismissTimer.isActive() ? m_dismissTimer.remainingTime() : -1;
    m_dismissTimer.stop();
    move(m_dragStartPos);
    setCursor(Qt::ClosedHandCursor);
}

void ToastWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    const int dx = event->globalPosition().toPoint().x() - m_dragStartGlobal.x();
    // Only the horizontal offset is followed; the toast stays on its row.
    move(m_dragStartPos.x() + dx, m_dragStartPos.y());
}

void ToastWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    const int dx = x() - m_dragStartPos.x();
    // A drag further than kSwipeThreshold of the toast's width throws it away; a shorter one
    // springs back.
    if (qAbs(dx) > width() * kSwipeThreshold) {
        markClosing();
        const int hostWidth = m_host ? m_host->width() : x() + width();
        // Flies to just past the host's right edge, or fully off the left edge.
        const QPoint away(dx > 0 ? hostWidth : -width(), y());
        // The duration is the smaller of 200 ms and the slide time, so a slide time of zero makes
        // this a jump as well.
        animateTo(away, qMin(kSwipeMs, m_slideMs), [this] {
            hide();
            deleteLater();
        });
        return;
    }
    // Copied into the callback, because a new press overwrites m_remainingMs before the spring
    // back may have finished.
    const int remaining = m_remainingMs;
    animateTo(m_dragStartPos, qMin(kSwipeMs, m_slideMs), [this, remaining] {
        // A toast that was closed meanwhile does not restart its timer.
        if (m_closing)
            return;
        // A toast that was still counting carries on where it stopped; one that had not yet
        // started gets its full time.
        if (remaining > 0)
            m_dismissTimer.start(remaining);
        else
            startCounting();
    });
}
