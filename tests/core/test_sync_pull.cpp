/*
 * Tests the pull side of sync and its helpers against a stub server. The date window is derived
 * from today. The master-data pull replaces the catalogue tables, and on a bad row or a refusal
 * leaves them as they were. The stock pull changes only stock and the prices it is given, then
 * refreshes the product controller. The settings pull coerces types, and the transaction pull
 * replaces the synced rows of its window while keeping unsynced and removed-here sales out of its
 * reach, repairing money and skipping bad rows. ReplyRows, which reads large replies row by row,
 * is checked to accept and yield what QJsonDocument does, and the last tests check that syncAll
 * runs pull, setting, pull-transaksi, then push.
 */
#include "sync_fixture.h"

#include "core/controllers/penjualan_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/exceptions/app_exceptions.h"
#include "core/sync/pull_window.h"
#include "core/sync/reply_rows.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

// Builds a server sale dated inside the 2024-01-01 to 2024-03-05 window that pullWindow asks for.
// It has one line of product 1 with id 900 unless the caller passes its own lines.
QJsonObject sale(qint64 id, const QString& createdAt = "2024-03-01T09:00:00.000000",
                 QJsonArray detail = {QJsonObject{{"id_penjualan_detail", 900},
                                                  {"id_produk", 1},
                                                  {"harga_jual", 1000},
                                                  {"jumlah", 1},
                                                  {"subtotal", 1000}}}) {
    // Holds only the columns this file needs; callers override or remove keys to build bad or
    // repaired cases.
    return {{"id_penjualan", id}, {"total_item", 1},       {"total_harga", 1000},
            {"bayar", 1000},      {"diterima", 1000},      {"created_at", createdAt},
            {"detail", detail},   {"nama_kasir", "server"}};
}

// Wraps the three kinds of transaction rows in a success reply. An empty list still tells the pull
// that the server has none of that kind: pullTransaksiReplacesTheWindowButKeepsUnsyncedRows loses
// its synced in-window expense that way.
QByteArray transaksiReply(const QJsonArray& penjualan, const QJsonArray& pembelian = {},
                          const QJsonArray& pengeluaran = {}) {
    return jsonText({{"status", "success"},
                     {"data", QJsonObject{{"penjualan", penjualan},
                                          {"pembelian", pembelian},
                                          {"pengeluaran", pengeluaran}}}});
}

// Holds one row each of kategori, produk and member and no supplier key;
// pullDataReplacesTheMasterData still expects the supplier table emptied.
const QByteArray kMaster =
    "{\"status\":\"success\",\"data\":{"
    "\"kategori\":[{\"id_kategori\":5,\"nama_kategori\":\"Snack\",\"is_synced\":0}],"
    "\"produk\":[{\"id_produk\":9,\"id_kategori\":5,\"nama_produk\":\"Keripik\",\"harga_beli\":"
    "3000,"
    "\"harga_jual\":5000,\"stok\":12}],"
    "\"member\":[{\"id_member\":2,\"kode_member\":\"MBR-1\",\"nama\":\"Ani\"}]}}";

// A sale as the cloud service gives it back: every column of the sale, lines without ids.
QJsonObject cloudSale(qint64 id) {
    // The lines carry no id_penjualan_detail, so the till assigns their ids; storedSales leaves
    // those ids out so that two tills can be compared.
    const auto line = [id](qint64 produk, qint64 harga) {
        return QJsonObject{{"id_penjualan", id},
                           {"id_produk", produk},
                           {"nama_produk", "Produk"},
                           {"harga_jual", harga},
                           {"jumlah", 1},
                           {"diskon", 0},
                           {"subtotal", harga},
                           {"created_at", "2024-03-01T09:00:00"}};
    };
    // total_harga 3000 is the two lines' 1000 and 2000, and bayar 5000 minus diterima 3000 is the
    // kembalian of 2000.
    return {{"id_penjualan", id},
            {"id_member", QJsonValue::Null},
            {"total_item", 2},
            {"total_harga", 3000},
            {"diskon", 0},
            {"bayar", 5000},
            {"diterima", 3000},
            {"kembalian", 2000},
            {"promo_kode", QJsonValue::Null},
            {"promo_tipe", QJsonValue::Null},
            {"promo_nilai", 0},
            {"promo_nominal", 0},
            {"ppn_nominal", 0},
            {"created_at", "2024-03-01T09:00:00"},
            {"updated_at", "2024-03-01T09:00:00"},
            {"detail", QJsonArray{line(1, 1000), line(2, 2000)}}};
}

// The sales and their lines as stored, the lines' ids left out.
QList<QVariantMap> storedSales(const QSqlDatabase& db) {
    // Sale rows and line rows go into one list, sales first and each ordered, so a single QCOMPARE
    // of two databases checks both tables and their order.
    QList<QVariantMap> rows = sql::select(db, "SELECT * FROM penjualan ORDER BY id_penjualan");
    rows += sql::select(db, "SELECT id_penjualan, id_produk, nama_produk, harga_jual, jumlah, "
                            "diskon, subtotal, created_at, updated_at, is_synced FROM "
                            "penjualan_detail ORDER BY id_penjualan, id_penjualan_detail");
    return rows;
}

} // namespace

class TestSyncPull final : public QObject {
    Q_OBJECT

    void pullWindow(SyncFixture& f, const QByteArray& reply) {
        // Every transaction pull made through this helper uses the same window, so rows dated 2023
        // fall before it and stay out of its reach.
        f.reply("pull-transaksi", reply);
        const auto outcome = f.run(f.sync->pullTransaksi("2024-01-01", "2024-03-05"));
        // A failed pull fails the test with the error's text.
        if (outcome->error)
            QFAIL(qPrintable(errorText(*outcome->errorAs<AppError>())));
    }

private slots:
    void syncWindow_data() {
        // The window runs from the first day of the month two months back up to today. 2025-03-14
        // gives 2025-01-01, 2025-01-05 crosses the year to 2024-11-01, and 2024-12-31 gives
        // 2024-10-01.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("dari");
        QTest::addColumn<QString>("sampai");
        QTest::newRow("march") << QDate(2025, 3, 14) << "2025-01-01"
                               << "2025-03-14";
        QTest::newRow("january") << QDate(2025, 1, 5) << "2024-11-01"
                                 << "2025-01-05";
        QTest::newRow("end of month") << QDate(2024, 12, 31) << "2024-10-01"
                                      << "2024-12-31";
    }
    void syncWindow() {
        QFETCH(QDate, today);
        QFETCH(QString, dari);
        QFETCH(QString, sampai);
        const SyncWindow window = SyncWindow::of(today);
        QCOMPARE(window.dari, dari);
        QCOMPARE(window.sampai, sampai);
    }

    void pullDataReplacesTheMasterData() {
        SyncFixture f;
        // Adds a category and a supplier that the reply does not contain; both must be gone
        // afterwards.
        sql::exec(f.db, "INSERT INTO kategori (id_kategori, nama_kategori) VALUES (1, 'Lama')");
        sql::exec(f.db, "INSERT INTO supplier (nama) VALUES ('PT Lama')");
        f.reply("pull", kMaster);
        QVERIFY(!f.run(f.sync->pullData())->error);
        // count returns the first value of the first row, so it also reads ids, stock and flags,
        // not only counts.
        QCOMPARE(f.count("SELECT COUNT(*) FROM kategori"), 1);
        QCOMPARE(f.count("SELECT id_kategori FROM kategori WHERE nama_kategori = 'Snack'"), 5);
        QCOMPARE(f.count("SELECT is_synced FROM kategori"), 0);
        QCOMPARE(f.count("SELECT stok FROM produk WHERE id_produk = 9"), 12);
        QCOMPARE(f.count("SELECT COUNT(*) FROM member"), 1);
        // The reply has no supplier key, yet the supplier table is emptied.
        QCOMPARE(f.count("SELECT COUNT(*) FROM supplier"), 0);
    }

    void pullDataWithABadRowLeavesTheMasterDataUntouched_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        // A column name the table lacks is refused by name, and nothing is written. The last check
        // of the test shows the produk table still exists.
        QTest::newRow("unknown column")
            << QByteArray(
                   "{\"status\":\"success\",\"data\":{\"kategori\":[{\"id_kategori\":5,"
                   "\"nama_kategori\":\"Snack\"}],\"produk\":[{\"id_produk\":1,\"id_kategori\":5,"
                   "\"nama_produk\":\"X\",\"harga_beli\":1,\"harga_jual\":1,\"stok\":1,\"x; DROP "
                   "TABLE\":1}]}}")
            << "Kolom tidak dikenal di tabel produk: x; DROP TABLE";
        // A row missing a NOT NULL column fails in SQLite, and SQLite's message is passed on.
        QTest::newRow("constraint")
            << QByteArray("{\"status\":\"success\",\"data\":{\"produk\":[{\"id_produk\":1}]}}")
            << "NOT NULL constraint failed: produk.id_kategori";
        // A refusal that gives no message gets a default text.
        QTest::newRow("refusal") << QByteArray("{\"status\":\"error\"}") << "Pull data gagal";
    }
    void pullDataWithABadRowLeavesTheMasterDataUntouched() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        SyncFixture f;
        // Adds a Lama category and product 3, which the failed pull must leave in place.
        f.addLamaCatalogue(3);
        f.reply("pull", reply);
        const auto outcome = f.run(f.sync->pullData());
        QVERIFY(outcome->error);
        // startsWith leaves room for text after the expected part.
        QVERIFY(errorText(*outcome->errorAs<AppError>()).startsWith(message));
        QCOMPARE(f.count("SELECT COUNT(*) FROM kategori WHERE nama_kategori = 'Lama'"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM produk WHERE id_produk = 3"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'produk'"), 1);
    }

    void pullStokProdukChangesOnlyStockAndGivenPrices() {
        SyncFixture f;
        // Adds three products, each with stock 3, buying price 10 and selling price 20.
        sql::exec(f.db, "INSERT INTO produk (id_produk, id_kategori, nama_produk, harga_beli, "
                        "harga_jual, stok) VALUES (1, 1, 'Teh', 10, 20, 3), (2, 1, 'Kopi', 10, 20, "
                        "3), (3, 1, 'Susu', 10, 20, 3)");
        // Product 1 sends stock, a selling price and a name that must be ignored. Product 2 is
        // keyed by id instead of id_produk and sends a null buying price. Product 3 sends a price
        // but no stock.
        f.reply("pull",
                "{\"status\":\"success\",\"data\":{\"produk\":["
                "{\"id_produk\":1,\"stok\":7,\"harga_jual\":25,\"nama_produk\":\"Diganti\"},"
                "{\"id\":2,\"stok\":8,\"harga_beli\":null},"
                "{\"id_produk\":3,\"harga_jual\":99}]}}");
        f.run(f.sync->pullStokProduk());
        const auto rows = sql::select(f.db, "SELECT nama_produk, harga_beli, harga_jual, stok "
                                            "FROM produk ORDER BY id_produk");
        // The stock of 7 and price of 25 are taken, but the name is not.
        QCOMPARE(rows.at(0),
                 (QVariantMap{
                     {"nama_produk", "Teh"}, {"harga_beli", 10}, {"harga_jual", 25}, {"stok", 7}}));
        // The stock of 8 arrives through the id key, and the null buying price leaves 10.
        QCOMPARE(
            rows.at(1),
            (QVariantMap{
                {"nama_produk", "Kopi"}, {"harga_beli", 10}, {"harga_jual", 20}, {"stok", 8}}));
        // Its row has no stock, so even its price of 99 is not applied.
        QCOMPARE(
            rows.at(2),
            (QVariantMap{
                {"nama_produk", "Susu"}, {"harga_beli", 10}, {"harga_jual", 20}, {"stok", 3}}));
    }

    // The large replies are read row by row without Qt's document; what they read must be what
    // Qt reads, a body Qt refuses must be refused, and so must one that is not JSON at all
    // although Qt's lenient reader takes it.
    void replyRowsReadsWhatQtReads_data() {
        QTest::addColumn<QByteArray>("body");
        // Text that is not JSON though Qt's reader lets it through.
        QTest::addColumn<bool>("notJson");
        // A normal reply, with escaped quotes and a unicode escape inside a value.
        QTest::newRow("rows")
            << QByteArray(
                   "{\"status\":\"success\",\"data\":{\"produk\":[{\"id_produk\":1,\"stok\":2},"
                   "{\"id_produk\":2,\"nama\":\"Kopi \\\"Bali\\\" \\u00e9\"}],\"kategori\":[]}}")
            << false;
        QTest::newRow("spaces and a bare row")
            << QByteArray(" \r\n{ \"data\" : { \"x\" : [ 1 , \"a\" , null , true , [ 2 ] , -0.5e+3 "
                          "] } } \t")
            << false;
        // The top level is an object, so the body is accepted; data is not an object and gives no
        // kinds to check.
        QTest::newRow("data not an object") << QByteArray("{\"status\":1,\"data\":[1,2]}") << false;
        // A member that is not a list must give no rows, matching toArray on it.
        QTest::newRow("a member not a list") << QByteArray("{\"data\":{\"x\":{\"a\":1}}}") << false;
        // The key reads as data once its escape is decoded, so its rows must be found.
        QTest::newRow("escaped key") << QByteArray("{\"d\\u0061ta\":{\"x\":[{\"k\":1}]}}") << false;
        // With data given twice, ReplyRows must keep the same one Qt keeps.
        QTest::newRow("repeated data")
            << QByteArray("{\"data\":{\"x\":[1]},\"data\":{\"y\":[2]}}") << false;
        QTest::newRow("non-ASCII text")
            << QByteArray("{\"data\":{\"x\":[\"Ø 10×20 m² 😀\"]}}") << false;
        // Only a top-level object is accepted, so empty, a list or a text is refused.
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("a list") << QByteArray("[{\"data\":{}}]") << false;
        QTest::newRow("a text") << QByteArray("\"data\"") << false;
        QTest::newRow("cut short") << QByteArray("{\"data\":{\"x\":[{\"a\":1},") << false;
        QTest::newRow("garbage after") << QByteArray("{\"data\":{}} x") << false;
        QTest::newRow("two objects") << QByteArray("{}{}") << false;
        // The rows marked true are bodies Qt's reader accepts though they are not JSON, and
        // ReplyRows must refuse them: an unknown escape, a raw newline in a text, and a number
        // ending in a dot.
        QTest::newRow("bad escape") << QByteArray("{\"a\":\"\\q\"}") << true;
        QTest::newRow("short unicode escape") << QByteArray("{\"a\":\"\\u12\"}") << false;
        QTest::newRow("control character") << QByteArray("{\"a\":\"x\ny\"}") << true;
        QTest::newRow("broken UTF-8") << QByteArray("{\"a\":\"\xC3\x28\"}") << false;
        QTest::newRow("overlong UTF-8") << QByteArray("{\"a\":\"\xC0\xAF\"}") << false;
        QTest::newRow("leading zero") << QByteArray("{\"data\":{\"x\":[01]}}") << false;
        QTest::newRow("bare dot") << QByteArray("{\"data\":{\"x\":[1.]}}") << true;
        QTest::newRow("lone minus") << QByteArray("{\"data\":{\"x\":[-]}}") << false;
        QTest::newRow("plus sign") << QByteArray("{\"data\":{\"x\":[+1]}}") << false;
        QTest::newRow("cut word") << QByteArray("{\"data\":{\"x\":[tru]}}") << false;
        QTest::newRow("trailing comma in a list") << QByteArray("{\"data\":{\"x\":[1,]}}") << false;
        QTest::newRow("trailing comma in an object") << QByteArray("{\"a\":1,}") << false;
        QTest::newRow("key not a text") << QByteArray("{a:1}") << false;
        QTest::newRow("missing colon") << QByteArray("{\"a\" 1}") << false;
        QTest::newRow("single quotes") << QByteArray("{'a':1}") << false;
    }
    void replyRowsReadsWhatQtReads() {
        QFETCH(QByteArray, body);
        QFETCH(bool, notJson);
        // A body parses exactly when Qt reads an object from it and the row is not marked as
        // non-JSON.
        const QJsonDocument document = QJsonDocument::fromJson(body);
        const std::optional<ReplyRows> rows = ReplyRows::parse(body);
        QCOMPARE(rows.has_value(), document.isObject() && !notJson);
        if (!rows)
            return;
        QJsonObject head = document.object();
        // data is taken out of the object so that the rest can be compared with head().
        const QJsonObject data = head.take(QStringLiteral("data")).toObject();
        QCOMPARE(rows->head(), head);
        for (const QString& kind : data.keys()) {
            QVERIFY(rows->hasData(kind));
            QJsonArray read;
            rows->forEachRow(kind, [&read](const QJsonValue& row) { read.append(row); });
            // A member that is not a list reads as an empty array here, and forEachRow must
            // likewise give nothing for it.
            QCOMPARE(read, data.value(kind).toArray());
        }
        QVERIFY(!rows->hasData(QStringLiteral("missing")));
        int none = 0;
        // An absent kind gives no callbacks at all.
        rows->forEachRow(QStringLiteral("missing"), [&none](const QJsonValue&) { ++none; });
        QCOMPARE(none, 0);
    }

    // What the till and the product page show after a stock pull: the products it changed with
    // their new stock and prices, every other product as it was, none added for an id this till
    // does not have, none dropped for one the pull leaves out. A few changes are made in place
    // (stokChanged), many come as a new list read off this thread (produkListChanged).
    void pullStokProdukShowsWhatChangedInTheProductList_data() {
        QTest::addColumn<int>("changedCount");
        QTest::newRow("nothing changed") << 0;
        QTest::newRow("a few changed") << 3;
        // One above the largest count refreshed in place, so the whole list is rebuilt.
        QTest::newRow("many changed") << int(SyncService::kRefreshInPlaceMost + 1);
    }
    void pullStokProdukShowsWhatChangedInTheProductList() {
        QFETCH(int, changedCount);
        SyncFixture f;
        // At least three products are unchanged or absent whatever the row. With 3 changed, total
        // is 6: ids 1 to 3 change, 4 and 5 come back unchanged, and 6 is not in the pull.
        const int total = std::max(changedCount, 3) + 3;
        QJsonArray produk;
        {
            sql::Transaction transaction(f.db);
            for (int id = 1; id <= total; ++id) {
                // Product codes are padded to six digits, starting with P000001.
                sql::exec(f.db,
                          "INSERT INTO produk (id_produk, id_kategori, kode_produk, nama_produk, "
                          "harga_beli, harga_jual, stok) VALUES (?, 1, ?, ?, 100, 200, 10)",
                          {id, QStringLiteral("P%1").arg(id, 6, 10, QLatin1Char('0')),
                           QStringLiteral("Produk %1").arg(id)});
                // The last product is not in the pull at all.
                if (id == total)
                    continue;
                // Changed products get stock 10 + id and price 300; the rest repeat what is
                // stored, so they are no change.
                const bool changed = id <= changedCount;
                produk.append(QJsonObject{{"id_produk", id},
                                          {"stok", changed ? 10 + id : 10},
                                          {"harga_beli", 100},
                                          {"harga_jual", changed ? 300 : 200}});
            }
            transaction.commit();
        }
        // An id this till does not have, which must not be added.
        produk.append(QJsonObject{{"id_produk", 999999}, {"stok", 5}, {"harga_jual", 1}});
        auto& controller =
            f.env.registry().put(std::make_unique<ProdukController>(f.env.registry()));
        // The list is loaded before the spies exist, so this first load is not counted.
        controller.fetchProduk();
        QSignalSpy listChanged(&controller, &ProdukController::produkListChanged);
        QSignalSpy stokChanged(&controller, &ProdukController::stokChanged);
        f.reply("pull",
                jsonText({{"status", "success"}, {"data", QJsonObject{{"produk", produk}}}}));

        f.run(f.sync->pullStokProduk());

        // Up to kRefreshInPlaceMost changes are applied in place with one stokChanged; more bring
        // one produkListChanged instead; no change brings neither signal.
        const bool inPlace = changedCount <= SyncService::kRefreshInPlaceMost;
        QCOMPARE(stokChanged.count(), changedCount > 0 && inPlace ? 1 : 0);
        QCOMPARE(listChanged.count(), inPlace ? 0 : 1);
        const QList<Produk>& list = controller.produkList();
        // The list keeps every product, including the one left out of the pull, and gains none.
        QCOMPARE(list.size(), total);
        for (int i = 0; i < total; ++i) {
            const Produk& p = list.at(i);
            const qint64 id = i + 1;
            QCOMPARE(p.id_produk, std::optional<qint64>(id));
            const bool changed = id <= changedCount;
            QCOMPARE(p.stok, changed ? 10 + id : 10);
            QCOMPARE(p.harga_jual, changed ? 300 : 200);
            QCOMPARE(p.harga_beli, 100);
            QCOMPARE(p.nama_produk, QStringLiteral("Produk %1").arg(id));
        }
        QCOMPARE(f.count("SELECT COUNT(*) FROM produk WHERE id_produk = 999999"), 0);
        // The stock pull shows no message.
        QVERIFY(f.env.notifier().isEmpty());
    }

    void pullSetting_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        // nama_toko fills nama_perusahaan when the reply has only nama_toko.
        QTest::newRow("nama_toko fallback")
            << QByteArray("{\"nama_toko\":\"Toko B\"}") << "nama_perusahaan" << QVariant("Toko B");
        // A null name gives the default name.
        QTest::newRow("default name") << QByteArray("{\"nama_perusahaan\":null}")
                                      << "nama_perusahaan" << QVariant("Tarvo POS");
        // logo_url is stored as path_logo.
        QTest::newRow("logo_url") << QByteArray("{\"logo_url\":\"http://x/l.png\"}") << "path_logo"
                                  << QVariant("http://x/l.png");
        // A reply without tipe_nota stores 1.
        QTest::newRow("tipe_nota default") << QByteArray("{}") << "tipe_nota" << QVariant(1);
        QTest::newRow("ppn_aktif true")
            << QByteArray("{\"ppn_aktif\":true}") << "ppn_aktif" << QVariant(1);
        QTest::newRow("ppn_aktif 1")
            << QByteArray("{\"ppn_aktif\":1}") << "ppn_aktif" << QVariant(1);
        // Only a JSON true or number turns ppn_aktif on; the text "1" gives 0.
        QTest::newRow("ppn_aktif text")
            << QByteArray("{\"ppn_aktif\":\"1\"}") << "ppn_aktif" << QVariant(0);
        QTest::newRow("ppn_persen integer becomes real")
            << QByteArray("{\"ppn_persen\":11}") << "ppn_persen" << QVariant(11.0);
        // Fractions are dropped toward zero: 7.9 becomes 7 and -2.5 becomes -2.
        QTest::newRow("kuota drops the fraction")
            << QByteArray("{\"promo_kuota\":7.9}") << "promo_kuota" << QVariant(7);
        QTest::newRow("negative fraction toward zero")
            << QByteArray("{\"promo_min_belanja\":-2.5}") << "promo_min_belanja" << QVariant(-2);
        // A reply without promo_produk_id clears the 4 set in the test to NULL.
        QTest::newRow("produk id absent is NULL")
            << QByteArray("{}") << "promo_produk_id" << QVariant();
        // A wrong type in any numeric key refuses the whole setting, so even the valid name is not
        // written.
        QTest::newRow("text in a numeric key changes nothing")
            << QByteArray("{\"nama_perusahaan\":\"Baru\",\"ppn_persen\":\"11\"}")
            << "nama_perusahaan" << QVariant("Lama");
        QTest::newRow("bool in a numeric key changes nothing")
            << QByteArray("{\"nama_perusahaan\":\"Baru\",\"promo_kuota\":true}")
            << "nama_perusahaan" << QVariant("Lama");
    }
    void pullSetting() {
        QFETCH(QByteArray, data);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        SyncFixture f;
        // Preset values make a cleared or unwritten column visible.
        sql::exec(f.db, "UPDATE setting SET nama_perusahaan = 'Lama', promo_produk_id = 4");
        const qint64 id = f.count("SELECT id_setting FROM setting");
        f.reply("setting", "{\"status\":\"success\",\"data\":" + data + "}");
        f.run(f.sync->pullSetting());
        const auto row = sql::selectOne(f.db, "SELECT * FROM setting");
        QCOMPARE(row->value(column), expected);
        // An integer in the reply must be stored as a real, so the stored type is checked as well
        // as the value.
        if (expected.typeId() == QMetaType::Double)
            QCOMPARE(row->value(column).typeId(), QMetaType::Double);
        // The same single row is updated and keeps its id.
        QCOMPARE(row->value("id_setting").toLongLong(), id);
        QCOMPARE(f.count("SELECT COUNT(*) FROM setting"), 1);
    }

    void pullTransaksiReplacesTheWindowButKeepsUnsyncedRows() {
        SyncFixture f;
        f.addSale(1, 1);                               // synced, in the window, gone upstream
        f.addSale(2, 0);                               // not pushed yet
        f.addSale(3, 1, "2023-12-31T23:59:59.000000"); // before the window
        // Expense 1 is synced and inside the window; expense 2 is dated before it.
        f.addPengeluaran(1, 1);
        f.addPengeluaran(2, 1, "2023-12-01T10:00:00.000000");
        // The id of sale 2's first line, which sale 10's first pulled line also claims.
        const qint64 unpushedLine =
            f.count("SELECT MIN(id_penjualan_detail) FROM penjualan_detail WHERE id_penjualan = 2");
        QJsonArray lines{
            QJsonObject{{"id_penjualan_detail", unpushedLine},
                        {"id_produk", 4},
                        {"harga_jual", 1},
                        {"jumlah", 1},
                        {"subtotal", 1}},
            QJsonObject{{"id_produk", 5}, {"harga_jual", 1}, {"jumlah", 1}, {"subtotal", 1}}};
        // The server also sends sale 2, but the local copy is unsynced and wins.
        pullWindow(f, transaksiReply({sale(2), sale(10, "2024-02-01T08:00:00.000000", lines)}));

        // Sale 1 was synced, inside the window and absent upstream, so it is deleted.
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan WHERE id_penjualan = 1"), 0);
        QCOMPARE(f.count("SELECT is_synced FROM penjualan WHERE id_penjualan = 2"), 0);
        // Sale 2 keeps its local total and its two product-1 lines, not the server's single line
        // of 1000.
        QCOMPARE(f.count("SELECT total_harga FROM penjualan WHERE id_penjualan = 2"), 2000);
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan_detail WHERE id_penjualan = 2 AND "
                         "id_produk = 1"),
                 2);
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan WHERE id_penjualan = 3"), 1);
        // Both pulled lines are written. The one whose id clashed gets another id, since that id
        // still belongs to sale 2, as the next check shows.
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan_detail WHERE id_penjualan = 10"), 2);
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan_detail WHERE id_penjualan_detail = ? "
                         "AND id_penjualan = 2",
                         {unpushedLine}),
                 1);
        // Pulled sales are marked synced.
        QCOMPARE(f.count("SELECT is_synced FROM penjualan WHERE id_penjualan = 10"), 1);
        // The reply lists no expenses, so the synced one in the window goes and only expense 2
        // remains.
        QCOMPARE(f.count("SELECT COUNT(*) FROM pengeluaran"), 1);
        QCOMPARE(f.count("SELECT id_pengeluaran FROM pengeluaran"), 2);
    }

    void pullTransaksiDoesNotBringBackSalesRemovedHere() {
        SyncFixture f;
        auto& penjualan =
            f.env.registry().put(std::make_unique<PenjualanController>(f.env.registry()));
        f.addSale(1, 1);
        f.addSale(2, 1);
        f.addSale(3, 1);
        f.addSale(4, 1);
        // 1 into the archive; 2 returned and the return history emptied; 3 archived and the
        // archive emptied.
        penjualan.hapusPenjualan({{"id_penjualan", 1}});
        QVERIFY(penjualan.prosesReturn(
            "rusak", 2,
            {{{"id_produk", 1}, {"jumlah", 1}, {"harga_jual", 1000}, {"subtotal", 1000}}}));
        QVERIFY(penjualan.kosongkanReturn());
        penjualan.hapusPenjualan({{"id_penjualan", 3}});
        QVERIFY(penjualan.kosongkanDeleted());

        // The server still has all four sales.
        pullWindow(f, transaksiReply({sale(1), sale(2), sale(3), sale(4)}));

        // GROUP_CONCAT of a single id reads as that id, so only sale 4 is back.
        QCOMPARE(f.count("SELECT GROUP_CONCAT(id_penjualan) FROM penjualan"), 4);
    }

    void pullTransaksiRepairsTheMoney_data() {
        QTest::addColumn<QJsonObject>("money");
        QTest::addColumn<QList<qint64>>("expected"); // bayar, diterima, kembalian
        // bayar 50000 below diterima 65000 means the two came swapped, so they are exchanged and
        // kembalian becomes 65000 - 50000 = 15000.
        QTest::newRow("exchanged") << QJsonObject{{"bayar", 50000},
                                                  {"diterima", 65000},
                                                  {"total_harga", 50000},
                                                  {"diskon", 0}}
                                   << QList<qint64>{65000, 50000, 15000};
        // A bayar of 0 takes diterima's 70000, diterima becomes total minus discount, 60000, and
        // kembalian is 10000.
        QTest::newRow("bayar missing") << QJsonObject{{"bayar", 0},
                                                      {"diterima", 70000},
                                                      {"total_harga", 65000},
                                                      {"diskon", 5000}}
                                       << QList<qint64>{70000, 60000, 10000};
        // A non-zero kembalian from the server is kept, although 100000 - 60000 would give 40000.
        QTest::newRow("server kembalian kept") << QJsonObject{{"bayar", 100000},
                                                              {"diterima", 60000},
                                                              {"total_harga", 60000},
                                                              {"kembalian", 1234}}
                                               << QList<qint64>{100000, 60000, 1234};
        // A zero kembalian is worked out as bayar minus diterima, 10 - 0 = 10, and a diterima of 0
        // is not replaced.
        QTest::newRow("kembalian 0 is worked out") << QJsonObject{{"bayar", 10},
                                                                  {"diterima", 0},
                                                                  {"total_harga", 50},
                                                                  {"diskon", 0},
                                                                  {"kembalian", 0}}
                                                   << QList<qint64>{10, 0, 10};
        // A null diterima reads as 0 here, and kembalian uses total minus discount: 50000 - (45000
        // - 5000) = 10000.
        QTest::newRow("missing diterima counts as total minus discount")
            << QJsonObject{{"bayar", 50000},
                           {"diterima", QJsonValue::Null},
                           {"total_harga", 45000},
                           {"diskon", 5000}}
            << QList<qint64>{50000, 0, 10000};
    }
    void pullTransaksiRepairsTheMoney() {
        QFETCH(QJsonObject, money);
        QFETCH(QList<qint64>, expected);
        QJsonObject repaired = money;
        // Edits the object in place.
        pull_window::repairMoney(repaired);
        QCOMPARE((QList<qint64>{repaired["bayar"].toInteger(), repaired["diterima"].toInteger(),
                                repaired["kembalian"].toInteger()}),
                 expected);
        if (money.value("diterima").isNull())
            return; // diterima is NOT NULL: such a sale is skipped when written
        SyncFixture f;
        // The same money laid over a sale must be stored just as the helper computed it.
        QJsonObject row = sale(10);
        for (auto it = money.begin(); it != money.end(); ++it)
            row.insert(it.key(), it.value());
        pullWindow(f, transaksiReply({row}));
        const auto stored =
            sql::selectOne(f.db, "SELECT bayar, diterima, kembalian FROM penjualan");
        QCOMPARE((QList<qint64>{stored->value("bayar").toLongLong(),
                                stored->value("diterima").toLongLong(),
                                stored->value("kembalian").toLongLong()}),
                 expected);
    }

    void aBadServerRowIsSkippedAndTheRestWritten() {
        SyncFixture f;
        // A negative bayar makes this sale be skipped.
        QJsonObject negative = sale(11);
        negative.insert("bayar", -5);
        negative.insert("diterima", 0);
        // A missing total_harga also makes this sale be skipped.
        QJsonObject noTotal = sale(12);
        noTotal.remove("total_harga");
        // Only sale 13 stays. The purchase keyed by id is written as id_pembelian 4, and the
        // expense with a null deskripsi is skipped while expense 6 is written.
        pullWindow(f, transaksiReply(
                          {negative, noTotal, sale(13)},
                          {QJsonObject{{"id", 4}, {"id_supplier", 1}, {"bayar", 1}}},
                          {QJsonObject{{"id", 5}, {"deskripsi", QJsonValue::Null}, {"nominal", 1}},
                           QJsonObject{{"id", 6}, {"deskripsi", "Air"}, {"nominal", 1}}}));
        QCOMPARE(f.count("SELECT GROUP_CONCAT(id_penjualan) FROM penjualan"), 13);
        QCOMPARE(f.count("SELECT COUNT(*) FROM pembelian WHERE id_pembelian = 4"), 1);
        QCOMPARE(f.count("SELECT GROUP_CONCAT(id_pengeluaran) FROM pengeluaran"), 6);
    }

    void aPulledPurchaseKeepsItsLocalPaymentStatus() {
        SyncFixture f;
        // Locally, purchase 1 is owed and purchase 2 is paid; the server says the opposite of
        // each.
        f.addPembelian(1, 1, "hutang");
        f.addPembelian(2, 1, "lunas");
        pullWindow(f, transaksiReply({}, {QJsonObject{{"id_pembelian", 1},
                                                      {"id_supplier", 1},
                                                      {"status_bayar", "lunas"},
                                                      {"created_at", "2024-03-04T10:00:00"}},
                                          QJsonObject{{"id_pembelian", 2},
                                                      {"id_supplier", 1},
                                                      {"status_bayar", "hutang"},
                                                      {"created_at", "2024-03-04T10:00:00"}},
                                          QJsonObject{{"id_pembelian", 3}, {"id_supplier", 1}}}));
        const auto rows = sql::select(f.db, "SELECT status_bayar FROM pembelian");
        QCOMPARE(f.count("SELECT COUNT(*) FROM pembelian WHERE status_bayar = 'hutang' AND "
                         "id_pembelian = 1"),
                 1);
        // Purchase 2 stays lunas, and purchase 3, new and sent without a status, is stored as
        // lunas.
        QCOMPARE(f.count("SELECT COUNT(*) FROM pembelian WHERE status_bayar = 'lunas'"), 2);
        QCOMPARE(rows.size(), 3);
    }

    void pullTransaksiRefusal_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("message") << QByteArray("{\"status\":\"error\",\"message\":\"Token habis\"}")
                                 << "Token habis";
        QTest::newRow("no message")
            << QByteArray("{\"status\":\"error\"}") << "Pull transaksi gagal";
    }
    void pullTransaksiRefusal() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        SyncFixture f;
        f.addSale(1, 1);
        f.reply("pull-transaksi", reply);
        const auto outcome = f.run(f.sync->pullTransaksi("2024-01-01", "2024-03-05"));
        // The server's message is used, or a default text when there is none.
        QCOMPARE(outcome->errorAs<AppError>()->message(), message);
        // The refusal removes nothing.
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan"), 1);
        // The window is sent in the query string as dari and sampai.
        QCOMPARE(f.stub.last().target,
                 QByteArray("/api/v1/sync/pull-transaksi?dari=2024-01-01&sampai=2024-03-05"));
    }

    // A pull whose reply floods, never ends or nests without end fails before anything is
    // written: the shop's rows stay as they were.
    void hostilePullRepliesWriteNothing_data() {
        QTest::addColumn<QByteArray>("endpoint");
        QTest::addColumn<qint64>("floodBytes"); // -1: a deeply nested reply instead
        QTest::newRow("pull of 100 MB") << QByteArray("pull") << qint64(100LL * 1024 * 1024);
        QTest::newRow("pull nested deep") << QByteArray("pull") << qint64(-1);
        QTest::newRow("endless pull-transaksi") << QByteArray("pull-transaksi") << qint64(0);
        QTest::newRow("pull-transaksi nested deep") << QByteArray("pull-transaksi") << qint64(-1);
    }
    void hostilePullRepliesWriteNothing() {
        QFETCH(QByteArray, endpoint);
        QFETCH(qint64, floodBytes);
        SyncFixture f;
        f.addLamaCatalogue(1);
        // The sale is dated inside the pull's window, so a pull that got as far as writing would
        // replace it.
        f.addSale(1, 1, "2024-03-04T10:00:00.000000");
        // 200000 nested brackets sent as the data.
        if (floodBytes < 0)
            f.reply(endpoint.constData(), QByteArray(R"({"status":"success","data":)") +
                                              QByteArray(200000, '[') + QByteArray(200000, ']') +
                                              "}");
        else
            f.stub.setFlood(SyncFixture::path(endpoint.constData()), floodBytes);
        bool failed = false;
        if (endpoint == "pull")
            failed = bool(f.run(f.sync->pullData())->error);
        else
            failed = bool(f.run(f.sync->pullTransaksi("2024-03-01", "2024-03-05"))->error);
        QVERIFY(failed);
        // The category, the stock of 3 for product 1 and sale 1's two lines are all as they were.
        QCOMPARE(f.count("SELECT COUNT(*) FROM kategori WHERE nama_kategori = 'Lama'"), 1);
        QCOMPARE(f.count("SELECT stok FROM produk WHERE id_produk = 1"), 3);
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan_detail WHERE id_penjualan = 1"), 2);
    }

    // A pull writes what the server's copy changed; a sale it gives back as stored stays as it
    // is, lines and their ids included. Either way the result is the server's copy, the same
    // as a pull into a till that had none of it.
    void aPullWritesAgainOnlyWhatChanged_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("linesKept");
        // linesKept is true only where the server copy equals the stored one: nothing changed, or
        // a number sent as the text "5000".
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("a number sent as text") << "text" << true;
        QTest::newRow("the sale's money") << "diterima" << false;
        QTest::newRow("a line's quantity") << "jumlah" << false;
        QTest::newRow("a line fewer") << "fewer" << false;
        QTest::newRow("a line more") << "more" << false;
        QTest::newRow("a column the server leaves out") << "local" << false;
    }
    void aPullWritesAgainOnlyWhatChanged() {
        QFETCH(QString, change);
        QFETCH(bool, linesKept);
        SyncFixture f;
        // The first pull writes both sales into an empty till.
        pullWindow(f, transaksiReply({cloudSale(1), cloudSale(2)}));
        // Sale 1's line ids show whether its lines were deleted and written again.
        const auto lineIds = [&f] {
            return sql::select(f.db, "SELECT id_penjualan_detail FROM penjualan_detail WHERE "
                                     "id_penjualan = 1 ORDER BY 1");
        };
        const auto before = lineIds();

        QJsonObject changed = cloudSale(1);
        QJsonArray detail = changed["detail"].toArray();
        QJsonObject second = detail.at(1).toObject();
        if (change == "text")
            changed["bayar"] = "5000";
        if (change == "diterima")
            changed["diterima"] = 2500;
        if (change == "jumlah") {
            second["jumlah"] = 2;
            detail.replace(1, second);
        }
        if (change == "fewer")
            detail.removeLast();
        if (change == "more")
            detail.append(second);
        // The reply stays the same, but the stored rows now differ from it, so the pull must write
        // the sale again to match the server.
        if (change == "local")
            sql::exec(f.db, "UPDATE penjualan_detail SET updated_at = 'x' WHERE id_penjualan = 1");
        changed["detail"] = detail;
        const QByteArray reply = transaksiReply({changed, cloudSale(2)});
        pullWindow(f, reply);

        // A fresh till given the same reply is the expected result.
        SyncFixture fresh;
        pullWindow(fresh, reply);
        QCOMPARE(storedSales(f.db), storedSales(fresh.db));
        // The line ids stay the same only when nothing needed writing.
        QCOMPARE(lineIds() == before, linesKept);
    }

    // A pushed sale of the window whose server copy is bad data is gone after the pull, as is
    // one the server no longer has; a good copy stays.
    void aBadServerCopyOfAPushedSaleLeavesNoOldCopy() {
        SyncFixture f;
        pullWindow(f, transaksiReply({cloudSale(1), cloudSale(2), cloudSale(3)}));
        QJsonObject bad = cloudSale(1);
        bad["bayar"] = -5;
        bad["kembalian"] = 0;
        // Sale 1 comes back bad, sale 2 good, and sale 3 not at all.
        pullWindow(f, transaksiReply({bad, cloudSale(2)}));
        // Only sale 2 and its two lines remain, so the bad copy does not leave the old one in
        // place.
        QCOMPARE(f.count("SELECT GROUP_CONCAT(id_penjualan) FROM penjualan"), 2);
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan_detail"), 2);
    }

    // Only sales and purchases have lines: a "detail" on an expense is no line of anything.
    void anExpenseWithADetailKeyIsWrittenWithoutLines() {
        SyncFixture f;
        pullWindow(f, transaksiReply({}, {},
                                     {QJsonObject{{"id_pengeluaran", 7},
                                                  {"deskripsi", "Air"},
                                                  {"nominal", 1},
                                                  {"created_at", "2024-03-01T09:00:00"},
                                                  {"detail", QJsonArray{QJsonObject{{"x", 1}}}}}}));
        // The expense is written, and its detail key produces no lines.
        QCOMPARE(f.count("SELECT id_pengeluaran FROM pengeluaran"), 7);
    }

    void syncAllPullsThenPushesAndAsksForAReload() {
        SyncFixture f;
        // An unsynced sale that the push must send.
        f.addSale(2, 0);
        f.reply("pull", kMaster);
        f.reply("setting", "{\"status\":\"success\",\"data\":{\"nama_toko\":\"Toko A\"}}");
        f.reply("pull-transaksi", transaksiReply({sale(2), sale(3)}));
        f.reply("push", "{\"status\":\"success\"}");
        QSignalSpy reload(f.sync, &SyncService::reloadRequested);
        f.run(f.sync->syncAll());

        // The first message announces the start of the sync.
        QCOMPARE(f.env.notifier().entries().first().message,
                 "Memulai sinkronisasi data dengan server...");
        QVERIFY(f.env.notifier().contains(Notifier::Kind::Sukses,
                                          "Sinkronisasi berhasil diselesaikan"));
        QCOMPARE(reload.size(), 1);
        QCOMPARE(reload.first().first().toString(),
                 "Sinkronisasi berhasil. Halaman akan dimuat ulang.");
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan WHERE id_penjualan IN (2, 3)"), 2);
        // Sale 2, unsynced before, is pushed and then marked synced.
        QCOMPARE(f.count("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0"), 0);
        // The pushed sale carries its local id.
        QCOMPARE(
            f.lastBody("push")["penjualan"].toArray().first()["id_penjualan_lokal"].toInteger(), 2);
        QStringList order;
        // mid(13) strips the shared /api/v1/sync/ prefix seen in the request target checked above.
        for (const auto& request : f.stub.requests())
            order << QString::fromUtf8(request.path.mid(13));
        QCOMPARE(order, QStringList({"pull", "setting", "pull-transaksi", "push"}));
    }

    void syncAllFailureShowsTheErrorAndStops() {
        SyncFixture f;
        f.reply("pull", "{\"status\":\"error\",\"message\":\"Toko tidak ditemukan\"}");
        QSignalSpy reload(f.sync, &SyncService::reloadRequested);
        f.run(f.sync->syncAll());
        QCOMPARE(f.env.notifier().last().kind, Notifier::Kind::Error);
        QCOMPARE(f.env.notifier().lastMessage(), "Toko tidak ditemukan");
        QCOMPARE(reload.size(), 0);
        // The failed pull is the only request, so the later steps and the push never run.
        QCOMPARE(f.stub.requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSyncPull)
#include "test_sync_pull.moc"
