#pragma once

#include "core/sync/sync_status.h"
#include "gui/widgets/glyph_icon.h"

#include <QColor>

// How a sync status looks on a light surface (the detail dialog, the settings card): blue while
// a run goes on, red after a failure, green when everything reached the server, orange while
// transactions wait.
namespace sync_look {

QColor color(SyncStatus status);
GlyphIcon::Glyph glyph(SyncStatus status);

} // namespace sync_look
