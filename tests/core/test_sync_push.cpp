/*
 * Tests the sync service's push and push-all uploads against the fixture's stub HTTP server,
 * checking both the JSON bodies sent and the is_synced flags left in the local database. Each test
 * builds a fresh SyncFixture, seeds rows, and then either sets a canned reply and runs the
 * operation with f.run, or holds the request with startHeld so it can change the database or
 * answer in steps while the push is in flight. Results are read back through f.lastBody, the
 * stub's request log and SQL counts. Data-driven slots pair a _data slot with the test of the same
 * name through QFETCH columns.
 */
#include "sync_fixture.h"

#include "core/controllers/penjualan_controller.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/preferences.h"
#include "core/sync/sync_tables.h"

#include <QJsonArray>
#include <QUuid>

using namespace std::chrono_literals;

namespace {

// The minimal reply the push tests use as acceptance; the pushOutcome rows show that status true
// is accepted too, while a status string of error is not.
const QByteArray kAccepted = "{\"status\":\"success\"}";

// Sums the unflagged rows across the five tables a plain push uploads, so 0 means everything was
// marked; in pushOutcome, 4 is one sale, its two default lines and one expense, all left
// untouched.
qint64 unsynced(SyncFixture& f) {
    return f.count("SELECT (SELECT COUNT(*) FROM penjualan WHERE is_synced = 0) + "
                   "(SELECT COUNT(*) FROM penjualan_detail WHERE is_synced = 0) + "
                   "(SELECT COUNT(*) FROM pembelian WHERE is_synced = 0) + "
                   "(SELECT COUNT(*) FROM pembelian_detail WHERE is_synced = 0) + "
                   "(SELECT COUNT(*) FROM pengeluaran WHERE is_synced = 0)");
}

} // namespace

// QtTest runs each private slot as a separate test, and a slot ending in _data supplies the rows
// for the slot of the same name.
class TestSyncPush final : public QObject {
    Q_OBJECT
private slots:
    // Only sale 2, purchase 3 and expense 4 are unflagged; the already synced sale 1 must not
    // appear. The body has exactly three keys, so no penjualan_return key is sent when there is no
    // return; QJsonObject::keys returns keys sorted, which fixes the expected order.
    void pushSendsTheUnsyncedTransactionsAndMarksThem() {
        SyncFixture f;
        f.addSale(1, 1);
        f.addSale(2, 0);
        f.addPembelian(3, 0, "hutang");
        f.addPengeluaran(4, 0);
        f.reply("push", kAccepted);

        QVERIFY(!f.run(f.sync->pushData())->error);

        const QJsonObject body = f.lastBody("push");
        QCOMPARE(body.keys(), QStringList({"pembelian", "pengeluaran", "penjualan"}));
        const QJsonArray penjualan = body.value("penjualan").toArray();
        QCOMPARE(penjualan.size(), 1);
        const QJsonObject sale = penjualan.first().toObject();
        // The local primary key travels as id_penjualan_lokal, while the local id column, the sync
        // flag and kembalian are left out of the payload.
        QCOMPARE(sale.value("id_penjualan_lokal").toInteger(), 2);
        QVERIFY(!sale.contains("id_penjualan"));
        QVERIFY(!sale.contains("is_synced"));
        QVERIFY(!sale.contains("kembalian"));
        // QJsonObject::value gives undefined for a missing key, so isNull proves a sale without a
        // member is sent with an explicit null.
        QVERIFY(sale.value("id_member").isNull());
        QCOMPARE(sale.value("total_harga").toInteger(), 2000);
        const QJsonArray detail = sale.value("detail").toArray();
        QCOMPARE(detail.size(), 2);
        // Sale lines carry exactly these five fields, so no id ties them back to the local sale or
        // line.
        QCOMPARE(detail.first().toObject().keys(),
                 QStringList({"diskon", "harga_jual", "id_produk", "jumlah", "subtotal"}));
        const QJsonObject purchase = body.value("pembelian").toArray().first().toObject();
        QCOMPARE(purchase.value("id_pembelian_lokal").toInteger(), 3);
        // The cloud account keeps what is still owed to suppliers.
        QCOMPARE(purchase.value("status_bayar").toString(), QString("hutang"));
        // Purchase lines carry the same fields as sale lines except diskon.
        QCOMPARE(purchase.value("detail").toArray().first().toObject().keys(),
                 QStringList({"harga_beli", "id_produk", "jumlah", "subtotal"}));
        const QJsonObject expense = body.value("pengeluaran").toArray().first().toObject();
        QCOMPARE(expense.keys(),
                 QStringList({"created_at", "deskripsi", "id_pengeluaran_lokal", "nominal"}));
        // After an accepted reply every pushed row and line is flagged, and the already synced
        // sale 1 stays flagged, so the total is zero.
        QCOMPARE(unsynced(f), 0);
    }

    // A new row in a table outside the push set, such as kategori, does not cause a request; the
    // stub must see none on the push path.
    void pushWithNothingUnsyncedSendsNothing() {
        SyncFixture f;
        f.addSale(1, 1);
        sql::exec(f.db, "INSERT INTO kategori (nama_kategori) VALUES ('Baru')");
        QVERIFY(!f.run(f.sync->pushData())->error);
        QCOMPARE(f.stub.count(SyncFixture::path("push")), 0);
    }

    // Columns: the HTTP status and body the stub returns, how the stub behaves, whether the rows
    // end up flagged, and whether the operation ends with an error. A refusal (status error, 4xx,
    // 5xx) leaves rows unflagged without failing, while unreadable JSON, a timeout or a closed
    // connection fails the operation.
    void pushOutcome_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("throws");
        const int reply = int(StubHttpServer::Behaviour::Reply);
        QTest::newRow("success") << 200 << kAccepted << reply << true << false;
        QTest::newRow("status true")
            << 200 << QByteArray("{\"status\":true}") << reply << true << false;
        QTest::newRow("status error")
            << 200 << QByteArray("{\"status\":\"error\",\"message\":\"x\"}") << reply << false
            << false;
        QTest::newRow("4xx") << 422 << QByteArray("{\"status\":\"error\"}") << reply << false
                             << false;
        QTest::newRow("5xx") << 500 << QByteArray("{\"status\":\"error\"}") << reply << false
                             << false;
        QTest::newRow("malformed JSON")
            << 200 << QByteArray("{\"status\":\"succ") << reply << false << true;
        QTest::newRow("time-out") << 200 << QByteArray()
                                  << int(StubHttpServer::Behaviour::NeverReply) << false << true;
        QTest::newRow("connection closed")
            << 200 << QByteArray() << int(StubHttpServer::Behaviour::Close) << false << true;
    }
    void pushOutcome() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, behaviour);
        QFETCH(bool, marked);
        QFETCH(bool, throws);
        SyncFixture f;
        // With NeverReply the request only ends when this 300 ms sync timeout fires.
        f.api->setSyncTimeout(300ms);
        f.addSale(1, 0);
        f.addPengeluaran(2, 0);
        f.stub.setReply(SyncFixture::path("push"), status, body,
                        StubHttpServer::Behaviour(behaviour));

        const auto outcome = f.run(f.sync->pushData());

        QCOMPARE(bool(outcome->error), throws);
        QCOMPARE(unsynced(f), marked ? 0 : 4);
        // Only the timeout row checks the text: the push prefix followed by ApiService's own
        // timeout description.
        if (behaviour == int(StubHttpServer::Behaviour::NeverReply))
            QCOMPARE(outcome->errorAs<ApiConnectionError>()->message(),
                     "Gagal push transaksi: " + ApiService::timeoutDescription());
    }

    // 1201 sales with one line each go out in requests of 500, and the expense rides only in the
    // first. The second request is refused, so the push stops after two requests without an error,
    // with only the first 500 sales flagged and the remaining 201 never sent.
    void pushGoesInBatchesOfFiveHundredAndMarksOnlyAcceptedBatches() {
        SyncFixture f;
        sql::Transaction transaction(f.db);
        for (int id = 1; id <= 1201; ++id)
            f.addSale(id, 0, "2024-03-04T10:00:00.000000", 1);
        f.addPengeluaran(1, 0);
        transaction.commit();

        // The push's request is held unanswered by the stub, so the test can read its body through
        // pendingRequest(0) and answer it with stub.answer.
        const auto outcome = f.startHeld("push", f.sync->pushData());
        QJsonObject first = QJsonDocument::fromJson(f.stub.pendingRequest(0).body).object();
        QCOMPARE(first.value("penjualan").toArray().size(), 500);
        QCOMPARE(first.value("pengeluaran").toArray().size(), 1);
        f.stub.answer(0, kAccepted);
        // The next batch is only sent once the first is answered, so pending returns to 1 when the
        // second request arrives.
        QTRY_COMPARE(f.stub.pending(), 1);
        const QJsonObject second = QJsonDocument::fromJson(f.stub.pendingRequest(0).body).object();
        // The second batch starts at sale 501, right after the 500 sent first.
        QCOMPARE(second.value("penjualan").toArray().first()["id_penjualan_lokal"].toInteger(),
                 501);
        QCOMPARE(second.value("pengeluaran").toArray().size(), 0);
        f.stub.answer(0, "{\"status\":\"error\"}");
        QTRY_VERIFY(outcome->done);

        QVERIFY(!outcome->error);
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan WHERE is_synced = 1"), 500);
        // A count of 500 together with a maximum id of 500 shows the flagged sales are exactly ids
        // 1 to 500.
        QCOMPARE(f.count("SELECT MAX(id_penjualan) FROM penjualan WHERE is_synced = 1"), 500);
        QCOMPARE(f.count("SELECT COUNT(*) FROM pengeluaran WHERE is_synced = 1"), 1);
        QCOMPARE(f.stub.count(SyncFixture::path("push")), 2);
    }

    // Sale 2 is added after the request was built, so acceptance flags only sale 1; sale 2 and its
    // two lines stay unflagged.
    void saleStoredWhilePushWaitsStaysUnsynced() {
        SyncFixture f;
        f.addSale(1, 0);
        const auto outcome = f.startHeld("push", f.sync->pushData());
        f.addSale(2, 0);
        f.stub.answer(0, kAccepted);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(f.count("SELECT is_synced FROM penjualan WHERE id_penjualan = 1"), 1);
        QCOMPARE(f.count("SELECT is_synced FROM penjualan WHERE id_penjualan = 2"), 0);
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan_detail WHERE is_synced = 0"), 2);
    }

    // The service gave sale 5 the id 6 and sale 6 the id 7 (other tills hold theirs); a sale
    // stored meanwhile as 8 is in the way of purchase-free sale 4's new id 8.
    void newIdsFromTheReplyRenumberRowsLinesAndReferences() {
        SyncFixture f;
        // The line counts 1, 3 and 2 (and 4 for sale 8) let each sale be found by its number of
        // lines after renumbering.
        f.addSale(4, 0, "2024-03-04T10:00:00.000000", 1);
        f.addSale(5, 0, "2024-03-04T10:00:00.000000", 3);
        f.addSale(6, 0, "2024-03-04T10:00:00.000000", 2);
        f.addPembelian(2, 0);
        // The return and the deleted record both point at sale 5, so renumbering must carry them
        // to 6.
        sql::exec(f.db, "INSERT INTO penjualan_return (id_penjualan, alasan) VALUES (5, 'rusak')");
        sql::exec(f.db, "INSERT INTO penjualan_deleted (id_penjualan_asli) VALUES (5)");
        const auto outcome = f.startHeld("push", f.sync->pushData());
        // Sale 8, stored while the request is held, collides with the id 8 the reply gives sale 4.
        f.addSale(8, 0, "2024-03-04T10:00:00.000000", 4);
        // The 99 entry matches no pushed sale; only the three mapped sales end up flagged.
        f.stub.answer(
            0, "{\"status\":\"success\",\"ids\":{\"penjualan\":{\"4\":8,\"5\":6,\"6\":7,\"99\":3},"
               "\"pembelian\":{\"2\":12}}}");
        // The return waited for its sale and follows alone, naming the sale's new id.
        QTRY_COMPARE(f.stub.pending(), 1);
        const QJsonObject second = QJsonDocument::fromJson(f.stub.pendingRequest(0).body).object();
        QCOMPARE(second.value("penjualan").toArray().size(), 0);
        QCOMPARE(second.value("penjualan_return").toArray().size(), 1);
        QCOMPARE(second.value("penjualan_return")[0]["id_penjualan"].toInteger(), 6);
        // An empty penjualan_return map still flags the return, while a success reply with no such
        // key leaves it waiting.
        f.stub.answer(0, "{\"status\":\"success\",\"ids\":{\"penjualan_return\":{}}}");
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->error);
        QCOMPARE(f.count("SELECT is_synced FROM penjualan_return"), 1);

        const auto lines = [&f](qint64 id) {
            return f.count("SELECT COUNT(*) FROM penjualan_detail WHERE id_penjualan = ?", {id});
        };
        QCOMPARE(lines(8), 1);
        QCOMPARE(lines(6), 3);
        QCOMPARE(lines(7), 2);
        QCOMPARE(lines(9), 4); // the sale stored meanwhile, moved out of the way
        QCOMPARE(f.count("SELECT is_synced FROM penjualan WHERE id_penjualan = 9"), 0);
        // Nothing remains under the old ids 4 and 5; id 6 now belongs to old sale 5, since old
        // sale 6 moved to 7.
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan WHERE id_penjualan IN (4, 5)"), 0);
        QCOMPARE(f.count("SELECT id_penjualan FROM penjualan_return"), 6);
        QCOMPARE(f.count("SELECT id_penjualan_asli FROM penjualan_deleted"), 6);
        // The purchase line follows its purchase from id 2 to 12.
        QCOMPARE(f.count("SELECT COUNT(*) FROM pembelian_detail WHERE id_pembelian = 12"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan WHERE is_synced = 1"), 3);
    }

    // A return goes under the added key with its local id; a service that does not answer for
    // that key gets it again next time.
    void returnsStayWaitingUntilTheServiceKeepsThem() {
        SyncFixture f;
        // Sale 3 is already synced, so the return goes up on its own.
        f.addSale(3, 1);
        sql::exec(f.db,
                  "INSERT INTO penjualan_return (id_return, id_penjualan, alasan, total_item, "
                  "total_refund, created_at) VALUES (2, 3, 'rusak', 1, 3500, "
                  "'2024-03-04T11:00:00.000000')");
        sql::exec(f.db, "INSERT INTO penjualan_return_detail (id_return, id_produk, jumlah, "
                        "harga_jual, subtotal) VALUES (2, 1, 1, 3500, 3500)");
        f.reply("push", kAccepted);
        QVERIFY(!f.run(f.sync->pushData())->error);
        const QJsonArray sent = f.lastBody("push").value("penjualan_return").toArray();
        QCOMPARE(sent.size(), 1);
        // The return is sent with its local id as id_return_lokal, its sale id as stored, and
        // lines without a return id; QJsonObject equality does not depend on insertion order.
        const QJsonObject expected{
            {"id_return_lokal", 2},
            {"id_penjualan", 3},
            {"alasan", "rusak"},
            {"total_item", 1},
            {"total_refund", 3500},
            {"created_at", "2024-03-04T11:00:00.000000"},
            {"detail",
             QJsonArray{QJsonObject{
                 {"id_produk", 1}, {"jumlah", 1}, {"harga_jual", 3500}, {"subtotal", 3500}}}}};
        QCOMPARE(sent.first().toObject(), expected);
        // kAccepted has no ids.penjualan_return entry, so the return stays unflagged.
        QCOMPARE(f.count("SELECT is_synced FROM penjualan_return"), 0);

        // This reply maps local return 2 to 5, so the return and its line are renumbered to 5 and
        // the return is flagged.
        f.reply("push", "{\"status\":\"success\",\"ids\":{\"penjualan_return\":{\"2\":5}}}");
        QVERIFY(!f.run(f.sync->pushData())->error);
        // The second push sent the return again in full.
        QCOMPARE(f.lastBody("push").value("penjualan_return").toArray().size(), 1);
        QCOMPARE(f.count("SELECT is_synced FROM penjualan_return WHERE id_return = 5"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan_return_detail WHERE id_return = 5"), 1);
    }

    // What waits for the cloud account is what pushes send until it is kept there: a return
    // counts like a sale, and one that can never go up (its sale was removed here before it
    // was pushed) does not.
    void theWaitingCountIsWhatThePushesSend_data() {
        // saleSynced is the sale's starting flag, returned and archived say whether prosesReturn
        // and hapusPenjualan run on it, and waiting is both the expected waitingCount and the
        // number of rows the push sends.
        QTest::addColumn<int>("saleSynced");
        QTest::addColumn<bool>("returned");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<int>("waiting");
        QTest::newRow("a sale") << 0 << false << false << 1;
        QTest::newRow("a sale and its return") << 0 << true << false << 2;
        QTest::newRow("the return of a pushed sale") << 1 << true << false << 1;
        QTest::newRow("the return of a pushed sale archived since") << 1 << true << true << 1;
        QTest::newRow("the return of a sale archived before its push") << 0 << true << true << 0;
    }
    void theWaitingCountIsWhatThePushesSend() {
        QFETCH(int, saleSynced);
        QFETCH(bool, returned);
        QFETCH(bool, archived);
        QFETCH(int, waiting);
        SyncFixture f;
        // A PenjualanController is put in the fixture's registry, so the return and the archive
        // are recorded through the controller's own operations rather than raw SQL.
        auto& penjualan =
            f.env.registry().put(std::make_unique<PenjualanController>(f.env.registry()));
        f.addSale(1, saleSynced);
        // The purchase is already synced, so it adds nothing to the waiting count.
        f.addPembelian(1, 1);
        if (returned)
            QVERIFY(penjualan.prosesReturn(
                "rusak", 1,
                {{{"id_produk", 1}, {"jumlah", 1}, {"harga_jual", 1000}, {"subtotal", 1000}}}));
        if (archived)
            QVERIFY(penjualan.hapusPenjualan({{"id_penjualan", 1}}));
        QCOMPARE(sync_tables::waitingCount(f.db), waiting);

        f.reply("push", "{\"status\":\"success\",\"ids\":{\"penjualan_return\":{}}}");
        QVERIFY(!f.run(f.sync->pushData())->error);
        // Rows of all four kinds are summed over every request, so batches and follow-up requests
        // all count.
        qsizetype sent = 0;
        for (const auto& request : f.stub.requests()) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            for (const char* kind : {"penjualan", "pembelian", "pengeluaran", "penjualan_return"})
                sent += body.value(QLatin1String(kind)).toArray().size();
        }
        QCOMPARE(sent, qsizetype(waiting));
        // The reply's empty penjualan_return map is enough to clear everything that was waiting.
        QCOMPARE(sync_tables::waitingCount(f.db), 0);
    }

    void everySyncRequestCarriesTheSameInstallationId() {
        SyncFixture f;
        f.reply("push", kAccepted);
        // Setting gets an error reply and pullStokProduk none configured; every request is still
        // counted and checked for its header whatever its outcome.
        f.reply("setting", "{\"status\":\"error\"}");
        f.addSale(1, 0);
        f.run(f.sync->pushData());
        f.run(f.sync->pullSetting());
        f.run(f.sync->pullStokProduk());
        // A new client on the same preferences (the next start) keeps the id.
        auto& next =
            f.env.registry().put(std::make_unique<ApiService>(f.env.registry(), f.stub.origin()));
        f.run(next.pullTransaksi("2024-01-01", "2024-03-05"));

        const QString stored = f.env.preferences().value(ApiService::installationKey()).toString();
        // The id is read from preferences under ApiService's key and must parse as a UUID.
        QVERIFY(!QUuid::fromString(stored).isNull());
        QCOMPARE(f.stub.requests().size(), 4);
        for (const auto& request : f.stub.requests())
            QCOMPARE(request.header(ApiService::installationHeader()), stored.toUtf8());
    }

    // push-all sends reference rows such as kategori even when already flagged, but only unflagged
    // sales. It keeps the local id_penjualan and the detail ids instead of the _lokal names, and
    // it leaves members unflagged after acceptance.
    void pushAllSendsEverythingWithGeneratedMemberCodes() {
        SyncFixture f;
        sql::exec(f.db, "INSERT INTO kategori (id_kategori, nama_kategori, is_synced) "
                        "VALUES (1, 'Minuman', 1)");
        // Member 7 has no code, member 8 a blank one and member 9 its own; the first two get
        // generated codes in the body only.
        sql::exec(f.db, "INSERT INTO member (id_member, kode_member, nama, created_at) VALUES "
                        "(7, NULL, 'Ani', '2023-07-09T10:00:00.000000'), "
                        "(8, '  ', 'Budi', NULL), (9, 'MBR-X', 'Citra', NULL)");
        f.addSale(3, 0);
        f.addSale(4, 1);
        f.reply("push-all", kAccepted);

        QVERIFY(!f.run(f.sync->pushAllData())->error);

        const QJsonObject body = f.lastBody("push-all");
        QCOMPARE(body.keys().size(), 7);
        QCOMPARE(body["kategori"].toArray().first().toObject(),
                 QJsonObject({{"id_kategori", 1},
                              {"nama_kategori", "Minuman"},
                              {"created_at", QJsonValue::Null},
                              {"updated_at", QJsonValue::Null}}));
        const QJsonArray members = body["member"].toArray();
        // The generated code is MBR-, the created_at date as yyyyMMdd, then the id padded to four
        // digits, so 2023-07-09 and id 7 give MBR-20230709-0007.
        QCOMPARE(members.at(0)["kode_member"].toString(), "MBR-20230709-0007");
        // Member 8 has no created_at, so its date does not come from the row, and its blank code
        // counts as missing.
        QCOMPARE(members.at(1)["kode_member"].toString(), "MBR-20240305-0008");
        QCOMPARE(members.at(2)["kode_member"].toString(), "MBR-X");
        // The generated code is not written back, so member 7 still has NULL locally.
        QVERIFY(f.count("SELECT COUNT(*) FROM member WHERE id_member = 7 AND kode_member IS NULL"));
        const QJsonArray sales = body["penjualan"].toArray();
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales.first()["id_penjualan"].toInteger(), 3);
        QCOMPARE(sales.first()["detail"].toArray().first()["id_penjualan"].toInteger(), 3);
        QVERIFY(
            sales.first()["detail"].toArray().first().toObject().contains("id_penjualan_detail"));
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0"), 0);
        QCOMPARE(f.count("SELECT is_synced FROM member WHERE id_member = 7"), 0);
    }

    // A refusal fails push-all with the service's message, or with a fixed default when there is
    // none. Unlike pushData, which accepts status true, push-all treats it as a refusal.
    void pushAllRefusal_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("message") << QByteArray("{\"status\":\"error\",\"message\":\"Kuota habis\"}")
                                 << "Kuota habis";
        QTest::newRow("no message") << QByteArray("{\"status\":true}") << "Push semua data gagal";
    }
    void pushAllRefusal() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        SyncFixture f;
        f.addSale(3, 0);
        f.reply("push-all", body);
        const auto outcome = f.run(f.sync->pushAllData());
        QVERIFY(outcome->errorAs<AppError>());
        QCOMPARE(outcome->errorAs<AppError>()->message(), message);
        // A refused push-all leaves the sale unflagged.
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0"), 1);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication; the moc include supplies the
// Q_OBJECT metadata for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSyncPush)
#include "test_sync_push.moc"
