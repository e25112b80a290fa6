/*
 * Draws an animated splash and leaves it once the app is ready to go on. The first showEvent
 * starts three things together: the entrance animation, which moves m_progress linearly from 0 to
 * 1; the dot timer, whose ticks move the highlighted dot and restart a short eased animation of
 * m_dotChange; and the run() coroutine. run() starts the session-check wait, sleeps for the
 * minimum show time, then awaits the check and navigates. paintEvent turns m_progress into fade,
 * scale and offset, and dotLevel into each dot's size and opacity, so the whole look comes from
 * these few values.
 */
#include "gui/views/splash/splash_screen.h"

#include "core/controllers/auth_controller.h"
#include "core/registry/service_registry.h"
#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/views/auth/login_screen.h"
#include "gui/views/main_layout/main_layout.h"

#include <QCoroTimer>
#include <QEasingCurve>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

namespace {

constexpr int kLogoSize = 120;
constexpr int kDotSmall = 7;
constexpr int kDotLarge = 10;

// AbsoluteSpacing adds the given number of pixels between letters, on top of the theme font's
// normal spacing.
QFont letterSpaced(int pixelSize, int weight, qreal spacing) {
    QFont font = Theme::font(pixelSize, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

} // namespace

SplashScreen::SplashScreen(ServiceRegistry& registry, Navigator& navigator, SplashTiming timing,
                           QWidget* parent)
    : QWidget(parent), m_registry(registry), m_navigator(navigator), m_timing(timing) {
    setObjectName(QStringLiteral("splashScreen"));
    setAccessibleName(QStringLiteral("Tarvo POS"));
    setAccessibleDescription(QStringLiteral("Memuat sistem..."));

    // Runs linearly; easing is applied only when painting, so animationProgress() reports the
    // fraction of kAnimationMs that has passed.
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kAnimationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });

    // Each tick restarts this animation, so m_dotChange runs from 0 to 1 in kDotChangeMs (300 ms),
    // well inside the kDotTickMs (500 ms) between ticks.
    m_dotAnimation = new QVariantAnimation(this);
    m_dotAnimation->setDuration(kDotChangeMs);
    m_dotAnimation->setStartValue(0.0);
    m_dotAnimation->setEndValue(1.0);
    m_dotAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_dotAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_dotChange = value.toReal();
        update();
    });

    m_dotTimer.setInterval(kDotTickMs);
    connect(&m_dotTimer, &QTimer::timeout, this, &SplashScreen::advanceDot);
}

SplashScreen::~SplashScreen() {
    m_dotTimer.stop();
}

// Qt sends a show event each time the widget is shown again. m_started makes sure the animations
// and run() start only on the first one.
void SplashScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_animation->start();
    m_dotTimer.start();
    run();
}

// A hidden splash skips the tick. The index cycles 0, 1, 2, 0. The old index is kept so that dot
// can shrink while the new one grows. For example, going from 2 to 0 sets m_previousDot to 2.
void SplashScreen::advanceDot() {
    if (!isVisible())
        return;
    m_previousDot = m_dotIndex;
    m_dotIndex = (m_dotIndex + 1) % 3;
    m_dotChange = 0.0;
    m_dotAnimation->stop();
    m_dotAnimation->start();
    update();
}

// The current dot grows with m_dotChange and the previous dot shrinks with 1 - m_dotChange;
// halfway through, both are at 0.5. In the starting state (index 0, previous 0, change 1.0), dot 0
// is full and the others are at 0. The inequality check keeps dot 0 from being handled as both
// current and previous.
qreal SplashScreen::dotLevel(int dot) const {
    if (dot == m_dotIndex)
        return m_dotChange;
    if (dot == m_previousDot && m_previousDot != m_dotIndex)
        return 1.0 - m_dotChange;
    return 0.0;
}

// The check task starts at once, so its polls run during the sleep, and the splash leaves after
// the longer of the two. With the defaults and a check that ends at 700 ms, it leaves at about
// 2600 ms. If the check never ends, it leaves after about 100 × 100 ms = 10 s. The QPointer tells
// whether the widget was destroyed while a coroutine was suspended.
QCoro::Task<void> SplashScreen::run() {
    QPointer<SplashScreen> self(this);
    // Both waits run at the same time; the screen moves on when both have ended.
    QCoro::Task<void> sessionCheck = _waitForSessionCheck();
    co_await QCoro::sleepFor(m_timing.minimumShow);
    if (!self)
        co_return;
    co_await std::move(sessionCheck);
    if (!self)
        co_return;
    _navigate();
}

// Without an AuthController there is nothing to wait for. Each loop sleeps before it looks, so
// even a check that is already done costs one pollInterval. The timing is copied into the
// coroutine's frame, so the loop's bounds are not read from the widget.
QCoro::Task<void> SplashScreen::_waitForSessionCheck() {
    QPointer<SplashScreen> self(this);
    QPointer<AuthController> auth = m_registry.find<AuthController>();
    if (!auth)
        co_return;
    const SplashTiming timing = m_timing;
    for (int poll = 0; poll < timing.maxPolls; ++poll) {
        co_await QCoro::sleepFor(timing.pollInterval);
        if (!self || !auth)
            co_return;
        ++m_polls;
        if (!auth->isCheckingSession())
            co_return;
    }
    // The check goes on in the background; what it finds later still takes effect.
    auth->setCheckingSession(false);
}

// m_navigated lets only the first call act. Login is judged at this moment, and a missing
// AuthController counts as logged out. Listeners hear navigating() before the replacement happens.
void SplashScreen::_navigate() {
    if (m_navigated)
        return;
    m_navigated = true;
    m_dotTimer.stop();
    const auto* auth = m_registry.find<AuthController>();
    const bool loggedIn = auth && auth->isLoggedIn();
    emit navigating(loggedIn);
    if (loggedIn)
        m_navigator.replace(std::make_unique<MainLayout>(m_registry, m_navigator));
    else
        m_navigator.replace(std::make_unique<LoginScreen>(m_registry, m_navigator));
}

// OutCubic fades in, and OutBack overshoots, so the block briefly grows past full size. At
// progress 0: fade 0, scale 0.85, offset 20 px. At progress 1: fade 1, scale 1.0, offset 0.
void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), Theme::background());

    const qreal fade = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_progress);
    const qreal scale =
        0.85 + 0.15 * QEasingCurve(QEasingCurve::OutBack).valueForProgress(m_progress);
    const qreal offset = 20.0 * (1.0 - fade);

    const QFont titleFont = letterSpaced(40, QFont::Black, 3);
    const QFont taglineFont = letterSpaced(12, QFont::Medium, 3.5);
    const QFont loadingFont = Theme::font(13, QFont::Normal);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics taglineMetrics(taglineFont);
    const QFontMetrics loadingMetrics(loadingFont);

    // The block, top to bottom: logo, title, tag line, dots, loading text.
    const int gapLogo = 28, gapTitle = 10, gapTagline = 36, gapDots = 18;
    // The sum of every part and gap lets the block be centred vertically. y then walks down
    // through the parts in the same order.
    const int blockHeight = kLogoSize + gapLogo + titleMetrics.height() + gapTitle +
                            taglineMetrics.height() + gapTagline + kDotLarge + gapDots +
                            loadingMetrics.height();
    const QPointF centre(width() / 2.0, height() / 2.0);
    qreal y = centre.y() - blockHeight / 2.0;

    painter.save();
    painter.setOpacity(fade);
    // Translating to the centre, scaling, and translating back scales the block about the window's
    // centre, while offset slides it up into place as it fades in.
    painter.translate(centre.x(), centre.y() + offset);
    painter.scale(scale, scale);
    painter.translate(-centre.x(), -centre.y());

    // Logo with a soft shadow under it.
    const QRectF logo(centre.x() - kLogoSize / 2.0, y, kLogoSize, kLogoSize);
    painter.setPen(Qt::NoPen);
    // Eight translucent rounded rectangles, each 1 px larger and all moved 6 px down. Their
    // overlap darkens toward the middle, which gives the soft edge.
    for (int i = 1; i <= 8; ++i) {
        painter.setBrush(QColor(0x1F, 0x3A, 0x5F, 7));
        painter.drawRoundedRect(logo.adjusted(-i, -i + 6, i, i + 6), 28 + i, 28 + i);
    }
    QIcon(QStringLiteral(":/images/tarvo_logo.svg")).paint(&painter, logo.toAlignedRect());
    y += kLogoSize + gapLogo;

    painter.setFont(titleFont);
    painter.setPen(QColor(0x1F, 0x3A, 0x5F));
    const QRectF titleRect(0, y, width(), titleMetrics.height());
    painter.drawText(titleRect, Qt::AlignCenter, QStringLiteral("Tarvo POS"));
    y += titleMetrics.height() + gapTitle;

    const QString tagline = QStringLiteral("POINT OF SALE SYSTEM");
    painter.setFont(taglineFont);
    painter.setPen(Theme::onSurfaceVariant());
    const QRectF taglineRect(0, y, width(), taglineMetrics.height());
    painter.drawText(taglineRect, Qt::AlignCenter, tagline);
    // The two short rules start 12 px beyond the tag line's text on each side and end 40 px beyond
    // it, both at the text's vertical middle.
    const qreal half = taglineMetrics.horizontalAdvance(tagline) / 2.0;
    const qreal ruleY = y + taglineMetrics.height() / 2.0;
    painter.setPen(QPen(QColor(0x8C, 0x92, 0x9B, 150), 1));
    painter.drawLine(QPointF(centre.x() - half - 40, ruleY),
                     QPointF(centre.x() - half - 12, ruleY));
    painter.drawLine(QPointF(centre.x() + half + 12, ruleY),
                     QPointF(centre.x() + half + 40, ruleY));
    y += taglineMetrics.height() + gapTagline;

    painter.setPen(Qt::NoPen);
    const qreal dotsCentreY = y + kDotLarge / 2.0;
    for (int dot = 0; dot < 3; ++dot) {
        const qreal level = dotLevel(dot);
        // The dot's size goes from 7 to 10 px and its opacity from 0.25 to 1.0 as its level goes
        // from 0 to 1. The dots are 20 px apart, with the middle dot on the centre.
        const qreal size = kDotSmall + (kDotLarge - kDotSmall) * level;
        QColor color = Theme::seed();
        color.setAlphaF(float(0.25 + 0.75 * level));
        painter.setBrush(color);
        painter.drawEllipse(QPointF(centre.x() + (dot - 1) * 20.0, dotsCentreY), size / 2.0,
                            size / 2.0);
    }
    y += kDotLarge + gapDots;

    painter.setFont(loadingFont);
    painter.setPen(QColor(0x8C, 0x92, 0x9B));
    painter.drawText(QRectF(0, y, width(), loadingMetrics.height()), Qt::AlignCenter,
                     QStringLiteral("Memuat sistem..."));
    // The version text is drawn after restore: it fades with the rest but is neither scaled nor
    // moved, and sits 48 px above the bottom edge.
    painter.restore();

    painter.setOpacity(fade);
    painter.setFont(Theme::font(12, QFont::Normal));
    painter.setPen(QColor(0x8C, 0x92, 0x9B));
    painter.drawText(QRectF(0, height() - 48, width(), 24), Qt::AlignCenter, versionText());
}
