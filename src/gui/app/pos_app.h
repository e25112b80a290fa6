#pragma once

#include "gui/views/splash/splash_screen.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <memory>

class Navigator;
class QMainWindow;
class ServiceRegistry;

// The root of the user interface: the main window titled "Tarvo POS", its navigator of screens
// and the place toasts appear. It holds no state of its own; screens read the services in the
// registry.
class PosApp final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 800;
    static constexpr int kMinimumHeight = 600;

    explicit PosApp(ServiceRegistry& registry, QObject* parent = nullptr);
    ~PosApp() override;

    static QString title() { return QStringLiteral("Tarvo POS"); }

    // Opens the first screen, the splash screen, then sizes, centres, shows and focuses the
    // window. The splash screen goes on to the login screen or the main layout by itself. Then
    // the whole database file is checked on a worker thread; damage is reported in a dialog
    // that cannot be missed.
    void start();
    // How long the splash screen waits (tests shorten it). Set before start().
    void setSplashTiming(const SplashTiming& timing) { m_splashTiming = timing; }

    QMainWindow* window() const { return m_window.get(); }
    Navigator* navigator() const { return m_navigator; }

signals:
    // The file check has ended: empty when the file is sound, else what was found.
    void databaseChecked(const QString& problem);
    // The user closed the message about a damaged file: the program ends.
    void databaseRefused();

private:
    void placeWindow();
    void startDatabaseCheck();
    void onDatabaseChecked();

    ServiceRegistry& m_registry;
    std::unique_ptr<QMainWindow> m_window;
    Navigator* m_navigator = nullptr;
    SplashTiming m_splashTiming;
    QString m_checkedFile;
    QFutureWatcher<QString> m_databaseCheck;
};
