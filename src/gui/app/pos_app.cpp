#include "app/pos_app.h"

#include "app/navigator.h"
#include "platform/notifier.h"
#include "registry/service_registry.h"
#include "utils/snackbar_helper.h"
#include "views/splash/splash_screen.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

PosApp::PosApp(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry), m_window(std::make_unique<QMainWindow>()) {
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->setWindowTitle(title());
    m_window->setMinimumSize(kMinimumWidth, kMinimumHeight);

    m_navigator = new Navigator(m_window.get());
    m_window->setCentralWidget(m_navigator);

    // Toasts float over this window whichever screen is showing.
    if (auto* snackbar = dynamic_cast<AppSnackbar*>(m_registry.find<Notifier>()))
        snackbar->setHost(m_window.get());
}

PosApp::~PosApp() = default;

void PosApp::start() {
    m_navigator->push(std::make_unique<SplashScreen>(m_registry, *m_navigator, m_splashTiming));
    placeWindow();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PosApp::placeWindow() {
    m_window->setWindowState(Qt::WindowNoState);
    QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        m_window->resize(1280, 800);
        return;
    }
    const QRect available = screen->availableGeometry();
    const QSize size(
        qBound(kMinimumWidth, 1280, qMax(kMinimumWidth, available.width() * 9 / 10)),
        qBound(kMinimumHeight, 800, qMax(kMinimumHeight, available.height() * 9 / 10)));
    m_window->resize(size);
    QRect frame(QPoint(), size);
    frame.moveCenter(available.center());
    m_window->move(frame.topLeft());
}
