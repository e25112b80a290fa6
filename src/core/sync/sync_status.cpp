/*
 * Derives one status from the auto-sync service's getters, and wires a callback to the four
 * signals that can change that status.
 */
#include "core/sync/sync_status.h"

#include "core/services/auto_sync_service.h"

SyncStatus syncStatusOf(const AutoSyncService& autoSync) {
    // The checks run in priority order: a running sync outranks an error, and an error outranks
    // the count, so a failed run with rows waiting shows Failed.
    if (autoSync.isSyncing())
        return SyncStatus::Syncing;
    if (!autoSync.lastError().isEmpty())
        return SyncStatus::Failed;
    if (autoSync.pendingCount() < 1)
        return SyncStatus::Synced;
    return SyncStatus::Pending;
}

void watchSyncStatus(AutoSyncService& autoSync, QObject* context,
                     const std::function<void()>& changed) {
    for (auto signal : {&AutoSyncService::isSyncingChanged, &AutoSyncService::pendingCountChanged,
                        &AutoSyncService::lastErrorChanged, &AutoSyncService::lastSyncTimeChanged})
        QObject::connect(&autoSync, signal, context, changed);
}
