#pragma once

#include "core/services/auto_sync_service.h"
#include "sync_fixture.h"

#include <chrono>

// The sync tests' stub server answering as for a shop with nothing new on the server, and an
// automatic sync that runs only when a test asks for a run.
struct SyncGuiFixture : SyncFixture {
    SyncGuiFixture() {
        reply("push", R"({"status":"success"})");
        reply("pull", R"({"status":"success","data":{}})");
        reply("setting", R"({"status":"error"})");
        reply("pull-transaksi", R"({"status":"success","data":{}})");
    }

    AutoSyncService& useAutoSync() {
        using namespace std::chrono_literals;
        AutoSyncService::Delays delays;
        delays.periodic = 1h;
        delays.afterStart = 1h;
        autoSync = &env.registry().put(std::make_unique<AutoSyncService>(env.registry(), delays));
        return *autoSync;
    }

    // Sales without lines that the server has not seen, counted at once.
    void addSales(int count) {
        for (int i = 0; i < count; ++i)
            addSale(nextId++, 0, QStringLiteral("2024-03-04T10:00:00.000000"), 0);
        autoSync->refreshPendingCount();
    }

    // A run as "Sync Sekarang" starts it, to its end.
    void runByHand() {
        const auto outcome = run(autoSync->syncManual());
        QVERIFY(!outcome->error);
    }

    AutoSyncService* autoSync = nullptr;
    qint64 nextId = 1;
};
