#pragma once

#include <QString>

class QBoxLayout;
class QLineEdit;
class QAction;
class QPushButton;
class QWidget;

// The right-aligned "Batal" + confirm pair at the foot of the program's dialogs. Neither is an
// auto-default button, so Enter in a field does what the dialog decides. The confirm button is
// left unstyled; the dialog makes it primary or danger.
struct DialogButtons {
    QPushButton* batal = nullptr;
    QPushButton* confirm = nullptr;

    static DialogButtons addTo(QBoxLayout* column, QWidget* dialog, const QString& confirmText,
                               const QString& confirmObjectName);
};

// Names the button Qt makes for a line-edit action, so tests and screen readers find it.
void nameActionButton(QLineEdit* edit, QAction* action, const QString& objectName,
                      const QString& accessibleName);
