#pragma once

#include <QList>
#include <QString>

// The user guide's fixed texts, in plain Qt Core so that the guide screen and the cloud
// service's assistant (which answers how-to questions from them) share one copy.
namespace guide_texts {

struct Step {
    QString title;
    QString body;
};

// `icon` names an SVG of the program's icon set; `color` is the topic's accent as "#RRGGBB".
struct Topic {
    QString icon;
    QString title;
    QString color;
    bool adminOnly = false;
    QList<Step> steps;
};

// Every topic, in order.
const QList<Topic>& topics();

} // namespace guide_texts
