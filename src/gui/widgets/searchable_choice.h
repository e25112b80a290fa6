#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;

// A text field that picks one entry from a list by typing part of its name. Tapping the field
// opens the list under it (at most 160 high), floating over what lies below so the form around
// it keeps its size; typing replaces the shown name with the search and narrows the list to the
// names that contain it, ignoring case; tapping an entry chooses it. While something is typed, a
// clear button puts the chosen entry's name back, as leaving the field does. Id 0 means nothing
// is chosen.
class SearchableChoice final : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        qint64 id = 0;
        QString name;
    };

    static constexpr int kMaxListHeight = 160;

    explicit SearchableChoice(QWidget* parent = nullptr);
    ~SearchableChoice() override;

    void setChoices(const QList<Choice>& choices);
    // What the list says when no name matches, and the red line shown while nothing is chosen.
    void setNotFoundText(const QString& text);
    void setNoChoiceText(const QString& text);

    qint64 chosenId() const { return m_chosenId; }
    // Chooses an id and shows its name (empty when no entry has that id); the typed search ends.
    void setChosenId(qint64 id);
    // The typed text, lower-cased.
    QString searchText() const { return m_searchText; }
    bool isListOpen() const { return m_open; }
    // Whether the list box is on screen: open, or something typed.
    bool isListShown() const;
    // The names listed now, in order (empty when none matches).
    QStringList shownNames() const;

    QLineEdit* lineEdit() const { return m_edit; }
    QListWidget* listWidget() const { return m_list; }
    QAction* clearAction() const { return m_clear; }

signals:
    void chosenIdChanged(qint64 id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString nameOf(qint64 id) const;
    void choose(qint64 id);
    void clearSearch();
    void refresh();
    void placePopup();
    bool startSearchOnKey(const QKeyEvent* event);

    QList<Choice> m_choices;
    qint64 m_chosenId = 0;
    QString m_searchText;
    bool m_open = false;

    QLineEdit* m_edit = nullptr;
    QAction* m_clear = nullptr;
    // Lives on the window while shown, so the list covers the fields below instead of moving them.
    QPointer<QFrame> m_popup;
    QListWidget* m_list = nullptr;
    QLabel* m_notFound = nullptr;
    QLabel* m_noChoice = nullptr;
};
