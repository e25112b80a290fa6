#pragma once

#include "gui/widgets/list_item_card.h"
#include "test_output.h"

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QTest>
#include <QWidget>

// Lets a GUI test reach the controls of the screen it drives by objectName: find<QLineEdit>(
// "searchField"). The test names that screen (or window) in findRoot().
class FindsWidgets {
public:
    virtual ~FindsWidgets() = default;

    template <class T> T* find(const QString& name) const {
        const QObject* root = findRoot();
        return root ? root->findChild<T*>(name) : nullptr;
    }

protected:
    virtual QObject* findRoot() const = 0;
};

// The modal dialog with this name, once it is the active one; null after five seconds.
inline QDialog* waitForDialog(const QString& objectName) {
    QDialog* found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            found = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return found && found->objectName() == objectName;
        },
        5000);
    return shown ? found : nullptr;
}

// Saves a picture of `widget` into outputDir() once pending layout changes have been applied.
inline bool grabTo(QWidget* widget, const QString& fileName) {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return widget->grab().save(outputDir() + QLatin1Char('/') + fileName);
}

// Replaces the field's text by typing, as a user would.
inline void typeInto(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keySequence(field, QKeySequence::SelectAll);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// The card of a card list whose title is `title` (built, so in view), or null.
inline ListItemCard* cardTitled(const QWidget* root, const QString& title) {
    for (auto* card : root->findChildren<ListItemCard*>()) {
        if (card->title() == title)
            return card;
    }
    return nullptr;
}
