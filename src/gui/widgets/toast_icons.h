#pragma once

#include "core/platform/notifier.h"

#include <QPixmap>

// The white glyph of each toast kind: a check mark in a circle, an error sign, an information
// sign and a rounded warning triangle. The marks inside are cut out, so the toast's colour shows
// through them.
QPixmap toastIcon(Notifier::Kind kind, int size, qreal devicePixelRatio);
