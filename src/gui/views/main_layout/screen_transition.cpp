/*
 * Moves screens onto the Navigator in three ways. pushSliding grabs a picture of the navigator,
 * pushes the new screen and animates its position from an edge to the origin over that picture.
 * The picture is deleted when the animation ends or the screen is destroyed. replaceAll pops until
 * nothing is left, then replaces. fadeIn lays a FadeCover over a screen and animates its opacity
 * from full to none.
 */
#include "gui/views/main_layout/screen_transition.h"

#include "gui/app/navigator.h"
#include "gui/theme/theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVariantAnimation>

namespace {

// Covers a screen with the background colour and fades itself away.
class FadeCover final : public QWidget {
public:
    // Lets mouse events through, so the screen can be used while it fades. It also watches its
    // screen, so it keeps covering it after a resize.
    explicit FadeCover(QWidget* screen) : QWidget(screen) {
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setGeometry(screen->rect());
        screen->installEventFilter(this);
    }
    void setLevel(qreal level) {
        m_level = level;
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor color = Theme::background();
        // m_level is the cover's opacity: 1 hides the screen fully and 0 shows it fully.
        color.setAlphaF(float(m_level));
        painter.fillRect(rect(), color);
    }

private:
    qreal m_level = 1.0;
};

} // namespace

QWidget* ScreenTransition::pushSliding(Navigator& navigator, std::unique_ptr<QWidget> screen,
                                       From from, int durationMs) {
    // The covered screen stays visible as a picture under the one sliding in.
    auto* backdrop = new QLabel(&navigator);
    backdrop->setObjectName(QStringLiteral("transitionBackdrop"));
    // The grab must happen before the push, while the old screen is still what the navigator
    // shows.
    backdrop->setPixmap(navigator.grab());
    backdrop->setGeometry(navigator.rect());
    backdrop->show();

    QWidget* raw = navigator.push(std::move(screen));
    // Lowered below the pushed screen, so the new screen slides across the picture.
    backdrop->lower();
    if (durationMs <= 0) {
        backdrop->deleteLater();
        return raw;
    }
    const QPoint start =
        from == From::Right ? QPoint(navigator.width(), 0) : QPoint(0, navigator.height());
    raw->move(start);
    auto* animation = new QPropertyAnimation(raw, "pos", raw);
    animation->setDuration(durationMs);
    animation->setStartValue(start);
    animation->setEndValue(QPoint(0, 0));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QAbstractAnimation::finished, backdrop, &QObject::deleteLater);
    // A screen released mid-way takes its animation along; the picture must not stay behind.
    QObject::connect(raw, &QObject::destroyed, backdrop, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return raw;
}

QWidget* ScreenTransition::replaceAll(Navigator& navigator, std::unique_ptr<QWidget> screen) {
    // Pops until pop reports nothing left, so the replace that follows leaves the new screen
    // alone.
    while (navigator.pop()) {
    }
    return navigator.replace(std::move(screen));
}

void ScreenTransition::fadeIn(QWidget* screen, int durationMs) {
    if (durationMs <= 0)
        return;
    auto* cover = new FadeCover(screen);
    cover->show();
    // Raised above the screen's own children, which would otherwise draw over the cover.
    cover->raise();
    auto* animation = new QVariantAnimation(cover);
    animation->setDuration(durationMs);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, cover,
                     [cover](const QVariant& value) { cover->setLevel(value.toReal()); });
    // The cover removes itself once the fade reaches zero.
    QObject::connect(animation, &QAbstractAnimation::finished, cover, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
