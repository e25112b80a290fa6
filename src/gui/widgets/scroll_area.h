#pragma once

#include <QScrollArea>

// The scroll area every page uses. Qt 6.4's own accessible interface for scroll areas reads its
// child list without a bounds check, so a screen reader that counted the children just before a
// scroll bar vanished crashes the program. This class has its own class name, so the interface
// that accessibility clients get for it (and for classes derived from it) is ours, installed on
// first use, which checks the index.
class ScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollArea(QWidget* parent = nullptr);
};
