#pragma once

#include <QCoroTask>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>

class Navigator;
class QVariantAnimation;
class ServiceRegistry;

// How long the splash screen waits. The program uses the defaults; tests shorten them.
struct SplashTiming {
    // The splash screen stays up at least this long.
    std::chrono::milliseconds minimumShow{2600};
    // The session check is looked at this often, at most maxPolls times; then the wait is cut
    // short and AuthController's isCheckingSession cleared.
    std::chrono::milliseconds pollInterval{100};
    int maxPolls = 100;
};

// The first screen: the program's logo and name, fading, growing and sliding into place, with
// three loading dots, while AuthController's start-up session check runs. After at least
// minimumShow and the end of the check it replaces itself by the main layout (logged in) or
// the login screen, and cannot be returned to.
class SplashScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 900;
    static constexpr int kDotTickMs = 500;
    static constexpr int kDotChangeMs = 300;
    static QString versionText() { return QStringLiteral("v1.0.0"); }

    SplashScreen(ServiceRegistry& registry, Navigator& navigator, SplashTiming timing = {},
                 QWidget* parent = nullptr);
    ~SplashScreen() override;

    // The highlighted loading dot: 0, 1 or 2.
    int dotIndex() const { return m_dotIndex; }
    bool isDotTimerActive() const { return m_dotTimer.isActive(); }
    // How far the entrance animation is, 0 to 1.
    qreal animationProgress() const { return m_progress; }
    // How many times the session check has been looked at.
    int pollCount() const { return m_polls; }

signals:
    // Just before the splash screen replaces itself.
    void navigating(bool toMainLayout);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> run();
    QCoro::Task<void> _waitForSessionCheck();
    void _navigate();
    void advanceDot();
    qreal dotLevel(int dot) const;

    ServiceRegistry& m_registry;
    Navigator& m_navigator;
    SplashTiming m_timing;
    QVariantAnimation* m_animation = nullptr;
    QVariantAnimation* m_dotAnimation = nullptr;
    QTimer m_dotTimer;
    qreal m_progress = 0.0;
    int m_dotIndex = 0;
    int m_previousDot = 0;
    qreal m_dotChange = 1.0;
    int m_polls = 0;
    bool m_started = false;
    bool m_navigated = false;
};
