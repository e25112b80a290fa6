/*
 * Draws a round or pill-shaped floating button with a soft shadow, a gradient fill, a turning
 * sparkle icon and, when extended, a label, and keeps it gently pulsing. Two looping animations
 * drive it: the pulse group moves m_scale from 1.0 to kPulseScale and back, and m_turn moves
 * m_angle through 0 to 360 degrees; their handlers store the value and schedule repaints. The
 * widget is larger than the drawn button, so the biggest pulse and the shadow fit, and buttonRect
 * gives the drawn shape at a scale for both painting and hit tests. updateAnimations runs them
 * only while the widget is visible and the application is active, driven by show and hide events
 * and by state changes from AppLifecycle or QGuiApplication.
 */
#include "gui/views/ai_chat/ai_fab.h"

#include "core/platform/app_lifecycle.h"
#include "gui/theme/theme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kIconSize = 22;
constexpr int kLabelPixelSize = 15;
// Space between the pill's edges and its content on each side in extended mode; kIconGap separates
// icon and label.
constexpr int kPaddingX = 18;
constexpr int kIconGap = 8;

QString label() {
    return QStringLiteral("Velbo AI");
}

} // namespace

AiFab::AiFab(bool extended, AppLifecycle* lifecycle, QWidget* parent)
    : QAbstractButton(parent), m_extended(extended) {
    setObjectName(QStringLiteral("velboAiButton"));
    setText(label());
    setAccessibleName(label());
    setToolTip(label());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The margin around the drawn button stays see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(Theme::font(kLabelPixelSize, QFont::DemiBold));

    // Grows to 1.12 times its size and back, 1.8 s each way.
    for (const auto& [from, to] : {std::pair{1.0, kPulseScale}, std::pair{kPulseScale, 1.0}}) {
        auto* step = new QVariantAnimation(&m_pulse);
        step->setStartValue(from);
        step->setEndValue(to);
        step->setDuration(kPulseMs);
        step->setEasingCurve(QEasingCurve::InOutCubic);
        connect(step, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            const qreal before = m_scale;
            m_scale = value.toReal();
            // Repainting the page under the button on every frame costs more than the eye
            // sees: redraw when the size changed by at least a pixel.
            const QSizeF base = baseSize();
            // With a base width of 100 px, the scale must move by 0.005 before the edge moves half
            // a pixel; reaching exactly 1.0 always repaints, so the rest size is drawn.
            if (std::abs((m_scale - before) * base.width()) >= 0.5 || m_scale == 1.0)
                update();
        });
        m_pulse.addAnimation(step);
    }
    m_pulse.setLoopCount(-1);
    // One full turn of the sparkle every four seconds.
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(kTurnMs);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        // Only the icon's square (its turning corners included) needs drawing again.
        const QRectF box = buttonRect(m_scale);
        const qreal centre =
            m_extended ? box.left() + (kPaddingX + kIconSize / 2.0) * m_scale : box.center().x();
        const qreal half = kIconSize * m_scale * 0.75;
        update(QRectF(centre - half, box.center().y() - half, 2 * half, 2 * half)
                   .toAlignedRect()
                   .adjusted(-1, -1, 1, 1));
    });

    // AppLifecycle is used when given; otherwise the application's own state, and with neither,
    // m_appActive keeps its default.
    if (lifecycle) {
        m_appActive = lifecycle->state() == Qt::ApplicationActive;
        connect(lifecycle, &AppLifecycle::stateChanged, this, &AiFab::onApplicationState);
    } else if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_appActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this, &AiFab::onApplicationState);
    }
    // Starts at its hinted size, the margins for pulse and shadow included.
    resize(sizeHint());
}

void AiFab::setExtended(bool extended) {
    if (extended == m_extended)
        return;
    m_extended = extended;
    // Tells any layout the hint changed, and resizes directly as well.
    updateGeometry();
    resize(sizeHint());
    update();
}

QSize AiFab::baseSize() const {
    if (!m_extended)
        return {kRoundSize, kRoundSize};
    const int text = fontMetrics().horizontalAdvance(label());
    // Padding, icon, gap, text, padding and 2 px: a 60 px label gives 18 + 22 + 8 + 60 + 18 + 2 =
    // 128.
    return {kPaddingX + kIconSize + kIconGap + text + kPaddingX + 2, kExtendedHeight};
}

QSize AiFab::sizeHint() const {
    const QSize base = baseSize();
    // Room for the largest pulse and the shadow on every side.
    const int grow = static_cast<int>(std::ceil(base.width() * (kPulseScale - 1.0) / 2));
    return {base.width() + 2 * (grow + kMargin), base.height() + 2 * (grow + kMargin)};
}

QRectF AiFab::buttonRect(qreal scale) const {
    const QSizeF base = QSizeF(baseSize()) * scale;
    // Centred in the widget, so a pulse grows evenly on every side.
    const QPointF centre = QRectF(rect()).center();
    return QRectF(centre.x() - base.width() / 2, centre.y() - base.height() / 2, base.width(),
                  base.height());
}

bool AiFab::hitButton(const QPoint& pos) const {
    // Clicks in the transparent margin or shadow do not press the button.
    return buttonRect(m_scale).contains(pos);
}

bool AiFab::isAnimating() const {
    return m_pulse.state() == QAbstractAnimation::Running &&
           m_turn.state() == QAbstractAnimation::Running;
}

void AiFab::onApplicationState(Qt::ApplicationState state) {
    m_appActive = state == Qt::ApplicationActive;
    updateAnimations();
}

void AiFab::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    updateAnimations();
}

void AiFab::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    updateAnimations();
}

// Running stays running, paused resumes, stopped starts; when it must not run, only a running
// animation is paused.
void AiFab::updateAnimations() {
    const bool run = m_appActive && isVisible();
    for (QAbstractAnimation* animation :
         {static_cast<QAbstractAnimation*>(&m_pulse), static_cast<QAbstractAnimation*>(&m_turn)}) {
        // Paused where it stood, so it carries on from there.
        if (run && animation->state() == QAbstractAnimation::Paused)
            animation->resume();
        else if (run && animation->state() == QAbstractAnimation::Stopped)
            animation->start();
        else if (!run && animation->state() == QAbstractAnimation::Running)
            animation->pause();
    }
}

void AiFab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = buttonRect(m_scale);
    const qreal radius = box.height() / 2;

    // A soft shadow: rings fading outwards, a little below the button.
    painter.setPen(Qt::NoPen);
    // Eight overlapping rings at alpha 7, shifted 4 px down; where they stack near the button the
    // shade is darkest.
    for (int ring = 8; ring >= 1; --ring) {
        QColor shade = AiFab::gradientEnd().darker(180);
        shade.setAlpha(7);
        painter.setBrush(shade);
        const QRectF grown = box.adjusted(-ring, -ring + 4, ring, ring + 4);
        painter.drawRoundedRect(grown, radius + ring, radius + ring);
    }

    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, Theme::seed());
    fill.setColorAt(1, AiFab::gradientEnd());
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    if (isDown() || underMouse()) {
        // A white veil, stronger when pressed (50) than when hovered (28).
        painter.setBrush(QColor(255, 255, 255, isDown() ? 50 : 28));
        painter.drawRoundedRect(box, radius, radius);
    }
    if (hasFocus()) {
        painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
        painter.setBrush(Qt::NoBrush);
        // Focus ring drawn 3 px inside the edge, its radius reduced to match.
        painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
        painter.setPen(Qt::NoPen);
    }

    // Everything inside grows with the button.
    painter.translate(box.center());
    painter.scale(m_scale, m_scale);
    const QSizeF base = baseSize();
    // Extended, the icon starts at the pill's left padding; round, it is centred.
    const qreal iconLeft = m_extended ? -base.width() / 2 + kPaddingX : -kIconSize / 2.0;
    const QPointF iconCentre(iconLeft + kIconSize / 2.0, 0);
    painter.save();
    painter.translate(iconCentre);
    painter.rotate(m_angle);
    Theme::namedIcon(QStringLiteral("auto_awesome"), Qt::white, kIconSize)
        .paint(&painter, QRect(-kIconSize / 2, -kIconSize / 2, kIconSize, kIconSize));
    painter.restore();
    if (m_extended) {
        painter.setPen(Qt::white);
        painter.setFont(font());
        // The text runs from just after the icon to the pill's right half-width, vertically
        // centred.
        const QRectF text(iconLeft + kIconSize + kIconGap, -base.height() / 2,
                          base.width() / 2 - (iconLeft + kIconSize + kIconGap), base.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, label());
    }
}
