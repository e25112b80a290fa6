/*
 * Tests the purchase controller against a TestEnv database. The Shop fixture stores two products,
 * with stock 10 and 3, and one supplier, then registers the controller in the environment's
 * registry. The tests drive the cart through addToCart, ubahJumlah and ubahHarga and save it with
 * simpan. They then read the stored rows, stock and notices back through sql and the helpers from
 * test_transaksi_support. SQLite triggers that RAISE(ABORT) make a chosen insert or delete fail
 * partway, which checks that a failed save or delete leaves no rows and no stock change behind.
 */
#include "core/controllers/pembelian_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/database/sql.h"
#include "core/kasir/transaction_listener.h"
#include "test_transaksi_support.h"

#include <QSignalSpy>
#include <QTest>

using namespace transaksi_test;

namespace {

// Counts calls to triggerAfterTransaction, so tests can tell which operations notify the listener.
struct CountingListener final : TransactionListener {
    int calls = 0;
    void triggerAfterTransaction() override { ++calls; }
};

// Builds a fresh environment per test. The controller pointer refers to the object owned by the
// registry and stays valid as long as env does.
struct Shop {
    TestEnv env;
    Produk teh;
    Produk kopi;
    qint64 idSupplier = 0;
    PembelianController* controller = nullptr;

    Shop() {
        teh = storeProduk(env, produk(1, "Teh", 5000, 10));
        kopi = storeProduk(env, produk(2, "Kopi", 8000, 3));
        // The supplier id is kept so simpan can link the saved header to it.
        idSupplier = sql::insert(env.db(), "supplier",
                                 {{"nama", "CV Maju"}, {"created_at", "2024-01-01T08:00:00"}});
        controller = &env.registry().put(std::make_unique<PembelianController>(env.registry()));
    }
    // Lists the product ids in cart order. id_produk is dereferenced, so every cart line is
    // expected to carry one.
    QList<qint64> idsInCart() const {
        QList<qint64> ids;
        for (const auto& item : controller->cartPembelian())
            ids << *item.produk.id_produk;
        return ids;
    }
};

} // namespace

class TestPembelianController final : public QObject {
    Q_OBJECT
private slots:
    // Adding Teh a second time raises its quantity instead of adding a line, so the cart ends as
    // [1, 2] with quantities 2 and 1. The total 2 * 2500 + 4000 implies buying prices of 2500 for
    // Teh and 4000 for Kopi. cartChanged fires on every add, so three times.
    void cartKeepsOneLinePerProduct() {
        Shop shop;
        QSignalSpy changed(shop.controller, &PembelianController::cartChanged);
        shop.controller->addToCart(shop.teh);
        shop.controller->addToCart(shop.kopi);
        shop.controller->addToCart(shop.teh);

        QCOMPARE(shop.idsInCart(), (QList<qint64>{1, 2}));
        QCOMPARE(shop.controller->cartPembelian().first().jumlah, 2);
        QCOMPARE(shop.controller->cartPembelian().first().hargaBeli, shop.teh.harga_beli);
        QCOMPARE(shop.controller->totalItem(), 3);
        QCOMPARE(shop.controller->totalHarga(), 2 * 2500 + 4000);
        QCOMPARE(changed.count(), 3);
    }

    // Quantity 0 or below removes Teh's line, leaving only Kopi. A positive quantity replaces the
    // old one.
    void quantityAndPriceEdits_data() {
        QTest::addColumn<qint64>("jumlah");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("raised") << 7LL << QList<qint64>{1, 2};
        QTest::newRow("zero removes") << 0LL << QList<qint64>{2};
        QTest::newRow("negative removes") << -3LL << QList<qint64>{2};
    }
    void quantityAndPriceEdits() {
        QFETCH(qint64, jumlah);
        QFETCH(QList<qint64>, ids);
        Shop shop;
        shop.controller->addToCart(shop.teh);
        shop.controller->addToCart(shop.kopi);
        shop.controller->ubahJumlah(1, jumlah);
        // Only the ids expected in the row remain, which shows the unknown id changed nothing.
        shop.controller->ubahJumlah(99, 4); // not in the cart: nothing happens
        QCOMPARE(shop.idsInCart(), ids);
        if (jumlah > 0)
            QCOMPARE(shop.controller->cartPembelian().first().jumlah, jumlah);
    }

    // An empty cart is refused with a warning before anything is written.
    void emptyCartIsRefused() {
        Shop shop;
        QVERIFY(!shop.controller->simpan(shop.idSupplier, PembelianController::kLunas));
        QVERIFY(
            shop.env.notifier().contains(Notifier::Kind::Peringatan, "Keranjang pembelian kosong"));
        QCOMPARE(count(shop.env, "pembelian"), 0);
    }

    // Both payment statuses store the same amounts. The row name records that the debt status
    // still sets bayar to the total.
    void savingStoresHeaderLinesAndStock_data() {
        QTest::addColumn<QString>("status");
        QTest::newRow("lunas") << PembelianController::kLunas;
        QTest::newRow("hutang keeps bayar = total") << PembelianController::kHutang;
    }
    // Cart: Teh ×2 at 2500 plus Kopi ×1 at price 0, which gives total_harga 5000 and total_item 3.
    // Stock rises by the quantities bought: 10 + 2 = 12 and 3 + 1 = 4. The new header is unsynced
    // and has no updated_at.
    void savingStoresHeaderLinesAndStock() {
        QFETCH(QString, status);
        Shop shop;
        // The registry takes ownership through the unique_ptr, and the raw pointer is kept only to
        // read calls afterwards.
        CountingListener* listener = new CountingListener;
        shop.env.registry().put<TransactionListener>(
            std::unique_ptr<TransactionListener>(listener));
        shop.controller->addToCart(shop.teh);
        shop.controller->addToCart(shop.teh);
        shop.controller->addToCart(shop.kopi);
        shop.controller->ubahHarga(2, 0); // a free line still raises stock

        QVERIFY(shop.controller->simpan(shop.idSupplier, status));

        const auto header = sql::selectOne(shop.env.db(), "SELECT * FROM pembelian");
        QVERIFY(header);
        QCOMPARE(header->value("id_supplier").toLongLong(), shop.idSupplier);
        QCOMPARE(header->value("total_item").toLongLong(), 3);
        QCOMPARE(header->value("total_harga").toLongLong(), 5000);
        QCOMPARE(header->value("bayar").toLongLong(), 5000);
        QCOMPARE(header->value("diskon").toLongLong(), 0);
        QCOMPARE(header->value("status_bayar").toString(), status);
        QCOMPARE(header->value("is_synced").toLongLong(), 0);
        QVERIFY(header->value("updated_at").isNull());
        const sql::Rows lines = sql::select(
            shop.env.db(), "SELECT * FROM pembelian_detail ORDER BY id_pembelian_detail");
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].value("nama_produk").toString(), QStringLiteral("Teh"));
        QCOMPARE(lines[0].value("subtotal").toLongLong(), 5000);
        QCOMPARE(lines[1].value("harga_beli").toLongLong(), 0);
        QCOMPARE(lines[1].value("subtotal").toLongLong(), 0);
        QCOMPARE(stokOf(shop.env, 1), 12);
        QCOMPARE(stokOf(shop.env, 2), 4);
        // Only stock changes on the product.
        const auto teh = sql::selectOne(shop.env.db(), "SELECT * FROM produk WHERE id_produk = 1");
        // The cart's buying price is not written back to the product.
        QCOMPARE(teh->value("harga_beli").toLongLong(), shop.teh.harga_beli);
        QVERIFY(shop.controller->cartPembelian().isEmpty());
        QCOMPARE(shop.controller->pembelianList().size(), 1);
        QCOMPARE(shop.controller->pembelianList().first().nama_supplier, QString("CV Maju"));
        // After a successful save the cart is empty, the list is reloaded with the supplier's name
        // and the listener is called exactly once.
        QCOMPARE(listener->calls, 1);
        QVERIFY(shop.env.notifier().contains(
            Notifier::Kind::Sukses, "Pembelian berhasil disimpan, stok produk diperbarui"));
    }

    // The trigger aborts only on Kopi's line, which is inserted after Teh's. Nothing is left
    // afterwards: no header, no lines, Teh stock still 10. The cart is unchanged, so the user can
    // save again.
    void failedSaveLeavesNothingAndKeepsTheCart() {
        Shop shop;
        shop.controller->addToCart(shop.teh);
        shop.controller->addToCart(shop.kopi);
        sql::exec(shop.env.db(),
                  "CREATE TRIGGER t BEFORE INSERT ON pembelian_detail "
                  "WHEN NEW.id_produk = 2 BEGIN SELECT RAISE(ABORT, 'disk penuh'); END");

        QVERIFY(!shop.controller->simpan(shop.idSupplier, PembelianController::kLunas));

        QCOMPARE(count(shop.env, "pembelian"), 0);
        QCOMPARE(count(shop.env, "pembelian_detail"), 0);
        QCOMPARE(stokOf(shop.env, 1), 10);
        QCOMPARE(shop.idsInCart(), (QList<qint64>{1, 2}));
        QVERIFY(shop.env.notifier().last().message.startsWith("Gagal menyimpan pembelian: "));
        QVERIFY(shop.env.notifier().last().message.contains("disk penuh"));
    }

    // Kopi stock goes 3 + 5 = 8. It is then set to 1, and deleting the purchase subtracts the full
    // 5, giving -4 with no clamp at zero.
    void deletingTakesStockOffWithoutAFloor() {
        Shop shop;
        shop.controller->addToCart(shop.kopi);
        shop.controller->ubahJumlah(2, 5);
        QVERIFY(shop.controller->simpan(shop.idSupplier, PembelianController::kHutang));
        QCOMPARE(stokOf(shop.env, 2), 8);
        // Most of the goods were sold meanwhile.
        sql::exec(shop.env.db(), "UPDATE produk SET stok = 1 WHERE id_produk = 2");
        const qint64 id = *shop.controller->pembelianList().first().id_pembelian;

        QVERIFY(shop.controller->deletePembelian(id));

        QCOMPARE(stokOf(shop.env, 2), -4);
        QCOMPARE(count(shop.env, "pembelian"), 0);
        QCOMPARE(count(shop.env, "pembelian_detail"), 0);
        QVERIFY(shop.controller->pembelianList().isEmpty());
        QVERIFY(shop.env.notifier().contains(Notifier::Kind::Sukses,
                                             "Pembelian dihapus, stok dikembalikan"));
    }

    // The trigger blocks the header delete, so Teh keeps the 11 it got from the save and the
    // detail line stays.
    void failedDeleteChangesNothing() {
        Shop shop;
        shop.controller->addToCart(shop.teh);
        QVERIFY(shop.controller->simpan(shop.idSupplier, PembelianController::kLunas));
        const qint64 id = *shop.controller->pembelianList().first().id_pembelian;
        sql::exec(shop.env.db(), "CREATE TRIGGER t BEFORE DELETE ON pembelian "
                                 "BEGIN SELECT RAISE(ABORT, 'terkunci'); END");

        QVERIFY(!shop.controller->deletePembelian(id));

        QCOMPARE(stokOf(shop.env, 1), 11);
        QCOMPARE(count(shop.env, "pembelian_detail"), 1);
        QVERIFY(shop.env.notifier().last().message.startsWith("Gagal menghapus: "));
    }

    // After the supplier and product rows are removed, fetch still lists the purchase. Both names
    // come back empty while the stored quantity stays.
    void goneSupplierAndProductAreKeptWithoutNames() {
        Shop shop;
        shop.controller->addToCart(shop.teh);
        QVERIFY(shop.controller->simpan(shop.idSupplier, PembelianController::kLunas));
        sql::exec(shop.env.db(), "DELETE FROM supplier");
        sql::exec(shop.env.db(), "DELETE FROM produk WHERE id_produk = 1");

        shop.controller->fetch();
        QCOMPARE(shop.controller->pembelianList().size(), 1);
        QVERIFY(!shop.controller->pembelianList().first().nama_supplier);
        const auto lines =
            shop.controller->getDetail(*shop.controller->pembelianList().first().id_pembelian);
        QCOMPARE(lines.size(), 1);
        QVERIFY(!lines.first().nama_produk);
        QCOMPARE(lines.first().jumlah, 1);
    }

    // The detail shows the product's current name, not the one it had when it was saved.
    void detailNamesTheProductAsItIsNow() {
        Shop shop;
        shop.controller->addToCart(shop.teh);
        QVERIFY(shop.controller->simpan(shop.idSupplier, PembelianController::kLunas));
        sql::exec(shop.env.db(),
                  "UPDATE produk SET nama_produk = 'Teh Melati' WHERE id_produk = 1");
        const auto lines =
            shop.controller->getDetail(*shop.controller->pembelianList().first().id_pembelian);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().nama_produk, QString("Teh Melati"));
    }
};

QTEST_GUILESS_MAIN(TestPembelianController)
#include "test_pembelian_controller.moc"
