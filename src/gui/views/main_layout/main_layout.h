#pragma once

#include "core/registry/service_registry.h"
#include "gui/views/main_layout/page_table.h"
#include "gui/views/main_layout/welcome_dialog.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AiFab;
class AuthController;
class MainMenuBar;
class Navigator;
class NavigationController;
class QDialog;
class QVBoxLayout;
class SettingController;

// The frame of the working program: the blue title bar with the store, the menu of the user's
// level, help and the account menu, and below it the page of the current index, built afresh
// on every change of it. It registers NavigationController (unless one is registered) and
// every controller its pages ask for through useController, and releases them when it closes.
class MainLayout final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHelpSlideMs = 250;
    static constexpr int kAssistantSlideMs = 300;
    static constexpr int kLogoutFadeMs = 300;
    static QString firstLaunchKey() { return QStringLiteral("first_launch_sync_shown"); }

    MainLayout(ServiceRegistry& registry, Navigator& navigator, QWidget* parent = nullptr);
    ~MainLayout() override;

    // Replaces what `index` shows (for this layout); the page is rebuilt when it is on view.
    void setPageFactory(int index, PageTable::Factory factory);

    // Registers the controller `make` builds unless one of type T is registered, and releases
    // it when this layout closes. A registered one is reused and left alone.
    template <class T> T& useController(const std::function<std::unique_ptr<T>()>& make) {
        if (T* existing = m_registry.find<T>())
            return *existing;
        T& added = m_registry.put<T>(make());
        ServiceRegistry* registry = &m_registry;
        m_releases.push_back([registry] { registry->remove<T>(); });
        return added;
    }
    // The layout a page belongs to, or null.
    static MainLayout* of(QWidget* widget);

    MainMenuBar* menuBar() const { return m_menuBar; }
    QWidget* currentPage() const { return m_page; }
    int currentIndex() const;
    // The assistant's floating button (on the dashboard only).
    AiFab* assistantButton() const { return m_assistantButton; }

    void openTutorial();
    void openAssistant();
    // Asks "Keluar?" and, when confirmed, logs out and returns to the login screen.
    void confirmLogout();
    // "Berhasil" with `message` after the shop's data was replaced; "OK" rebuilds the layout.
    void showReloadDialog(const QString& message);
    // Replaces the whole navigation stack by a new main layout whose pages read the database
    // afresh. This layout's controllers are released first, so the new one registers its own.
    void reload();

signals:
    // The welcome dialog's "Sinkronisasi dari Server" and "Restore dari File Backup".
    void initialSyncRequested();
    void initialRestoreRequested();
    // The welcome dialog is on screen.
    void welcomeDialogShown(WelcomeDialog* dialog);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFrame();
    void onUserChanged();
    void showPage(int index);
    void showStore();
    void placeAssistantButton();
    void checkFirstLaunch();
    void syncFromServer();
    void releaseControllers();
    void logout();
    int levelUser() const;

    ServiceRegistry& m_registry;
    Navigator& m_navigator;
    AuthController* m_auth = nullptr;
    SettingController* m_settings = nullptr;
    NavigationController* m_navigation = nullptr;
    MainMenuBar* m_menuBar = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_page = nullptr;
    AiFab* m_assistantButton = nullptr;
    QPointer<QDialog> m_syncProgress;
    QMap<int, PageTable::Factory> m_factories;
    std::vector<std::function<void()>> m_releases;
    bool m_firstFrameSeen = false;
};
