#pragma once

#include "core/controllers/navigation_controller.h"
#include "gui/views/main_layout/lainnya_menu.h"

#include <QPointer>
#include <QWidget>

class AccountMenu;

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

// The blue title bar of the main layout, left to right: the store's logo and name, the menu of
// the user's level (scrolling sideways when the window is narrow), "Lainnya" (full menu), the
// sync status indicator, help, settings (full menu) and the account button.
class MainMenuBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    static constexpr int kLogoSize = 28;

    explicit MainMenuBar(QWidget* parent = nullptr);

    // Rebuilds the menu for a user of this level and highlights `currentIndex`.
    void setMenu(int levelUser, int currentIndex);
    void setCurrentIndex(int currentIndex);
    // The store's name and the logo at `logoPath` (a store icon when it is empty or cannot be
    // loaded).
    void setStore(const QString& name, const QString& logoPath);
    void setUserName(const QString& name);
    // Puts the sync status indicator in its place, between the menu and the help button.
    void setSyncIndicator(QWidget* indicator);

    bool isCashierMenu() const { return m_cashier; }
    QToolButton* entryButton(const QString& label) const;
    QToolButton* lainnyaButton() const { return m_lainnya; }
    QToolButton* helpButton() const { return m_help; }
    QToolButton* settingsButton() const { return m_settings; }
    AccountMenu* accountMenu() const { return m_account; }
    // The "Lainnya" drop-down while it is open.
    LainnyaMenu* lainnyaMenu() const { return m_lainnyaMenu.data(); }
    // True when the store icon stands in for the logo.
    bool showsFallbackLogo() const { return m_fallbackLogo; }

signals:
    void pageChosen(int index);
    void assistantRequested();
    void helpRequested();
    void logoutRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openLainnya();
    void clearEntries();

    QLabel* m_logo = nullptr;
    QLabel* m_storeName = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_entries = nullptr;
    QHBoxLayout* m_entriesLayout = nullptr;
    QHBoxLayout* m_syncSlot = nullptr;
    QList<QPair<int, QToolButton*>> m_entryButtons;
    QToolButton* m_lainnya = nullptr;
    QToolButton* m_help = nullptr;
    QToolButton* m_settings = nullptr;
    AccountMenu* m_account = nullptr;
    QPointer<LainnyaMenu> m_lainnyaMenu;
    int m_currentIndex = 0;
    bool m_cashier = false;
    bool m_fallbackLogo = true;
};
