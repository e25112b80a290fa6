/*
 * Turns the guide texts into topic sections for the tutorial screens and picks the ones a given
 * user level may see. sections() builds its list once and hands out references to it, and
 * visibleSections() copies entries from that list.
 */
#include "gui/views/tutorial/tutorial_content.h"

#include "core/controllers/navigation_controller.h"
#include "core/guide/guide_texts.h"

// The guide's texts, with each topic's accent as a colour.
const QList<TutorialSection>& TutorialContent::sections() {
    // A function-local static filled by an immediately called lambda, so the conversion runs on
    // the first call only, and C++ makes that initialisation thread-safe.
    static const QList<TutorialSection> all = [] {
        QList<TutorialSection> sections;
        for (const guide_texts::Topic& topic : guide_texts::topics()) {
            TutorialSection section{
                topic.icon, topic.title, QColor(topic.color), topic.adminOnly, {}};
            for (const guide_texts::Step& step : topic.steps)
                section.steps.append({step.title, step.body});
            sections.append(section);
        }
        return sections;
    }();
    return all;
}

QList<TutorialSection> TutorialContent::visibleSections(int levelUser) {
    const bool cashier = NavigationController::isCashier(levelUser);
    QList<TutorialSection> visible;
    for (const TutorialSection& section : sections()) {
        if (!(cashier && section.adminOnly))
            visible.append(section);
    }
    return visible;
}
