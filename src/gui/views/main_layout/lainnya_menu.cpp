/*
 * Fills a QMenu with one custom button for each entry NavigationController::lainnyaEntries()
 * returns, each wrapped in a QWidgetAction. Each button holds a row of icon, label and, for the
 * page on view, a check mark. Its labels ignore the mouse so the button gets the click. A click
 * closes the menu, then emits chosen with that entry's index. entryButton finds a button again by
 * the object name built from the same index.
 */
#include "gui/views/main_layout/lainnya_menu.h"

#include "core/controllers/navigation_controller.h"
#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidgetAction>

LainnyaMenu::LainnyaMenu(int currentIndex, QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("lainnyaMenu"));
    setStyleSheet(Theme::css(QStringLiteral("QMenu#lainnyaMenu { background: white; border: 1px "
                                            "solid @outlineVariant; border-radius: 10px; "
                                            "padding: 6px; }")));

    for (const NavigationController::Entry& entry : NavigationController::lainnyaEntries()) {
        // An index that matches no entry leaves every entry unmarked.
        const bool current = entry.index == currentIndex;
        const QColor color(entry.color);

        auto* button = new QPushButton(this);
        // For example, index 7 gives "lainnyaEntry_7"; entryButton looks buttons up by this same
        // pattern.
        button->setObjectName(QStringLiteral("lainnyaEntry_%1").arg(entry.index));
        button->setAccessibleName(entry.label);
        button->setCursor(Qt::PointingHandCursor);
        // The shared minimum keeps the entries at least one width.
        button->setMinimumWidth(230);
        button->setStyleSheet(Theme::css(QStringLiteral(
            "QPushButton { background: transparent; border: none; border-radius: 8px; "
            "padding: 0; text-align: left; } QPushButton:hover { background: @seedTint; }")));
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(12, 9, 12, 9);
        row->setSpacing(12);
        auto* symbol = new QLabel(button);
        symbol->setPixmap(Theme::namedIcon(entry.icon, color, 22).pixmap(22, 22));
        symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(symbol);
        auto* label = new QLabel(entry.label, button);
        label->setObjectName(QStringLiteral("lainnyaEntryLabel"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setFont(Theme::font(14, current ? QFont::Bold : QFont::Normal));
        // The current entry's label takes the entry colour as a name string from color.name(),
        // while the others use the theme's @onSurface token.
        label->setStyleSheet(Theme::css(current ? QStringLiteral("color: %1;").arg(color.name())
                                                : QStringLiteral("color: @onSurface;")));
        row->addWidget(label, 1);
        if (current) {
            auto* check = new QLabel(button);
            check->setObjectName(QStringLiteral("lainnyaCheck"));
            check->setPixmap(
                Theme::tintedIcon(QStringLiteral(":/icons/check.svg"), color, 20).pixmap(20, 20));
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(check);
        }
        // The button's size hint knows nothing of the row inside it, so its minimum height is
        // taken from the row to keep the menu from squeezing it.
        button->setMinimumHeight(row->sizeHint().height());

        auto* action = new QWidgetAction(this);
        action->setDefaultWidget(button);
        // The action carries the label text even though its widget draws the entry.
        action->setText(entry.label);
        addAction(action);
        // The index is copied for the lambda, because `entry` is only a reference valid during
        // this loop pass.
        const int index = entry.index;
        connect(button, &QPushButton::clicked, this, [this, index] {
            // The menu closes before chosen is emitted, so it is already gone when the page change
            // runs.
            close();
            emit chosen(index);
        });
    }
}

QPushButton* LainnyaMenu::entryButton(int index) const {
    // This returns null when no entry has that index.
    return findChild<QPushButton*>(QStringLiteral("lainnyaEntry_%1").arg(index));
}
