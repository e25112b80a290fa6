#pragma once

#include <QObject>

#include <functional>

class AutoSyncService;

// What the automatic sync's state amounts to, by the first rule that applies: a run is going on,
// the last run failed, nothing is waiting for the server, or transactions are waiting. The top
// bar's indicator, its detail dialog and the settings card all show it, each in its own words.
enum class SyncStatus { Syncing, Failed, Synced, Pending };

SyncStatus syncStatusOf(const AutoSyncService& autoSync);

// Calls `changed` whenever isSyncing, pendingCount, lastError or lastSyncTime of `autoSync`
// changes, for as long as `context` lives.
void watchSyncStatus(AutoSyncService& autoSync, QObject* context,
                     const std::function<void()>& changed);
