#pragma once

#include "gui/views/tutorial/tutorial_content.h"

#include <QWidget>

class QAbstractButton;
class QToolButton;
class QVBoxLayout;

// The list of guide topics: a header with a book icon and "Menu", then one entry per topic
// with its icon and title. The selected entry is tinted in the topic's colour, with a bar at
// its left edge, a bold title and a chevron.
class TutorialMenu final : public QWidget {
    Q_OBJECT
public:
    // `entryPrefix` names the entries (<prefix>_<position>) so the column and the drawer can
    // be told apart. With `closable` the header gets a close button (the drawer's).
    TutorialMenu(const QList<TutorialSection>& sections, const QString& entryPrefix, bool closable,
                 QWidget* parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    QAbstractButton* entry(int index) const;
    QToolButton* closeButton() const { return m_close; }

signals:
    void selected(int index);
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QAbstractButton*> m_entries;
    QToolButton* m_close = nullptr;
    int m_selected = 0;
};
