/*
 * Makes the Card paint its style-sheet background and removes QFrame's own frame.
 */
#include "gui/widgets/card.h"

Card::Card(QWidget* parent) : QFrame(parent) {
    setAttribute(Qt::WA_StyledBackground, true);
    setFrameShape(QFrame::NoFrame);
}
