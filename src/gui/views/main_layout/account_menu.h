#pragma once

#include <QPushButton>

class QAction;
class QLabel;
class QMenu;

// The account button of the title bar (tooltip "Akun"): a small person avatar, the user's
// name and a drop-down arrow. Its menu has one entry, "Keluar", in red.
class AccountMenu final : public QPushButton {
    Q_OBJECT
public:
    explicit AccountMenu(QWidget* parent = nullptr);

    void setUserName(const QString& name);
    QString userName() const;

    QMenu* menu() const { return m_menu; }
    QAction* keluarAction() const { return m_keluar; }
    // Opens the menu under the button without waiting for it.
    void openMenu();

signals:
    void logoutChosen();

private:
    QLabel* m_name = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_keluar = nullptr;
};
