/*
 * Maps each sync status to a colour and a glyph. Syncing, Failed and Synced each have their own.
 * Pending, like any value outside the switch, falls through to the theme's orange and the
 * cloud-upload glyph.
 */
#include "gui/widgets/sync_status_look.h"

#include "gui/theme/theme.h"

namespace sync_look {

QColor color(SyncStatus status) {
    switch (status) {
    case SyncStatus::Syncing:
        return QColor(0x19, 0x76, 0xD2);
    case SyncStatus::Failed:
        return Theme::statusRed();
    case SyncStatus::Synced:
        return Theme::statusGreen();
    case SyncStatus::Pending:
        break;
    }
    return Theme::statusOrange();
}

GlyphIcon::Glyph glyph(SyncStatus status) {
    switch (status) {
    case SyncStatus::Syncing:
        return GlyphIcon::Glyph::Sync;
    case SyncStatus::Failed:
        return GlyphIcon::Glyph::Warning;
    case SyncStatus::Synced:
        return GlyphIcon::Glyph::CloudDone;
    case SyncStatus::Pending:
        break;
    }
    return GlyphIcon::Glyph::CloudUpload;
}

} // namespace sync_look
