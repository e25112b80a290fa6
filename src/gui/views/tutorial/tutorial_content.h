#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One numbered step of a guide topic.
struct TutorialStep {
    QString title;
    QString body;
};

// One topic of the user guide. `icon` names an SVG of the program's icon set; `color` is the
// topic's accent (its icon, menu highlight, step numbers and step titles).
struct TutorialSection {
    QString icon;
    QString title;
    QColor color;
    bool adminOnly = false;
    QList<TutorialStep> steps;
};

class TutorialContent final {
public:
    TutorialContent() = delete;

    // Every topic, in order.
    static const QList<TutorialSection>& sections();
    // The topics a user of this level sees: a cashier (level 2) does not see the topics meant
    // for administrators.
    static QList<TutorialSection> visibleSections(int levelUser);
};
