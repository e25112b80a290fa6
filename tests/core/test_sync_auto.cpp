/*
 * Tests when the automatic sync service starts a run and what it records afterwards. It covers a
 * run after the start delay, after reconnecting, after the last of a burst of transactions, and on
 * the periodic tick only while online. It also covers a request dropped during a run, a failure
 * whose text only a manual run shows, the request timeout, and which network kinds count as
 * online. AutoFixture extends SyncFixture with a connectivity the test switches by hand, canned
 * replies for the four sync endpoints, the service, and spies on its start and finish signals. The
 * tests wait on real timers, so each one sets the delays so that only the trigger under test can
 * fire.
 */
#include "sync_fixture.h"

#include "core/controllers/penjualan_controller.h"
#include "core/kasir/transaction_listener.h"
#include "core/platform/connectivity.h"
#include "core/platform/network_connectivity.h"
#include "core/services/auto_sync_service.h"
#include "memory_platform.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// Short stand-ins for 5 minutes, 2 s, 1 s and 3 s.
AutoSyncService::Delays shortDelays() {
    // No test here waits anywhere near an hour, so the periodic tick never fires unless a test
    // shortens it, and the runs seen come from the start, reconnect or transaction triggers.
    AutoSyncService::Delays delays;
    delays.periodic = 1h;
    delays.afterStart = 100ms;
    delays.afterReconnect = 50ms;
    delays.afterTransaction = 600ms;
    return delays;
}

struct AutoFixture : SyncFixture {
    explicit AutoFixture(bool online = true, AutoSyncService::Delays delays = shortDelays()) {
        // The connectivity is put in the registry before the service, which is built from the same
        // registry below.
        auto& watcher = env.registry().put<Connectivity>(std::make_unique<ManualConnectivity>());
        // The cast holds because the object just put is a ManualConnectivity; the typed pointer is
        // what lets tests call setOnline.
        connectivity = &static_cast<ManualConnectivity&>(watcher);
        connectivity->setOnline(online);
        reply("push", R"({"status":"success"})");
        reply("pull", R"({"status":"success","data":{}})");
        // The setting pull is refused, yet the first test expects an empty lastError, so a refused
        // setting pull does not fail an automatic run.
        reply("setting", R"({"status":"error"})");
        reply("pull-transaksi", R"({"status":"success","data":{}})");
        autoSync = &env.registry().put(std::make_unique<AutoSyncService>(env.registry(), delays));
        // No run can start before the spies attach: runs wait on timers, which need the event
        // loop, and the first test sees zero runs right after construction.
        started = std::make_unique<QSignalSpy>(autoSync, &AutoSyncService::syncStarted);
        finished = std::make_unique<QSignalSpy>(autoSync, &AutoSyncService::syncFinished);
    }
    // Counts syncStarted, so a request dropped during a run adds nothing.
    int runs() const { return int(started->size()); }

    ManualConnectivity* connectivity = nullptr;
    AutoSyncService* autoSync = nullptr;
    std::unique_ptr<QSignalSpy> started;
    std::unique_ptr<QSignalSpy> finished;
};

} // namespace

class TestSyncAuto final : public QObject {
    Q_OBJECT
private slots:
    void startOnlineRunsOnceAfterTheStartDelay() {
        AutoFixture f;
        QCOMPARE(f.runs(), 0);
        QTRY_COMPARE(f.finished->size(), 1);
        // The extra wait shows that no second run follows, since the periodic delay is an hour.
        QTest::qWait(300);
        QCOMPARE(f.runs(), 1);
        QVERIFY(f.autoSync->lastSyncTime().isValid());
        QVERIFY(f.autoSync->lastError().isEmpty());
        QVERIFY(f.env.notifier().isEmpty());
        QCOMPARE(f.stub.count(SyncFixture::path("pull-transaksi")), 1);
    }

    void offlineStartDoesNotSyncAndAReconnectionSyncsOnce() {
        AutoFixture f(false);
        f.addSale(1, 0);
        QTest::qWait(400);
        QCOMPARE(f.runs(), 0);
        QVERIFY(f.stub.requests().isEmpty());
        // The fixture writes the sale directly, with no TransactionListener reporting it, so
        // nothing is pending even though the sale is unsynced.
        QCOMPARE(f.autoSync->pendingCount(), 0);

        f.connectivity->setOnline(true);
        // Reconnecting starts a run after afterReconnect, 50 ms. The start-delay timer already
        // elapsed while offline and ran nothing.
        QTRY_COMPARE(f.finished->size(), 1);
        QTest::qWait(300);
        QCOMPARE(f.runs(), 1);
        QCOMPARE(f.stub.count(SyncFixture::path("push")), 1);
        QCOMPARE(f.autoSync->pendingCount(), 0);
    }

    void aBurstOfTransactionsGivesOneRunAfterTheLast() {
        AutoFixture f;
        // The start-delay run finishes first, so the burst below is measured against exactly one
        // completed run.
        QTRY_COMPARE(f.finished->size(), 1);
        auto& listener = f.env.registry().put<TransactionListener>(
            std::make_unique<AutoSyncTrigger>(f.env.registry()));
        QList<int> counts;
        for (int id = 1; id <= 5; ++id) {
            f.addSale(id, 0);
            // Reports fall at 0, 150, 300, 450 and 600 ms, each gap shorter than
            // afterTransaction's 600 ms. A wait that did not restart on each report would end at
            // 600 ms, and the check after the loop, at 750 ms, would then see a second run.
            listener.triggerAfterTransaction();
            counts << f.autoSync->pendingCount();
            QTest::qWait(150);
        }
        QCOMPARE(counts, QList<int>({1, 2, 3, 4, 5}));
        QCOMPARE(f.runs(), 1);
        QTRY_COMPARE(f.finished->size(), 2);
        // Waiting 800 ms after the second run shows that no third run follows.
        QTest::qWait(800);
        QCOMPARE(f.runs(), 2);
        QCOMPARE(f.autoSync->pendingCount(), 0);
        // A single push carries all five sales.
        QCOMPARE(f.lastBody("push")["penjualan"].toArray().size(), 5);
    }

    // Returns go up to the cloud account too, so the indicator counts one made offline.
    void aReturnMadeOfflineCountsUntilAPushKeepsIt() {
        AutoFixture f(false);
        f.env.registry().put<TransactionListener>(
            std::make_unique<AutoSyncTrigger>(f.env.registry()));
        auto& penjualan =
            f.env.registry().put(std::make_unique<PenjualanController>(f.env.registry()));
        f.addSale(1, 1);
        QVERIFY(penjualan.prosesReturn(
            "rusak", 1,
            {{{"id_produk", 1}, {"jumlah", 1}, {"harga_jual", 1000}, {"subtotal", 1000}}}));
        // The sale was added as already synced, so the only pending item is the return made
        // offline through the controller with an AutoSyncTrigger registered.
        QCOMPARE(f.autoSync->pendingCount(), 1);

        // The push reply is replaced before going online, so the run that follows reads this one.
        f.reply("push", R"({"status":"success","ids":{"penjualan_return":{}}})");
        f.connectivity->setOnline(true);
        QTRY_COMPARE(f.finished->size(), 1);
        QCOMPARE(f.lastBody("push")["penjualan_return"].toArray().size(), 1);
        QCOMPARE(f.autoSync->pendingCount(), 0);
    }

    void aRunRequestedDuringARunIsDropped() {
        AutoSyncService::Delays delays = shortDelays();
        // An hour-long start delay leaves the manual calls as the only runs.
        delays.afterStart = 1h;
        AutoFixture f(true, delays);
        f.addSale(1, 0);
        // startHeld leaves the push unanswered, so the first run is still in progress when the
        // second one is asked for.
        const auto first = f.startHeld("push", f.autoSync->syncManual());
        QVERIFY(f.autoSync->isSyncing());
        // The second request returns without error and sends nothing; the counts below show that
        // it was not queued for later either.
        const auto second = f.run(f.autoSync->syncManual());
        QVERIFY(!second->error);
        // Answering the held request lets the first run finish.
        f.stub.answer(0, R"({"status":"success"})");
        QTRY_VERIFY(first->done);
        QTest::qWait(200);
        QCOMPARE(f.runs(), 1);
        QCOMPARE(f.stub.count(SyncFixture::path("push")), 1);
        QVERIFY(!f.autoSync->isSyncing());
        QVERIFY(f.env.notifier().contains(Notifier::Kind::Sukses,
                                          "Data berhasil disinkronkan dengan server"));
    }

    void aFailedRunKeepsItsTextAndOnlyAManualRunShowsIt_data() {
        QTest::addColumn<bool>("manual");
        QTest::newRow("silent") << false;
        QTest::newRow("manual") << true;
    }
    void aFailedRunKeepsItsTextAndOnlyAManualRunShowsIt() {
        QFETCH(bool, manual);
        AutoSyncService::Delays delays = shortDelays();
        // With the start delay pushed out, the manual row gets only its manual run; the silent row
        // gets the start-delay run after 100 ms.
        if (manual)
            delays.afterStart = 1h;
        AutoFixture f(true, delays);
        f.addSale(1, 0);
        // This is set before the event loop first turns, so the silent row's start-delay run also
        // meets the refusal.
        f.reply("pull-transaksi", R"({"status":"error"})");
        if (manual)
            f.run(f.autoSync->syncManual());
        QTRY_COMPARE(f.finished->size(), 1);
        QCOMPARE(f.autoSync->lastError(), "Pull transaksi gagal");
        // No run has succeeded yet, so no sync time is recorded.
        QVERIFY(!f.autoSync->lastSyncTime().isValid());
        QVERIFY(!f.autoSync->isSyncing());
        if (manual)
            QCOMPARE(f.env.notifier().lastMessage(), "Sync gagal: Pull transaksi gagal");
        else
            QVERIFY(f.env.notifier().isEmpty());
    }

    void theSyncTimeOutEndsARunThatGetsNoAnswer() {
        AutoSyncService::Delays delays = shortDelays();
        delays.afterStart = 1h;
        AutoFixture f(true, delays);
        // The push never answers, so the 200 ms timeout is what ends the run.
        f.api->setSyncTimeout(200ms);
        f.addSale(1, 0);
        f.stub.setBehaviour(SyncFixture::path("push"), StubHttpServer::Behaviour::NeverReply);
        f.run(f.autoSync->syncManual());
        QVERIFY(!f.autoSync->isSyncing());
        QCOMPARE(f.autoSync->lastError(),
                 "Gagal push transaksi: " + ApiService::timeoutDescription());
        // count reads the first value of the result; the sale is still marked unsynced after the
        // failed push.
        QCOMPARE(f.count("SELECT is_synced FROM penjualan"), 0);
    }

    // Online means a reachable network over Wi-Fi, mobile data or Ethernet.
    void onlineKinds_data() {
        using R = QNetworkInformation::Reachability;
        using M = QNetworkInformation::TransportMedium;
        QTest::addColumn<R>("reachability");
        QTest::addColumn<M>("medium");
        // Whether the backend reports a medium at all. When it does not, a reachable network
        // counts as online whatever medium is passed.
        QTest::addColumn<bool>("mediumKnown");
        QTest::addColumn<bool>("online");
        QTest::newRow("wifi") << R::Online << M::WiFi << true << true;
        QTest::newRow("mobile") << R::Online << M::Cellular << true << true;
        // Local reachability over Ethernet still counts as online.
        QTest::newRow("ethernet, local only") << R::Local << M::Ethernet << true << true;
        QTest::newRow("bluetooth") << R::Online << M::Bluetooth << true << false;
        QTest::newRow("vpn or other") << R::Online << M::Unknown << true << false;
        QTest::newRow("disconnected") << R::Disconnected << M::WiFi << true << false;
        QTest::newRow("medium unknown to the backend") << R::Online << M::Unknown << false << true;
    }
    void onlineKinds() {
        QFETCH(QNetworkInformation::Reachability, reachability);
        QFETCH(QNetworkInformation::TransportMedium, medium);
        QFETCH(bool, mediumKnown);
        QFETCH(bool, online);
        // The check is static, so the rule is tested without a real network.
        QCOMPARE(NetworkConnectivity::countsAsOnline(reachability, medium, mediumKnown), online);
    }

    void thePeriodicTickSyncsOnlyWhileOnline() {
        AutoSyncService::Delays delays = shortDelays();
        delays.afterStart = 1h;
        delays.periodic = 150ms;
        // The start and reconnect delays are an hour, so only the 150 ms tick can start a run.
        delays.afterReconnect = 1h;
        AutoFixture f(false, delays);
        // About two ticks pass while offline, and none of them runs a sync.
        QTest::qWait(400);
        QCOMPARE(f.runs(), 0);
        f.connectivity->setOnline(true);
        // The check is at least one run, because ticks keep coming while the test stays online.
        QTRY_VERIFY(f.runs() >= 1);
    }
};

QTEST_GUILESS_MAIN(TestSyncAuto)
#include "test_sync_auto.moc"
