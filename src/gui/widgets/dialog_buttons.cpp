/*
 * Builds the shared foot row of a dialog and names the tool buttons Qt makes for line-edit
 * actions. addTo parents both buttons to the dialog, puts them after a stretch in a new row
 * appended to the caller's column, and returns both pointers so the dialog can style and connect
 * them.
 */
#include "gui/widgets/dialog_buttons.h"

#include <QAction>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

DialogButtons DialogButtons::addTo(QBoxLayout* column, QWidget* dialog, const QString& confirmText,
                                   const QString& confirmObjectName) {
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addStretch(1);
    DialogButtons buttons;
    buttons.batal = new QPushButton(QStringLiteral("Batal"), dialog);
    buttons.batal->setObjectName(QStringLiteral("batalButton"));
    buttons.confirm = new QPushButton(confirmText, dialog);
    buttons.confirm->setObjectName(confirmObjectName);
    // Batal is added first, so it sits to the left of the confirm button.
    for (QPushButton* button : {buttons.batal, buttons.confirm}) {
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    }
    column->addLayout(row);
    return buttons;
}

void nameActionButton(QLineEdit* edit, QAction* action, const QString& objectName,
                      const QString& accessibleName) {
    action->setToolTip(accessibleName);
    // Buttons are matched by their default action. If the action is not on this edit, no button
    // matches and only the tooltip is set.
    for (auto* button : edit->findChildren<QToolButton*>()) {
        if (button->defaultAction() == action) {
            button->setObjectName(objectName);
            button->setAccessibleName(accessibleName);
        }
    }
}
