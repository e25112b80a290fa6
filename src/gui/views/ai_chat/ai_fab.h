#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

class AppLifecycle;

// The assistant's floating button: a gradient pill with a soft shadow that gently pulses and
// whose sparkle turns. Extended it is 48 high with the label "Velbo AI", otherwise a 56 round
// button with the icon only. The animations run only while the button is shown and the program
// is the active application: they stop when it goes to the background and start again when it
// comes back.
class AiFab final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal kPulseScale = 1.12;
    static constexpr int kPulseMs = 1800;
    static constexpr int kTurnMs = 4000;
    static constexpr int kExtendedHeight = 48;
    static constexpr int kRoundSize = 56;
    // Room around the button for the pulse and the shadow.
    static constexpr int kMargin = 12;
    // The far end of the assistant's gradient (this button and the chat's avatar); the near
    // end is the theme's seed colour.
    static QColor gradientEnd() { return QColor(0x6A, 0x5A, 0xCD); }

    // `lifecycle` tells foreground from background; without one the program's own state is
    // followed (QGuiApplication::applicationStateChanged).
    explicit AiFab(bool extended, AppLifecycle* lifecycle, QWidget* parent = nullptr);

    bool isExtended() const { return m_extended; }
    void setExtended(bool extended);
    // True while both animations run.
    bool isAnimating() const;
    qreal pulse() const { return m_scale; }
    qreal turn() const { return m_angle; }

    QSize sizeHint() const override;
    // Where the button stands inside the widget at its resting size.
    QRect restingRect() const { return buttonRect(1.0).toRect(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSize baseSize() const;
    QRectF buttonRect(qreal scale) const;
    void onApplicationState(Qt::ApplicationState state);
    void updateAnimations();

    bool m_extended;
    bool m_appActive = true;
    qreal m_scale = 1.0;
    qreal m_angle = 0;
    QSequentialAnimationGroup m_pulse;
    QVariantAnimation m_turn;
};
