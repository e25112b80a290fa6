/*
 * Builds and drives the main layout's title bar. The constructor lays out the logo, the store
 * name, a sideways-scrolling strip of menu buttons, a slot for the sync indicator, and the help,
 * settings and account buttons, then shows the fallback store icon. setMenu rebuilds the strip for
 * a user's level and ends in setCurrentIndex, which marks the current entry through the "current"
 * property that the style sheet reads. Clicks become pageChosen, assistantRequested, helpRequested
 * or logoutRequested. The "Lainnya" button opens a LainnyaMenu whose choices also arrive as
 * pageChosen, and eventFilter turns the wheel over the strip sideways.
 */
#include "gui/views/main_layout/menu_bar.h"

#include "gui/theme/theme.h"
#include "gui/views/main_layout/account_menu.h"
#include "gui/views/main_layout/lainnya_menu.h"
#include "gui/widgets/scroll_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

namespace {

const QColor kAmber(0xFF, 0xC1, 0x07);

// Every icon of the bar is drawn in white through Theme::namedIcon, at 22 pixels when no size is
// given.
QIcon whiteIcon(const QString& name, int size = 22) {
    return Theme::namedIcon(name, Qt::white, size);
}

// A round icon button of the right-hand group. Its "role" property matches the barIcon rule of the
// bar's style sheet, which gives it the 20px radius and even padding. The tooltip doubles as the
// accessible name.
QToolButton* iconButton(const QString& icon, const QString& tooltip, const QString& objectName,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setProperty("role", QStringLiteral("barIcon"));
    button->setIcon(whiteIcon(icon, 24));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The logo at `path` cut to a square with slightly rounded corners, or a null pixmap when the
// file is not a loadable image.
QPixmap roundedLogo(const QString& path, int size, qreal dpr) {
    QImageReader reader(path);
    // Honours the file's orientation tag, so a rotated photo shows upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // Works in device pixels so the logo stays sharp on high-density screens; setDevicePixelRatio
    // at the end turns the result back into `size` logical pixels.
    const int pixels = qRound(size * dpr);
    // Scaling by expanding makes the shorter side fill the square, and the centred drawing below
    // crops the longer side equally. For a 200x100 image at size 28 and ratio 2, pixels is 56, the
    // image becomes 112x56 and is drawn at x -28, losing 28 device pixels on each side.
    const QImage scaled =
        image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // The corner radius is 6 logical pixels, scaled by the ratio like the rest.
    clip.addRoundedRect(QRectF(0, 0, pixels, pixels), 6 * dpr, 6 * dpr);
    painter.setClipPath(clip);
    painter.drawImage(QPoint((pixels - scaled.width()) / 2, (pixels - scaled.height()) / 2),
                      scaled);
    painter.end();
    result.setDevicePixelRatio(dpr);
    return result;
}

} // namespace

MainMenuBar::MainMenuBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mainMenuBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Menu buttons read the "current" property set in setCurrentIndex. The menu-indicator rule
    // hides the arrow Qt draws on tool buttons that carry a menu.
    setStyleSheet(QStringLiteral(R"(
MainMenuBar QToolButton { background: transparent; border: none; border-radius: 8px;
    color: rgba(255, 255, 255, 225); font-size: 14px; font-weight: 500; padding: 7px 8px; }
MainMenuBar QToolButton:hover { background: rgba(255, 255, 255, 30); }
MainMenuBar QToolButton:pressed { background: rgba(255, 255, 255, 50); }
MainMenuBar QToolButton[current="true"] { background: rgba(255, 255, 255, 52); color: white;
    font-weight: 700; }
MainMenuBar QToolButton[role="barIcon"] { border-radius: 20px; padding: 7px; }
MainMenuBar QToolButton::menu-indicator { image: none; width: 0; }
)"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 12, 0);
    row->setSpacing(4);

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("storeLogo"));
    // The label is a fixed kLogoSize square, the same size setStore renders the pixmap at.
    m_logo->setFixedSize(kLogoSize, kLogoSize);
    m_logo->setAlignment(Qt::AlignCenter);
    row->addWidget(m_logo);
    row->addSpacing(4);
    m_storeName = new QLabel(this);
    m_storeName->setObjectName(QStringLiteral("storeName"));
    m_storeName->setFont(Theme::font(16, QFont::Bold));
    m_storeName->setStyleSheet(QStringLiteral("color: white;"));
    // The name is capped at 200 pixels, so a long name is cut off rather than widening the bar;
    // setStore puts the full name in the tooltip.
    m_storeName->setMaximumWidth(200);
    row->addWidget(m_storeName);
    row->addSpacing(12);

    m_scroll = new ScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("menuScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The strip resizes its content and scrolls only horizontally, at a fixed height of kHeight -
    // 8, that is 52 pixels.
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea#menuScroll, QScrollArea#menuScroll > QWidget > QWidget { background: "
        "transparent; } QScrollArea#menuScroll QScrollBar:horizontal { height: 4px; margin: 0; }"
        "QScrollArea#menuScroll QScrollBar::handle:horizontal { background: rgba(255,255,255,140); "
        "border-radius: 2px; }"));
    m_entries = new QWidget(m_scroll);
    m_entries->setObjectName(QStringLiteral("menuEntries"));
    m_entriesLayout = new QHBoxLayout(m_entries);
    m_entriesLayout->setContentsMargins(0, 0, 0, 0);
    m_entriesLayout->setSpacing(2);
    m_scroll->setWidget(m_entries);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scroll->setFixedHeight(kHeight - 8);
    // In a scroll area the wheel events arrive at the viewport, so the filter goes there for
    // eventFilter to catch them.
    m_scroll->viewport()->installEventFilter(this);
    // Stretch factor 1 gives the strip all spare width, which keeps the right-hand buttons at the
    // edge.
    row->addWidget(m_scroll, 1);

    // An empty layout kept between the strip and help, for setSyncIndicator to fill later.
    m_syncSlot = new QHBoxLayout();
    m_syncSlot->setContentsMargins(0, 0, 0, 0);
    row->addLayout(m_syncSlot);

    m_help = iconButton(QStringLiteral("help_outline"), QStringLiteral("Panduan Penggunaan"),
                        QStringLiteral("panduanButton"), this);
    row->addWidget(m_help);
    connect(m_help, &QToolButton::clicked, this, &MainMenuBar::helpRequested);

    m_settings = iconButton(QStringLiteral("settings"), QStringLiteral("Pengaturan"),
                            QStringLiteral("pengaturanButton"), this);
    row->addWidget(m_settings);
    // Settings has no signal of its own; it is the same page choice a menu entry would make.
    connect(m_settings, &QToolButton::clicked, this,
            [this] { emit pageChosen(NavigationController::Pengaturan); });

    row->addSpacing(6);
    m_account = new AccountMenu(this);
    row->addWidget(m_account);
    connect(m_account, &AccountMenu::logoutChosen, this, &MainMenuBar::logoutRequested);

    // Starts with a default name and no logo path, so the fallback store icon shows until the real
    // store is set.
    setStore(QStringLiteral("Tarvo POS"), QString());
}

bool MainMenuBar::eventFilter(QObject* watched, QEvent* event) {
    // The menu only scrolls sideways, so the ordinary wheel moves it sideways.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // Whichever axis moved most wins, so both a plain wheel and a sideways swipe scroll the
        // strip.
        const int steps = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        // Half the wheel's angle becomes pixels: one ordinary notch of 120 moves 60 pixels, and
        // turning up (positive) moves toward the start.
        bar->setValue(bar->value() - steps / 2);
        // Returning true keeps the scroll area from also handling the same event.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainMenuBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::seed());
    // Pages bring their own bar in the same blue; a darker edge keeps the two apart.
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0, 0, 0, 40));
}

void MainMenuBar::clearEntries() {
    // Takes items off the front until the layout is empty. This includes the closing stretch,
    // which has no widget and is freed with its item. Buttons, the old "Lainnya" among them, go
    // through deleteLater, so one whose click led here is not destroyed while its signal is still
    // being delivered.
    while (QLayoutItem* item = m_entriesLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_entryButtons.clear();
    m_lainnya = nullptr;
}

void MainMenuBar::setMenu(int levelUser, int currentIndex) {
    clearEntries();
    // This decides below whether "Lainnya" exists and whether settings is shown.
    m_cashier = NavigationController::isCashier(levelUser);

    for (const NavigationController::Entry& entry : NavigationController::menuEntries(levelUser)) {
        auto* button = new QToolButton(m_entries);
        // The assistant entry sits in the same strip but gets a fixed object name and emits
        // assistantRequested instead of a page choice.
        const bool assistant = entry.index == NavigationController::kAssistant;
        button->setObjectName(assistant ? QStringLiteral("menuVelboAi")
                                        : QStringLiteral("menuEntry_%1").arg(entry.index));
        button->setText(entry.label);
        button->setAccessibleName(entry.label);
        button->setIcon(whiteIcon(entry.icon, 18));
        button->setIconSize(QSize(18, 18));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCursor(Qt::PointingHandCursor);
        m_entriesLayout->addWidget(button);
        m_entryButtons.append({entry.index, button});
        const int index = entry.index;
        connect(button, &QToolButton::clicked, this, [this, index] {
            if (index == NavigationController::kAssistant)
                emit assistantRequested();
            else
                emit pageChosen(index);
        });
    }

    // Only non-cashier users get "Lainnya". For cashiers m_lainnya stays null, which openLainnya,
    // setCurrentIndex and entryButton all check.
    if (!m_cashier) {
        m_lainnya = new QToolButton(m_entries);
        m_lainnya->setObjectName(QStringLiteral("lainnyaButton"));
        m_lainnya->setText(QStringLiteral("Lainnya"));
        m_lainnya->setAccessibleName(QStringLiteral("Lainnya"));
        m_lainnya->setIcon(whiteIcon(QStringLiteral("apps"), 18));
        m_lainnya->setIconSize(QSize(18, 18));
        m_lainnya->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_lainnya->setCursor(Qt::PointingHandCursor);
        m_entriesLayout->addWidget(m_lainnya);
        // The drop-down arrow is a label inside the button, pushed to its right edge by the
        // stretch in the button's own layout. It lets clicks through so they reach the button.
        auto* arrow = new QLabel(m_lainnya);
        arrow->setPixmap(whiteIcon(QStringLiteral("arrow_drop_down"), 20).pixmap(20, 20));
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Room for the arrow after the label.
        m_lainnya->setStyleSheet(QStringLiteral("QToolButton { padding-right: 26px; }"));
        auto* arrowRow = new QHBoxLayout(m_lainnya);
        arrowRow->setContentsMargins(0, 0, 4, 0);
        arrowRow->addStretch(1);
        arrowRow->addWidget(arrow, 0, Qt::AlignVCenter);
        connect(m_lainnya, &QToolButton::clicked, this, &MainMenuBar::openLainnya);
    }
    // The closing stretch keeps the entries packed at the start of the strip when the strip is
    // wider than they are.
    m_entriesLayout->addStretch(1);
    m_settings->setVisible(!m_cashier);
    // Highlighting runs once the buttons exist, and it also stores the index that openLainnya
    // hands to the drop-down.
    setCurrentIndex(currentIndex);
}

void MainMenuBar::setCurrentIndex(int currentIndex) {
    m_currentIndex = currentIndex;
    for (const auto& [index, button] : m_entryButtons) {
        button->setProperty("current", index == currentIndex);
        // Changing a dynamic property does not restyle a widget by itself, so each button is
        // re-polished for the [current="true"] rule to take effect.
        Theme::repolish(button);
    }
    if (m_lainnya) {
        // "Lainnya" is highlighted whenever the current page is one that
        // NavigationController::isLainnyaIndex accepts.
        m_lainnya->setProperty("current", NavigationController::isLainnyaIndex(currentIndex));
        Theme::repolish(m_lainnya);
    }
    // Settings shows its state by icon colour rather than background: kAmber on the settings page,
    // white elsewhere.
    const bool onSettings = currentIndex == NavigationController::Pengaturan;
    m_settings->setProperty("amber", onSettings);
    m_settings->setIcon(Theme::tintedIcon(QStringLiteral(":/icons/settings.svg"),
                                          onSettings ? kAmber : QColor(Qt::white), 24));
}

void MainMenuBar::openLainnya() {
    if (!m_lainnya)
        return;
    // A drop-down left from an earlier open is discarded before a new one is built with the
    // current index.
    if (m_lainnyaMenu)
        m_lainnyaMenu->deleteLater();
    m_lainnyaMenu = new LainnyaMenu(m_currentIndex, m_lainnya);
    // Auto-deletion on close is turned off, so the QPointer keeps the closed menu until the next
    // open replaces it; lainnyaMenu() returns it while it exists.
    m_lainnyaMenu->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(m_lainnyaMenu, &LainnyaMenu::chosen, this, &MainMenuBar::pageChosen);
    // The drop-down opens 4 pixels below the button's bottom-left corner, given in screen
    // coordinates.
    m_lainnyaMenu->popup(m_lainnya->mapToGlobal(QPoint(0, m_lainnya->height() + 4)));
}

// Looks buttons up by their visible text: the first entry whose label matches, then "Lainnya",
// otherwise null.
QToolButton* MainMenuBar::entryButton(const QString& label) const {
    for (const auto& entry : m_entryButtons) {
        if (entry.second->text() == label)
            return entry.second;
    }
    if (m_lainnya && label == m_lainnya->text())
        return m_lainnya;
    return nullptr;
}

void MainMenuBar::setStore(const QString& name, const QString& logoPath) {
    m_storeName->setText(name);
    m_storeName->setToolTip(Theme::plainToolTip(name));
    QPixmap logo;
    // An empty path skips loading. A failed load gives a null pixmap just as an empty path does,
    // both end in the store icon, and m_fallbackLogo records that.
    if (!logoPath.isEmpty())
        logo = roundedLogo(logoPath, kLogoSize, devicePixelRatioF());
    m_fallbackLogo = logo.isNull();
    if (m_fallbackLogo)
        logo = whiteIcon(QStringLiteral("storefront"), kLogoSize).pixmap(kLogoSize, kLogoSize);
    m_logo->setPixmap(logo);
    m_logo->setAccessibleName(name);
}

void MainMenuBar::setUserName(const QString& name) {
    m_account->setUserName(name);
}

void MainMenuBar::setSyncIndicator(QWidget* indicator) {
    // Removes whatever the slot held, deleting earlier indicators later, then adds the new one. A
    // null indicator just leaves the slot empty. Adding it reparents it to the bar.
    while (QLayoutItem* item = m_syncSlot->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (indicator)
        m_syncSlot->addWidget(indicator);
}
