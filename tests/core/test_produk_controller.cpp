/*
 * Tests ProdukController: the codes and barcodes it makes, how it loads the product list on this
 * thread and on the thread pool, its add, edit and delete paths with the notices each one leaves,
 * in-place stock refresh, and per-product sales figures that leave returned sales out. The helpers
 * write rows straight to the database so a test starts from known data before the controller is
 * registered, because registering loads the list. runSteps drives real sales through a till and
 * real returns through a PenjualanController, so the sales figures are checked against rows that
 * the controllers wrote themselves. Each test builds its own TestEnv.
 */
#include "core/catalog/code_generator.h"
#include "core/controllers/penjualan_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/database/sql.h"
#include "held_thread_pool.h"
#include "test_env.h"
#include "test_transaksi_support.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// The record sets the usual fields and leaves id, code and barcode alone, so whatever addProduk
// stores there comes from the controller.
Produk newProduk(const QString& nama, qint64 idKategori = 1) {
    Produk p;
    p.id_kategori = idKategori;
    p.nama_produk = nama;
    p.merk = QStringLiteral("Merk");
    p.harga_beli = 3000;
    p.harga_jual = 5000;
    p.diskon = 0;
    p.stok = 10;
    p.is_synced = 0;
    return p;
}

// Inserts directly, bypassing the controller, with is_synced 1 and a fixed created_at. Tests use
// that to tell a stored row from one the controller wrote or changed. Returns the new id_produk.
qint64 storeProduk(TestEnv& env, const QString& kode, const QString& nama) {
    return sql::insert(env.db(), "produk",
                       {{"id_kategori", 1},
                        {"kode_produk", kode},
                        {"nama_produk", nama},
                        {"harga_beli", 1000},
                        {"harga_jual", 2000},
                        {"stok", 5},
                        {"created_at", "2024-01-01T08:00:00.000000"},
                        {"is_synced", 1}});
}

sql::Row produkRow(TestEnv& env, qint64 id) {
    return sql::selectOne(env.db(), "SELECT * FROM produk WHERE id_produk = ?", {id}).value();
}

qint64 countProduk(TestEnv& env) {
    return sql::selectOne(env.db(), "SELECT COUNT(*) AS n FROM produk")->value("n").toLongLong();
}

// The registry takes ownership and hands back a reference that stays valid for the test. Building
// the controller loads the list, so rows stored before this call are in it and rows stored after
// it are not.
ProdukController& registerController(TestEnv& env) {
    return env.registry().put(std::make_unique<ProdukController>(env.registry()));
}

using Figures = QHash<qint64, qint64>;

// The figures by their definition: every line summed per product, the sales with any return
// left out before grouping.
Figures groupedFigures(TestEnv& env) {
    // A sale with even one return row is left out as a whole, including its lines that were never
    // returned.
    Figures figures;
    for (const sql::Row& row : sql::select(
             env.db(), "SELECT id_produk, SUM(jumlah) AS n FROM penjualan_detail WHERE "
                       "id_penjualan NOT IN (SELECT DISTINCT id_penjualan FROM penjualan_return) "
                       "GROUP BY id_produk"))
        figures.insert(row.value("id_produk").toLongLong(), row.value("n").toLongLong());
    return figures;
}

// Runs steps on a till and the sales history: "sale 1x2 3x1" sells two of product 1 and one of
// product 3; "return 0 3x1" returns one of product 3 from the first sale made.
void runSteps(transaksi_test::Till& till, const QStringList& steps) {
    // The returns go through this PenjualanController, registered on the till's own registry.
    auto& history =
        till.env.registry().put(std::make_unique<PenjualanController>(till.env.registry()));
    // The ids of completed sales in the order they were made; the number after "return" indexes
    // this list.
    QList<qint64> sales;
    for (const QString& step : steps) {
        QStringList words = step.split(QLatin1Char(' '));
        const bool sale = words.takeFirst() == QLatin1String("sale");
        // The first word has already been taken by takeFirst, so for a return the next word is the
        // sale's index. An index with no such sale makes at() fail.
        const qint64 returned = sale ? 0 : sales.at(words.takeFirst().toInt());
        PenjualanController::Rows lines;
        for (const QString& word : words) {
            const qint64 idProduk = word.section(QLatin1Char('x'), 0, 0).toLongLong();
            const qint64 jumlah = word.section(QLatin1Char('x'), 1, 1).toLongLong();
            const Produk produk = Produk::fromMap(
                sql::selectOne(till.env.db(), "SELECT * FROM produk WHERE id_produk = ?",
                               {idProduk})
                    .value());
            // Only a sale fills the cart, one item per unit. The lines built below are used only
            // by a return.
            for (qint64 i = 0; sale && i < jumlah; ++i)
                till.controller->addToCart(produk);
            lines << QVariantMap{{"id_produk", idProduk},
                                 {"jumlah", jumlah},
                                 {"harga_jual", produk.harga_jual},
                                 {"subtotal", produk.harga_jual * jumlah}};
        }
        if (!sale) {
            // QVERIFY returns from this helper on failure, which is why the caller checks
            // QTest::currentTestFailed after runSteps.
            QVERIFY(history.prosesReturn(QStringLiteral("rusak"), returned, lines));
            continue;
        }
        // The payment must cover the cart for the transaction to go through; this amount covers
        // every step list in the data rows.
        till.controller->setUangBayar(1000000);
        // prosesTransaksi finishes later, so the test waits for it with QTRY_VERIFY before reading
        // the sale back.
        auto outcome = track(till.controller->prosesTransaksi());
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->error);
        // The new sale is taken to be the one with the largest id.
        sales << sql::selectOne(till.env.db(), "SELECT MAX(id_penjualan) AS id FROM penjualan")
                     ->value("id")
                     .toLongLong();
    }
}

} // namespace

class TestProdukController final : public QObject {
    Q_OBJECT
private slots:
    void produkCodeHasAtLeastSixDigits_data() {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("code");
        // The number is zero-padded to six digits after "P": 42 becomes P000042. A seventh digit
        // widens the code instead of being cut off.
        QTest::newRow("first") << 1LL << "P000001";
        QTest::newRow("42") << 42LL << "P000042";
        QTest::newRow("six digits") << 999999LL << "P999999";
        QTest::newRow("seven digits written in full") << 1234567LL << "P1234567";
    }
    void produkCodeHasAtLeastSixDigits() {
        QFETCH(qint64, number);
        QFETCH(QString, code);
        QCOMPARE(CodeGenerator::produkCode(number), code);
    }

    void generatedBarcodeDropsTheFirstThreeDigits_data() {
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<QString>("barcode");
        // "899" replaces the first three digits: 1709647392123 loses "170", leaving "9647392123",
        // and becomes 8999647392123. The fourteen-digit case loses "100" and keeps the remaining
        // eleven digits.
        QTest::newRow("thirteen digits") << 1709647392123LL << "8999647392123";
        QTest::newRow("fourteen digits") << 10000000000001LL << "89900000000001";
    }
    void generatedBarcodeDropsTheFirstThreeDigits() {
        QFETCH(qint64, msecs);
        QFETCH(QString, barcode);
        QCOMPARE(CodeGenerator::generatedBarcode(msecs), barcode);
    }

    void registeringLoadsTheListInCodeOrder() {
        TestEnv env;
        // Stored out of code order, so the order of the list shows the sort by kode_produk.
        storeProduk(env, "P000003", "Gula");
        storeProduk(env, "P000001", "Kopi");
        storeProduk(env, "P000002", "Teh");
        auto& controller = registerController(env);
        QCOMPARE(controller.produkList().size(), 3);
        QCOMPARE(controller.produkList().at(0).nama_produk, QStringLiteral("Kopi"));
        QCOMPARE(controller.produkList().at(1).nama_produk, QStringLiteral("Teh"));
        QCOMPARE(controller.produkList().at(2).nama_produk, QStringLiteral("Gula"));
        QVERIFY(!controller.isLoading());
        // A load that succeeds leaves no notice.
        QVERIFY(env.notifier().isEmpty());
    }

    void loadReadsEveryColumnIntoTheRecord() {
        TestEnv env;
        // One row fills every column, with a negative stock and a discount. The second row has no
        // barcode or merk, and diskon and is_synced are NULL.
        const qint64 full = sql::insert(env.db(), "produk",
                                        {{"id_kategori", 3},
                                         {"kode_produk", "P000001"},
                                         {"barcode", "8991234567890"},
                                         {"nama_produk", "Kopi"},
                                         {"merk", "Kapal"},
                                         {"harga_beli", 1500},
                                         {"diskon", 200},
                                         {"harga_jual", 2500},
                                         {"stok", -4},
                                         {"is_synced", 1}});
        const qint64 bare = storeProduk(env, "P000002", "Teh");
        sql::exec(env.db(), "UPDATE produk SET diskon = NULL, is_synced = NULL WHERE id_produk = ?",
                  {bare});
        auto& controller = registerController(env);
        QCOMPARE(controller.produkList().size(), 2);
        // The list holds exactly what the strict map reading of the same rows gives.
        QCOMPARE(controller.produkList().at(0).toMap(),
                 Produk::fromMap(produkRow(env, full)).toMap());
        QCOMPARE(controller.produkList().at(1).toMap(),
                 Produk::fromMap(produkRow(env, bare)).toMap());
        const Produk& kopi = controller.produkList().at(0);
        QCOMPARE(kopi.id_produk, std::optional<qint64>(full));
        QCOMPARE(kopi.barcode, std::optional<QString>("8991234567890"));
        QCOMPARE(kopi.merk, std::optional<QString>("Kapal"));
        // A negative stock is read as it stands.
        QCOMPARE(kopi.stok, -4);
        QCOMPARE(kopi.diskon, 200);
        const Produk& teh = controller.produkList().at(1);
        // Missing texts read as empty optionals, while NULL numbers read as 0.
        QVERIFY(!teh.barcode.has_value());
        QVERIFY(!teh.merk.has_value());
        QCOMPARE(teh.diskon, 0);
        QCOMPARE(teh.is_synced, 0);
    }

    void rowOfTheWrongTypeFailsTheLoad() {
        TestEnv env;
        storeProduk(env, "P000001", "Kopi");
        auto& controller = registerController(env);
        const qint64 broken = storeProduk(env, "P000002", "Teh");
        // SQLite accepts a text in the integer column, so the failure comes from reading the row,
        // and the message names the column.
        sql::exec(env.db(), "UPDATE produk SET stok = 'banyak' WHERE id_produk = ?", {broken});
        controller.fetchProduk();
        // The failed load keeps the list from the earlier load, which held only Kopi.
        QCOMPARE(controller.produkList().size(), 1);
        QVERIFY(!controller.isLoading());
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal memuat produk: "));
        QVERIFY(env.notifier().lastMessage().contains("stok"));
    }

    void fetchTogglesLoadingAroundOneListChange() {
        TestEnv env;
        auto& controller = registerController(env);
        QSignalSpy loading(&controller, &ProdukController::isLoadingChanged);
        QSignalSpy listChanged(&controller, &ProdukController::produkListChanged);
        bool loadingDuringChange = false;
        // Records isLoading at the moment the list changes, to show that the change happens inside
        // the loading window.
        connect(&controller, &ProdukController::produkListChanged, this,
                [&] { loadingDuringChange = controller.isLoading(); });
        storeProduk(env, "P000001", "Kopi");
        controller.fetchProduk();
        // Two loading changes, on and then off, around exactly one list change.
        QCOMPARE(loading.count(), 2);
        QCOMPARE(listChanged.count(), 1);
        QVERIFY(loadingDuringChange);
        QVERIFY(!controller.isLoading());
        QCOMPARE(controller.produkList().size(), 1);
    }

    void backgroundLoadHandsOverTheListInOneChange() {
        TestEnv env;
        // Teh is stored first and has the later code, so Kopi coming first shows the background
        // read sorts as well.
        storeProduk(env, "P000002", "Teh");
        storeProduk(env, "P000001", "Kopi");
        std::optional<HeldThreadPool> pool;
        pool.emplace();
        auto& controller = env.registry().put(std::make_unique<ProdukController>(
            env.registry(), nullptr, ProdukController::FirstLoad::InBackground));
        QSignalSpy listChanged(&controller, &ProdukController::produkListChanged);
        QVERIFY(controller.isLoading());
        QVERIFY(!controller.isListReady());
        QVERIFY(controller.produkList().isEmpty());
        // A second call while the read runs is answered by that read.
        controller.loadProduk();
        // Resetting the pool lets the background read finish; QTRY_VERIFY then spins the event
        // loop until the list is handed over.
        pool.reset();
        QTRY_VERIFY(!controller.isLoading());
        QVERIFY(controller.isListReady());
        // One list change covers both the constructor's read and the second call.
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(controller.produkList().size(), 2);
        QCOMPARE(controller.produkList().first().nama_produk, QStringLiteral("Kopi"));
    }

    void backgroundLoadGivesWayToANewerListAndKeepsNewStock() {
        TestEnv env;
        const qint64 kopi = storeProduk(env, "P000001", "Kopi");
        auto& controller = registerController(env);
        QSignalSpy listChanged(&controller, &ProdukController::produkListChanged);
        QSignalSpy stokChanged(&controller, &ProdukController::stokChanged);

        // A write reloads the list on this thread while a pool read is on its way: the read's
        // older list is dropped.
        std::optional<HeldThreadPool> pool;
        pool.emplace();
        controller.loadProduk();
        QVERIFY(controller.isLoading());
        // addProduk reloads at once, giving two products, while the older pool read stays pending,
        // which keeps isLoading true.
        controller.addProduk(newProduk("Teh Botol"));
        QCOMPARE(controller.produkList().size(), 2);
        QVERIFY(controller.isLoading());
        pool.reset();
        QTRY_VERIFY(!controller.isLoading());
        // The only list change is addProduk's: the pool read's list, which lacks Teh Botol, is not
        // handed over.
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(controller.produkList().size(), 2);

        // A call after that reload, while the stale read still runs, is not answered by it.
        pool.emplace();
        controller.loadProduk();
        // The synchronous fetch is the second list change. The loadProduk after it must start a
        // read of its own, which gives the third.
        controller.fetchProduk();
        QCOMPARE(listChanged.count(), 2);
        controller.loadProduk();
        pool.reset();
        QTRY_VERIFY(!controller.isLoading());
        QCOMPARE(listChanged.count(), 3);

        // Stock changed by a sale while a read is on its way is read again into its list.
        pool.emplace();
        controller.loadProduk();
        sql::exec(env.db(), "UPDATE produk SET stok = 2 WHERE id_produk = ?", {kopi});
        // refreshStok writes the new stock into the current list at once.
        controller.refreshStok({kopi});
        QCOMPARE(controller.produkList().first().stok, 2);
        pool.reset();
        QTRY_VERIFY(!controller.isLoading());
        QCOMPARE(listChanged.count(), 4);
        // The read that finishes later hands over its list with the stock read again, so it still
        // shows 2 rather than the 1 or 5 from before the update.
        QCOMPARE(controller.produkList().first().stok, 2);
        QVERIFY(stokChanged.count() >= 2);
    }

    // Expected names: an empty name means findByCode finds nothing.
    void findByCodeReadsTheFirstExactCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nama");
        QTest::newRow("barcode") << "8990000000002"
                                 << "Teh";
        QTest::newRow("kode_produk") << "P000003"
                                     << "Gula";
        // Another product's barcode is this code too; the list's order keeps the first.
        QTest::newRow("shared code") << "P000001"
                                     << "Kopi";
        // Matching is exact: lower case, a prefix of a barcode and an empty code all find nothing.
        QTest::newRow("letter case matters") << "p000003"
                                             << "";
        QTest::newRow("part of a code") << "899000000000"
                                        << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void findByCodeReadsTheFirstExactCode() {
        QFETCH(QString, code);
        QFETCH(QString, nama);
        TestEnv env;
        storeProduk(env, "P000001", "Kopi");
        const qint64 teh = storeProduk(env, "P000002", "Teh");
        const qint64 gula = storeProduk(env, "P000003", "Gula");
        sql::exec(env.db(), "UPDATE produk SET barcode = '8990000000002' WHERE id_produk = ?",
                  {teh});
        sql::exec(env.db(), "UPDATE produk SET barcode = 'P000001' WHERE id_produk = ?", {gula});
        auto& controller = registerController(env);
        const std::optional<Produk> found = controller.findByCode(code);
        QCOMPARE(found ? found->nama_produk : QString(), nama);
    }

    void firstProductGetsP000001AndAGeneratedBarcode() {
        TestEnv env;
        // The fixed clock makes created_at and the generated barcode known in advance.
        env.clock().set(QDateTime::fromMSecsSinceEpoch(1709647392123LL));
        auto& controller = registerController(env);
        QSignalSpy listChanged(&controller, &ProdukController::produkListChanged);

        controller.addProduk(newProduk("Teh Botol"));

        const auto rows = sql::select(env.db(), "SELECT * FROM produk");
        QCOMPARE(rows.size(), 1);
        const sql::Row& row = rows.first();
        QCOMPARE(row.value("kode_produk").toString(), QStringLiteral("P000001"));
        // The barcode is generatedBarcode of the clock's milliseconds and is 13 characters long.
        QCOMPARE(row.value("barcode").toString(), QStringLiteral("8999647392123"));
        QCOMPARE(row.value("barcode").toString().size(), 13);
        // A new row gets created_at from the clock, no updated_at and is_synced 0, so it counts as
        // not yet synced.
        QCOMPARE(row.value("created_at").toString(), env.clock().nowIso());
        QVERIFY(row.value("updated_at").isNull());
        QCOMPARE(row.value("is_synced").toLongLong(), 0);
        QCOMPARE(row.value("harga_jual").toLongLong(), 5000);
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(controller.produkList().size(), 1);
        // Exactly one notice, the success notice, so adding reports nothing else.
        QCOMPARE(env.notifier().entries().size(), 1);
        QVERIFY(env.notifier().contains(Notifier::Kind::Sukses,
                                        "Produk \"Teh Botol\" berhasil ditambahkan"));
    }

    void generatedCodeSkipsTakenCodes_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");
        // The code starts at the stored count plus one and moves up past any code taken as exact
        // text. With P000002 and P000003 stored, the count is 2, P000003 is taken and P000004 is
        // used; the free P000001 is not reused.
        QTest::newRow("empty table") << QStringList{} << "P000001";
        QTest::newRow("41 stored") << [] {
            QStringList codes;
            for (int i = 1; i <= 41; ++i)
                codes << CodeGenerator::produkCode(i);
            return codes;
        }() << "P000042";
        QTest::newRow("count+1 taken after a delete")
            << QStringList{"P000002", "P000003"} << "P000004";
        // A count of 4 gives P000005, which is taken, so P000006 is used, below the taken P000007.
        QTest::newRow("several taken in a row")
            << QStringList{"P000003", "P000004", "P000005", "P000007"} << "P000006";
        // P0000003 and X000003 are not the exact text P000003, so the count of 2 leads straight to
        // P000003.
        QTest::newRow("other forms do not block")
            << QStringList{"P0000003", "X000003"} << "P000003";
    }
    void generatedCodeSkipsTakenCodes() {
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        TestEnv env;
        for (int i = 0; i < stored.size(); ++i)
            storeProduk(env, stored.at(i), QStringLiteral("Lama %1").arg(i));
        auto& controller = registerController(env);

        controller.addProduk(newProduk("Baru"));

        const auto row =
            sql::selectOne(env.db(), "SELECT kode_produk FROM produk WHERE nama_produk = 'Baru'");
        QVERIFY(row);
        QCOMPARE(row->value("kode_produk").toString(), expected);
        // Every stored product is still there with its own code.
        for (int i = 0; i < stored.size(); ++i) {
            const auto old = sql::selectOne(
                env.db(), "SELECT nama_produk FROM produk WHERE kode_produk = ?", {stored.at(i)});
            QVERIFY(old);
            QCOMPARE(old->value("nama_produk").toString(), QStringLiteral("Lama %1").arg(i));
        }
        // Exactly one new row: no stored product was replaced.
        QCOMPARE(countProduk(env), stored.size() + 1);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Sukses);
    }

    void codeAfterADeleteThroughTheController() {
        TestEnv env;
        auto& controller = registerController(env);
        controller.addProduk(newProduk("A"));
        controller.addProduk(newProduk("B"));
        controller.addProduk(newProduk("C"));
        const qint64 idA = controller.produkList().at(0).id_produk.value();
        // idA is at index 0 because the list is in code order and A has P000001.
        controller.deleteProduk(idA);
        controller.addProduk(newProduk("D"));
        QStringList codes;
        for (const Produk& p : controller.produkList())
            codes << p.nama_produk + "=" + p.kode_produk.value_or("-");
        // After the delete, the count is 2, so the new code starts at P000003, which C holds, and
        // D gets P000004.
        QCOMPARE(codes, (QStringList{"B=P000002", "C=P000003", "D=P000004"}));
    }

    void typedBarcodeAndCodeAreKept_data() {
        QTest::addColumn<std::optional<QString>>("kode");
        QTest::addColumn<std::optional<QString>>("barcode");
        QTest::addColumn<QString>("expectedKode");
        QTest::addColumn<QString>("expectedBarcode");
        QTest::newRow("typed barcode")
            << std::optional<QString>() << std::optional<QString>("ABC-123") << "P000001"
            << "ABC-123";
        // An empty typed barcode is kept as it is and is not replaced by a generated one.
        QTest::newRow("empty barcode counts as one")
            << std::optional<QString>() << std::optional<QString>("") << "P000001"
            << "";
        // A null QString inside an engaged optional is stored as an empty text; the isNull check
        // below makes sure it is not NULL.
        QTest::newRow("null but present barcode stays a text")
            << std::optional<QString>() << std::optional<QString>(QString()) << "P000001"
            << "";
        QTest::newRow("own code") << std::optional<QString>("K-01") << std::optional<QString>("1")
                                  << "K-01"
                                  << "1";
    }
    void typedBarcodeAndCodeAreKept() {
        QFETCH(std::optional<QString>, kode);
        QFETCH(std::optional<QString>, barcode);
        QFETCH(QString, expectedKode);
        QFETCH(QString, expectedBarcode);
        TestEnv env;
        auto& controller = registerController(env);
        Produk p = newProduk("Kopi");
        p.kode_produk = kode;
        p.barcode = barcode;
        controller.addProduk(p);
        const auto row = sql::selectOne(env.db(), "SELECT * FROM produk");
        QVERIFY(row);
        QCOMPARE(row->value("kode_produk").toString(), expectedKode);
        QCOMPARE(row->value("barcode").toString(), expectedBarcode);
        QVERIFY(!row->value("barcode").isNull());
    }

    void takenNameOrCodeFailsAndLeavesTheStoredProduct_data() {
        QTest::addColumn<QString>("nama");
        QTest::addColumn<std::optional<QString>>("kode");
        QTest::newRow("taken name") << "Kopi" << std::optional<QString>();
        // The name is free but the code P000001 is Kopi's, so the UNIQUE constraint rejects the
        // row.
        QTest::newRow("taken code") << "Teh" << std::optional<QString>("P000001");
    }
    void takenNameOrCodeFailsAndLeavesTheStoredProduct() {
        QFETCH(QString, nama);
        QFETCH(std::optional<QString>, kode);
        TestEnv env;
        const qint64 id = storeProduk(env, "P000001", "Kopi");
        const sql::Row before = produkRow(env, id);
        auto& controller = registerController(env);
        QSignalSpy listChanged(&controller, &ProdukController::produkListChanged);

        Produk p = newProduk(nama);
        p.kode_produk = kode;
        controller.addProduk(p);

        QCOMPARE(countProduk(env), 1);
        // The stored row compares equal column by column, so a failed add changes nothing.
        QCOMPARE(produkRow(env, id), before);
        // A failed add does not reload the list.
        QCOMPARE(listChanged.count(), 0);
        QCOMPARE(env.notifier().entries().size(), 1);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal menambahkan produk: "));
        QVERIFY(env.notifier().lastMessage().contains("UNIQUE"));
    }

    void blankNameIsRefusedAndNameIsTrimmed() {
        TestEnv env;
        auto& controller = registerController(env);
        // A name made only of spaces is refused before anything is written, with the message given
        // below.
        controller.addProduk(newProduk("   "));
        QCOMPARE(countProduk(env), 0);
        QCOMPARE(env.notifier().lastMessage(),
                 QStringLiteral("Gagal menambahkan produk: Nama produk wajib diisi"));

        // The name is trimmed before it is stored and before it goes into the notice.
        controller.addProduk(newProduk("  Kopi Susu  "));
        QCOMPARE(controller.produkList().size(), 1);
        QCOMPARE(controller.produkList().first().nama_produk, QStringLiteral("Kopi Susu"));
        QCOMPARE(env.notifier().lastMessage(),
                 QStringLiteral("Produk \"Kopi Susu\" berhasil ditambahkan"));
    }

    void editKeepsIdCodeAndCreatedAt() {
        TestEnv env;
        auto& controller = registerController(env);
        controller.addProduk(newProduk("Kopi"));
        const Produk stored = controller.produkList().first();
        const sql::Row before = produkRow(env, *stored.id_produk);
        // The row is marked synced so the test can see the edit clear the flag.
        sql::exec(env.db(), "UPDATE produk SET is_synced = 1");

        // Advances the clock by one hour so that updated_at differs from created_at.
        env.clock().advance(3600 * 1000);
        Produk edited = stored;
        edited.nama_produk = "Kopi Hitam";
        edited.harga_jual = 6000;
        edited.stok = 7;
        // A reset merk must store NULL.
        edited.merk.reset();
        edited.kode_produk =
            "P999999"; // a stray code in the record does not replace the stored one
        // The record says synced, but an edit still stores is_synced 0.
        edited.is_synced = 1;
        // Cleared so that only the notices from updateProduk are counted.
        env.notifier().clear();
        controller.updateProduk(edited);

        const sql::Row after = produkRow(env, *stored.id_produk);
        QCOMPARE(after.value("id_produk"), before.value("id_produk"));
        QCOMPARE(after.value("kode_produk"), before.value("kode_produk"));
        QCOMPARE(after.value("created_at"), before.value("created_at"));
        QCOMPARE(after.value("barcode"), before.value("barcode"));
        QCOMPARE(after.value("nama_produk").toString(), QStringLiteral("Kopi Hitam"));
        QCOMPARE(after.value("harga_jual").toLongLong(), 6000);
        QCOMPARE(after.value("stok").toLongLong(), 7);
        QVERIFY(after.value("merk").isNull());
        QCOMPARE(after.value("updated_at").toString(), env.clock().nowIso());
        QCOMPARE(after.value("is_synced").toLongLong(), 0);
        QCOMPARE(env.notifier().entries().size(), 1);
        QVERIFY(env.notifier().contains(Notifier::Kind::Sukses, "Produk diperbarui"));
        QCOMPARE(controller.produkList().first().nama_produk, QStringLiteral("Kopi Hitam"));
    }

    void editToATakenNameFailsAndKeepsTheRow() {
        TestEnv env;
        storeProduk(env, "P000001", "Kopi");
        const qint64 id = storeProduk(env, "P000002", "Teh");
        const sql::Row before = produkRow(env, id);
        auto& controller = registerController(env);
        // The edited record is read from the stored row, so only the name differs.
        Produk edited = Produk::fromMap(before);
        edited.nama_produk = "Kopi";
        controller.updateProduk(edited);
        QCOMPARE(produkRow(env, id), before);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal memperbarui: "));
        // A failed edit does not also report success.
        QVERIFY(!env.notifier().contains(Notifier::Kind::Sukses, "Produk diperbarui"));
    }

    void editOfAMissingProductIsAnError() {
        TestEnv env;
        auto& controller = registerController(env);
        Produk ghost = newProduk("Hantu");
        // An id that no row has: the edit reports an error instead of inserting.
        ghost.id_produk = 999;
        controller.updateProduk(ghost);
        QCOMPARE(env.notifier().entries().size(), 1);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QCOMPARE(env.notifier().lastMessage(),
                 QStringLiteral("Gagal memperbarui: Produk tidak ditemukan"));
        QCOMPARE(countProduk(env), 0);
    }

    void deleteRemovesOnlyTheProduct() {
        TestEnv env;
        const qint64 kopi = storeProduk(env, "P000001", "Kopi");
        storeProduk(env, "P000002", "Teh");
        // A sale line for Kopi, written straight into the table.
        sql::insert(env.db(), "penjualan_detail",
                    {{"id_penjualan", 1},
                     {"id_produk", kopi},
                     {"harga_jual", 2000},
                     {"jumlah", 2},
                     {"subtotal", 4000}});
        auto& controller = registerController(env);
        controller.deleteProduk(kopi);
        QCOMPARE(countProduk(env), 1);
        QCOMPARE(controller.produkList().size(), 1);
        QCOMPARE(controller.produkList().first().nama_produk, QStringLiteral("Teh"));
        // The sale line is still there after the delete, so a deleted product's sales stay in the
        // history.
        QCOMPARE(sql::select(env.db(), "SELECT * FROM penjualan_detail WHERE id_produk = ?", {kopi})
                     .size(),
                 1);
        QCOMPARE(env.notifier().entries().size(), 1);
        QVERIFY(env.notifier().contains(Notifier::Kind::Sukses, "Produk berhasil dihapus"));
    }

    void failedDeleteShowsAnErrorAndSkipsTheReload() {
        TestEnv env;
        const qint64 id = storeProduk(env, "P000001", "Kopi");
        auto& controller = registerController(env);
        // Dropping the table makes the delete fail.
        sql::exec(env.db(), "DROP TABLE produk");
        QSignalSpy listChanged(&controller, &ProdukController::produkListChanged);
        controller.deleteProduk(id);
        // A failed delete does not reload the list.
        QCOMPARE(listChanged.count(), 0);
        QCOMPARE(env.notifier().entries().size(), 1);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal menghapus produk: "));
    }

    void bulkDeleteIsOneTransactionAndOneReload() {
        TestEnv env;
        const qint64 kopi = storeProduk(env, "P000001", "Kopi");
        const qint64 teh = storeProduk(env, "P000002", "Teh");
        storeProduk(env, "P000003", "Gula");
        const qint64 susu = storeProduk(env, "P000004", "Susu");
        auto& controller = registerController(env);
        QSignalSpy listChanged(&controller, &ProdukController::produkListChanged);
        controller.deleteProdukList({kopi, teh, susu});
        QCOMPARE(countProduk(env), 1);
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(controller.produkList().size(), 1);
        QCOMPARE(controller.produkList().first().nama_produk, QStringLiteral("Gula"));
        // A single reload, but one success notice for each deleted product.
        QCOMPARE(env.notifier().entries().size(), 3);
        for (const auto& entry : env.notifier().entries()) {
            QCOMPARE(entry.kind, Notifier::Kind::Sukses);
            QCOMPARE(entry.message, QStringLiteral("Produk berhasil dihapus"));
        }
    }

    void failedBulkDeleteDeletesNone() {
        TestEnv env;
        const qint64 kopi = storeProduk(env, "P000001", "Kopi");
        const qint64 teh = storeProduk(env, "P000002", "Teh");
        auto& controller = registerController(env);
        // The trigger aborts any delete of Teh, so deleting the list fails partway.
        sql::exec(env.db(), "CREATE TRIGGER keep_teh BEFORE DELETE ON produk WHEN old.nama_produk "
                            "= 'Teh' BEGIN SELECT RAISE(ABORT, 'produk terkunci'); END");
        QSignalSpy listChanged(&controller, &ProdukController::produkListChanged);
        controller.deleteProdukList({kopi, teh});
        // Both rows remain, Kopi included, so the deletes done before the abort were rolled back.
        QCOMPARE(countProduk(env), 2);
        QCOMPARE(listChanged.count(), 0);
        QCOMPARE(env.notifier().entries().size(), 1);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal menghapus produk: "));
        // The error notice carries the trigger's message.
        QVERIFY(env.notifier().lastMessage().contains("produk terkunci"));
    }

    // A list read off this thread is handed over whole; a change made to the list while the
    // read ran (a sale's new stock) is not lost to an older read.
    void aBackgroundReloadKeepsAChangeMadeMeanwhile() {
        TestEnv env;
        const qint64 kopi = storeProduk(env, "P000001", "Kopi");
        auto& controller = registerController(env);
        // Teh is stored after the controller was registered, so only the background reload can
        // bring it in.
        storeProduk(env, "P000002", "Teh");
        QSignalSpy listChanged(&controller, &ProdukController::produkListChanged);
        auto reload = track(controller.reloadInBackground());
        sql::exec(env.db(), "UPDATE produk SET stok = 77 WHERE id_produk = ?", {kopi});
        // The stock change reaches the list while the reload is still running.
        controller.refreshStok({kopi});
        QTRY_VERIFY(reload->done);
        QVERIFY(!reload->error);
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(controller.produkList().size(), 2);
        // The reload's list keeps the 77 set meanwhile instead of the stock it read before the
        // update.
        QCOMPARE(controller.produkList().at(0).stok, 77);
        QCOMPARE(controller.produkList().at(1).nama_produk, QStringLiteral("Teh"));
        QVERIFY(!controller.isLoading());
        QVERIFY(env.notifier().isEmpty());
    }

    void refreshedStockEqualsTheDatabaseInPlace() {
        TestEnv env;
        const qint64 kopi = storeProduk(env, "P000001", "Kopi");
        storeProduk(env, "P000002", "Teh");
        const qint64 gula = storeProduk(env, "P000003", "Gula");
        auto& controller = registerController(env);
        // Every stored stock drops by 3, but only Kopi and Gula are refreshed.
        sql::exec(env.db(), "UPDATE produk SET stok = stok - 3");
        QSignalSpy listChanged(&controller, &ProdukController::produkListChanged);
        QSignalSpy stokChanged(&controller, &ProdukController::stokChanged);
        controller.refreshStok({kopi, gula});
        QCOMPARE(listChanged.count(), 0);
        // One stokChanged and no list change: the refresh edits the list in place.
        QCOMPARE(stokChanged.count(), 1);
        // The two products named follow the database; the other keeps what was loaded.
        const sql::Rows stored = sql::select(env.db(), "SELECT * FROM produk ORDER BY kode_produk");
        QCOMPARE(controller.produkList().size(), stored.size());
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const Produk& p = controller.produkList().at(i);
            QCOMPARE(p.nama_produk, stored.at(i).value("nama_produk").toString());
            // Teh was not refreshed, so the list still shows its loaded stock, which is the stored
            // value plus 3.
            const qint64 expected = stored.at(i).value("stok").toLongLong() +
                                    (p.nama_produk == QStringLiteral("Teh") ? 3 : 0);
            QCOMPARE(p.stok, expected);
        }

        // A product deleted behind the list's back makes it reload.
        sql::exec(env.db(), "DELETE FROM produk WHERE id_produk = ?", {kopi});
        // A named product missing from the database makes refreshStok reload the whole list: Teh
        // and Gula remain.
        controller.refreshStok({kopi, gula});
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(controller.produkList().size(), 2);
        QVERIFY(env.notifier().isEmpty());
    }

    void failedLoadKeepsTheListAndClearsLoading() {
        TestEnv env;
        storeProduk(env, "P000001", "Kopi");
        auto& controller = registerController(env);
        sql::exec(env.db(), "DROP TABLE produk");
        controller.fetchProduk();
        // The failed load keeps the single product already listed.
        QCOMPARE(controller.produkList().size(), 1);
        QVERIFY(!controller.isLoading());
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal memuat produk: "));
    }

    void salesDataLeavesOutReturnedSales() {
        TestEnv env;
        auto& controller = registerController(env);
        const auto line = [&](qint64 sale, qint64 produk, qint64 jumlah) {
            sql::insert(env.db(), "penjualan_detail",
                        {{"id_penjualan", sale},
                         {"id_produk", produk},
                         {"harga_jual", 1000},
                         {"jumlah", jumlah},
                         {"subtotal", 1000 * jumlah}});
        };
        line(1, 10, 2);
        line(1, 20, 3);
        // Sale 2 has a return, so both its lines are left out, the 5 of product 10 included.
        line(2, 10, 5); // sale 2 has a return of its other line only: all of it is left out
        line(2, 20, 1);
        line(3, 10, 1);
        // Sale 4 has two return rows and is left out once, so product 30 has no figure at all.
        line(4, 30, 9); // only sold in a returned sale
        sql::insert(env.db(), "penjualan_return",
                    {{"id_penjualan", 2}, {"total_item", 1}, {"total_refund", 1000}});
        sql::insert(env.db(), "penjualan_return",
                    {{"id_penjualan", 4}, {"total_item", 9}, {"total_refund", 9000}});
        sql::insert(env.db(), "penjualan_return",
                    {{"id_penjualan", 4}, {"total_item", 0}, {"total_refund", 0}});

        const auto salesData = controller.fetchSalesData();
        QVERIFY(salesData);
        // Product 10 is 2 from sale 1 plus 1 from sale 3; product 20 is the 3 from sale 1.
        const QHash<qint64, qint64> expected{{10, 3}, {20, 3}};
        QCOMPARE(*salesData, expected);
    }

    void salesDataAfterSalesAndReturns_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<Figures>("expected");
        QTest::newRow("one sale") << QStringList{"sale 1x2 2x1"} << Figures{{1, 2}, {2, 1}};
        QTest::newRow("two sales of one product")
            << QStringList{"sale 1x2", "sale 1x3 3x1"} << Figures{{1, 5}, {3, 1}};
        QTest::newRow("a return leaves its whole sale out")
            << QStringList{"sale 1x2 2x1", "sale 1x3", "return 0 2x1"} << Figures{{1, 3}};
        QTest::newRow("a second return of that sale changes nothing")
            << QStringList{"sale 1x2 2x1", "sale 1x3", "return 0 2x1", "return 0 1x1"}
            << Figures{{1, 3}};
        QTest::newRow("a product sold only in returned sales has no figure")
            << QStringList{"sale 3x4", "sale 1x1", "sale 3x1 2x2", "return 0 3x4", "return 2 3x1"}
            << Figures{{1, 1}};
        QTest::newRow("a sale after a return counts")
            << QStringList{"sale 1x1", "return 0 1x1", "sale 1x2 3x1"} << Figures{{1, 2}, {3, 1}};
        QTest::newRow("every sale returned")
            << QStringList{"sale 2x1", "return 0 2x1"} << Figures{};
    }

    void salesDataAfterSalesAndReturns() {
        QFETCH(QStringList, steps);
        QFETCH(Figures, expected);
        transaksi_test::Till till(transaksi_test::Till::Service::None);
        // Product ids 1 to 3 match the numbers used in the steps.
        for (qint64 id = 1; id <= 3; ++id)
            transaksi_test::storeProduk(
                till.env,
                transaksi_test::produk(id, QStringLiteral("Produk %1").arg(id), 1000 * id, 100));
        auto& controller = registerController(till.env);
        runSteps(till, steps);
        // runSteps cannot fail this test by returning, so a failure inside it is checked for here
        // before the figures are compared.
        if (QTest::currentTestFailed())
            return;

        // First the SQL definition and then the controller's own read must give the expected
        // figures.
        QCOMPARE(groupedFigures(till.env), expected);
        QCOMPARE(controller.fetchSalesData(), std::optional<Figures>(expected));
        // The page reads them on the thread pool: the same figures.
        auto loaded = track(controller.loadSalesData());
        QTRY_VERIFY(loaded->done);
        QVERIFY(!loaded->error);
        // The pool read gives the same figures. value holds the optional the read returned.
        QCOMPARE(*loaded->value, std::optional<Figures>(expected));
        // No notice may report a failed load, even though the figures matched.
        for (const RecordingNotifier::Entry& toast : till.env.notifier().entries())
            QVERIFY2(!toast.message.startsWith("Gagal memuat data penjualan"),
                     qPrintable(toast.message));
    }

    void salesDataIsEmptyWithoutSales() {
        TestEnv env;
        auto& controller = registerController(env);
        const auto salesData = controller.fetchSalesData();
        // With no sales the result is an empty hash, not nullopt, and no notice is left.
        QVERIFY(salesData);
        QVERIFY(salesData->isEmpty());
        QVERIFY(env.notifier().isEmpty());
    }

    void failedSalesDataIsReported() {
        TestEnv env;
        auto& controller = registerController(env);
        // Dropping the return table makes the sales read fail.
        sql::exec(env.db(), "DROP TABLE penjualan_return");
        QVERIFY(!controller.fetchSalesData());
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal memuat data penjualan: "));
    }

    void failedSalesDataReadOnThePoolIsReported() {
        TestEnv env;
        auto& controller = registerController(env);
        sql::exec(env.db(), "DROP TABLE penjualan_return");
        auto loaded = track(controller.loadSalesData());
        QTRY_VERIFY(loaded->done);
        // The pool task itself ends without error; the failure shows up as a nullopt value and an
        // error notice.
        QVERIFY(!loaded->error);
        QCOMPARE(*loaded->value, std::nullopt);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal memuat data penjualan: "));
    }
};

// QTEST_GUILESS_MAIN supplies main() with a QCoreApplication.
QTEST_GUILESS_MAIN(TestProdukController)
#include "test_produk_controller.moc"
