#pragma once

#include <QLineEdit>

class QAction;

// The search field of the list pages and the till: the hint as placeholder and accessible name,
// a magnifier at the left and a clear button at the right ("clearSearchButton", "Hapus
// pencarian") that empties the field. The clear button starts hidden; the page shows it while
// there is a search.
class SearchField final : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchField(const QString& hint, QWidget* parent = nullptr);

    // The clear action ("clearSearchAction"); pages connect to it for what more a clear does.
    QAction* clearAction() const { return m_clear; }

private:
    QAction* m_clear = nullptr;
};
