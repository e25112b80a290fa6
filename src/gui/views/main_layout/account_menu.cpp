/*
 * Builds the title bar's account button as a QPushButton that holds its own row of labels, and
 * pops up a one-entry menu under it when clicked. The labels let mouse events pass through, so a
 * press anywhere on the row clicks the button itself. The menu's only action is forwarded as
 * logoutChosen, with no confirmation here. After a name change, setUserName widens the button to
 * fit, because the row's size is not part of the button's size hint.
 */
#include "gui/views/main_layout/account_menu.h"

#include "gui/theme/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

AccountMenu::AccountMenu(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("akunButton"));
    setToolTip(QStringLiteral("Akun"));
    setAccessibleName(QStringLiteral("Akun"));
    setCursor(Qt::PointingHandCursor);
    // The style is scoped by the object name set above, so it does not reach the labels inside. A
    // radius of 18 on the fixed height of 36 makes both ends fully round.
    setStyleSheet(QStringLiteral(
        "QPushButton#akunButton { background: rgba(255, 255, 255, 30); border: none; "
        "border-radius: 18px; padding: 0; } "
        "QPushButton#akunButton:hover { background: rgba(255, 255, 255, 55); }"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 8, 4);
    row->setSpacing(8);
    auto* avatar = new QLabel(this);
    avatar->setFixedSize(28, 28);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("background: white; border-radius: 14px;"));
    avatar->setPixmap(
        Theme::tintedIcon(QStringLiteral(":/icons/person.svg"), Theme::seed(), 20).pixmap(20, 20));
    // Without this, a press on the avatar would be taken by the label and never click the button;
    // the name and the arrow get the same attribute.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(avatar);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("akunNama"));
    m_name->setFont(Theme::font(14, QFont::DemiBold));
    m_name->setStyleSheet(QStringLiteral("color: white;"));
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_name);
    auto* arrow = new QLabel(this);
    arrow->setPixmap(Theme::tintedIcon(QStringLiteral(":/icons/arrow_drop_down.svg"), Qt::white, 20)
                         .pixmap(20, 20));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(arrow);
    // 36 is the 28-pixel avatar plus the 4-pixel top and bottom margins of the row.
    setFixedHeight(36);

    // The menu is a child of the button, so it is destroyed with it.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("akunMenu"));
    m_menu->setStyleSheet(Theme::css(QStringLiteral(
        "QMenu#akunMenu { background: white; border: 1px solid @outlineVariant; border-radius: "
        "10px; "
        "padding: 6px; } QMenu#akunMenu::item { color: #D32F2F; padding: 9px 28px 9px 12px; "
        "border-radius: 6px; font-weight: 600; } QMenu#akunMenu::item:selected { "
        "background: #FDECEC; } QMenu#akunMenu::icon { padding-left: 10px; }")));
    m_keluar = m_menu->addAction(
        Theme::tintedIcon(QStringLiteral(":/icons/logout.svg"), QColor(0xD3, 0x2F, 0x2F), 20),
        QStringLiteral("Keluar"));
    m_keluar->setObjectName(QStringLiteral("keluarAction"));
    // Choosing "Keluar" only emits logoutChosen; confirming and logging out are left to whoever
    // listens.
    connect(m_keluar, &QAction::triggered, this, &AccountMenu::logoutChosen);
    connect(this, &QPushButton::clicked, this, &AccountMenu::openMenu);
}

void AccountMenu::setUserName(const QString& name) {
    m_name->setText(name);
    // The button's own size hint knows nothing of the row inside it.
    setMinimumWidth(layout()->sizeHint().width());
    // This tells the enclosing title bar layout that the minimum width changed, so it lays itself
    // out again.
    updateGeometry();
}

QString AccountMenu::userName() const {
    return m_name->text();
}

void AccountMenu::openMenu() {
    // This sizes the menu before its width is read below, so the alignment uses its laid-out size.
    m_menu->adjustSize();
    // The right edges line up and the menu sits 4 pixels below the button. For example, with a
    // button 150 wide and a menu 120 wide, the menu starts at x = 30 and y = height + 4 in button
    // coordinates.
    const QPoint below = mapToGlobal(QPoint(width() - m_menu->sizeHint().width(), height() + 4));
    m_menu->popup(below);
}
