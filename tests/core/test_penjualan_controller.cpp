/*
 * Tests the sales controller over sales written straight into the tables, the way the till stores
 * them. The History fixture stores three products, with Kopi carrying a product discount of 1000,
 * and one member. Each sale records "nama lama" as the line name, so tests can tell stored names
 * from the current ones the controller shows. The controller is registered lazily through
 * controller(), which loads the lists on first registration. The tests cover listing and paging,
 * search, returns, deletion into an archive, bulk emptying, PenjualanAmounts and ReturnSelection.
 */
#include "core/controllers/penjualan_controller.h"
#include "core/database/sql.h"
#include "core/penjualan/return_selection.h"
#include "test_transaksi_support.h"

#include <QSignalSpy>
#include <QTest>

using namespace transaksi_test;
using Rows = PenjualanController::Rows;

namespace {

// One sold line. diskon is a per-unit amount taken off hargaJual.
struct Line {
    qint64 idProduk;
    qint64 jumlah;
    qint64 hargaJual;
    qint64 diskon = 0;
};

// A shop with three products and a member; sales are stored the way the till stores them.
struct History {
    TestEnv env;
    qint64 idMember = 0;

    History() {
        storeProduk(env, produk(1, "Teh", 5000, 10));
        storeProduk(env, produk(2, "Kopi", 8000, 10, 1000)); // the product has a discount now
        storeProduk(env, produk(3, "Gula", 12000, 10));
        idMember = sql::insert(env.db(), "member",
                               {{"kode_member", "MBR-1"},
                                {"nama", "Budi Santoso"},
                                {"created_at", "2024-01-01T08:00:00"}});
    }

    // Works out the totals the same way for every line: for {{1, 2, 5000}, {3, 1, 12000}}, total =
    // 2 * 5000 + 12000 = 22000 and items = 3, so kembalian = 100000 - 22000 = 78000. A negative
    // diterima means "use the total". Every sale gets the same created_at, so ordering can only
    // come from the id.
    qint64 sale(const QList<Line>& lines, std::optional<qint64> member = std::nullopt,
                qint64 bayar = 100000, qint64 diterima = -1) {
        qint64 total = 0;
        qint64 items = 0;
        for (const Line& l : lines) {
            total += (l.hargaJual - l.diskon) * l.jumlah;
            items += l.jumlah;
        }
        const qint64 id = sql::insert(env.db(), "penjualan",
                                      {{"id_member", member ? QVariant(*member) : QVariant()},
                                       {"total_item", items},
                                       {"total_harga", total},
                                       {"bayar", bayar},
                                       {"diterima", diterima < 0 ? total : diterima},
                                       {"kembalian", bayar - total},
                                       {"created_at", "2024-03-05T10:00:00.000000"}});
        for (const Line& l : lines)
            sql::insert(env.db(), "penjualan_detail",
                        {{"id_penjualan", id},
                         {"id_produk", l.idProduk},
                         {"nama_produk", "nama lama"},
                         {"harga_jual", l.hargaJual},
                         {"jumlah", l.jumlah},
                         {"diskon", l.diskon},
                         {"subtotal", (l.hargaJual - l.diskon) * l.jumlah}});
        return id;
    }

    // Registers the controller once. Later calls return the same instance, so state set in a test
    // carries over.
    PenjualanController& controller() {
        if (auto* c = env.registry().find<PenjualanController>())
            return *c;
        return env.registry().put(std::make_unique<PenjualanController>(env.registry()));
    }

    // Reads one id column from each row, in list order, for order-sensitive compares.
    static QList<qint64> ids(const Rows& rows, const char* key = "id_penjualan") {
        QList<qint64> out;
        for (const auto& row : rows)
            out << row.value(key).toLongLong();
        return out;
    }
};

// Builds one return line in the same key layout that ReturnSelection::returnLines produces.
QVariantMap returnLine(qint64 idProduk, qint64 jumlah, qint64 hargaJual, qint64 subtotal) {
    return {{"id_produk", idProduk},
            {"jumlah", jumlah},
            {"harga_jual", hargaJual},
            {"subtotal", subtotal}};
}

} // namespace

class TestPenjualanController final : public QObject {
    Q_OBJECT
private slots:
    // b is inserted after a, so it has the larger id and is listed first. The sale without a
    // member has no nama_member at all. Lines show the current product name, and the deleted
    // product falls back to "Produk #3".
    void listsNewestFirstWithMembersAndLines() {
        History h;
        const qint64 a = h.sale({{1, 2, 5000}, {3, 1, 12000}}, h.idMember);
        const qint64 b = h.sale({{2, 1, 8000}});
        sql::exec(h.env.db(), "DELETE FROM produk WHERE id_produk = 3");

        auto& c = h.controller(); // loads once when registered
        QCOMPARE(History::ids(c.penjualanList()), (QList<qint64>{b, a}));
        QCOMPARE(c.penjualanList()[1].value("nama_member").toString(), QString("Budi Santoso"));
        QVERIFY(!c.penjualanList()[0].value("nama_member").isValid());
        const Rows lines = c.detailMap().value(a);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].value("nama_produk").toString(), QString("Teh")); // current name
        QCOMPARE(lines[1].value("nama_produk").toString(), QString("Produk #3"));
        QVERIFY(!c.isLoading());
    }

    // Teh's own 500 line discount wins. Kopi, sold without one, shows the product's current 1000.
    // The deleted Gula has no product row, so its discount is 0 and its code is empty.
    void detailUsesTheEffectiveDiscount() {
        History h;
        const qint64 id = h.sale({{1, 1, 5000, 500}, {2, 2, 8000}, {3, 1, 12000}});
        sql::exec(h.env.db(), "DELETE FROM produk WHERE id_produk = 3");
        const Rows detail = h.controller().getDetail(id);
        QCOMPARE(detail.size(), 3);
        QCOMPARE(detail[0].value("diskon_efektif").toLongLong(), 500);  // the line's own
        QCOMPARE(detail[1].value("diskon_efektif").toLongLong(), 1000); // the product's now
        QCOMPARE(detail[2].value("diskon_efektif").toLongLong(), 0);
        QCOMPARE(detail[1].value("nama_produk").toString(), QString("Kopi"));
        QCOMPARE(detail[1].value("kode_produk").toString(), QString("P000002"));
        QCOMPARE(detail[2].value("nama_produk").toString(), QString("Produk #3"));
        QCOMPARE(detail[2].value("kode_produk").toString(), QString());
    }

    // Returning one Kopi takes the whole sale off the sales list, although its row stays in the
    // table. Kopi stock goes 10 + 1 = 11 while Teh stays 10, and the refund of 7000 is recorded
    // against the sale's date.
    void partialReturnRemovesTheWholeSaleAndRestocks() {
        History h;
        const qint64 id = h.sale({{1, 3, 5000}, {2, 2, 8000}});
        auto& c = h.controller();
        // One unit of Kopi, sold without a line discount: refunded at 8000 - 1000.
        QVERIFY(c.prosesReturn("rusak", id, {returnLine(2, 1, 8000, 7000)}));

        QVERIFY(c.penjualanList().isEmpty());
        QCOMPARE(c.returnList().size(), 1);
        const QVariantMap ret = c.returnList().first();
        QCOMPARE(ret.value("id_penjualan").toLongLong(), id);
        QCOMPARE(ret.value("total_item").toLongLong(), 1);
        QCOMPARE(ret.value("total_refund").toLongLong(), 7000);
        QCOMPARE(ret.value("alasan").toString(), QString("rusak"));
        QCOMPARE(ret.value("tgl_penjualan").toString(), QString("2024-03-05T10:00:00.000000"));
        QCOMPARE(stokOf(h.env, 2), 11);
        QCOMPARE(stokOf(h.env, 1), 10);
        QCOMPARE(count(h.env, "penjualan"), 1); // the sale's own rows stay
        const Rows detail = c.getReturnDetail(ret.value("id_return").toLongLong());
        QCOMPARE(detail.size(), 1);
        QCOMPARE(detail[0].value("nama_produk").toString(), QString("Kopi"));
        QVERIFY(h.env.notifier().contains(Notifier::Kind::Sukses,
                                          "Return berhasil, stok dikembalikan"));
    }

    // The trigger fails the second return line, after Teh's line would have restocked. Because Teh
    // is still 10 and no return rows exist, the whole return was rolled back, and the sale stays
    // listed.
    void returnFailingHalfWayLeavesNothing() {
        History h;
        const qint64 id = h.sale({{1, 3, 5000}, {2, 2, 8000}});
        auto& c = h.controller();
        sql::exec(h.env.db(), "CREATE TRIGGER t BEFORE INSERT ON penjualan_return_detail "
                              "WHEN NEW.id_produk = 2 BEGIN SELECT RAISE(ABORT, 'macet'); END");

        QVERIFY(
            !c.prosesReturn("", id, {returnLine(1, 1, 5000, 5000), returnLine(2, 1, 8000, 7000)}));

        QCOMPARE(count(h.env, "penjualan_return"), 0);
        QCOMPARE(count(h.env, "penjualan_return_detail"), 0);
        QCOMPARE(stokOf(h.env, 1), 10);
        QCOMPARE(History::ids(c.penjualanList()), QList<qint64>{id});
        QVERIFY(h.env.notifier().last().message.startsWith("Gagal proses return: "));
    }

    // An empty selection is refused with a warning and writes no return header.
    void emptyReturnIsRefused() {
        History h;
        const qint64 id = h.sale({{1, 1, 5000}});
        QVERIFY(!h.controller().prosesReturn("x", id, {}));
        QVERIFY(h.env.notifier().contains(Notifier::Kind::Peringatan,
                                          "Pilih minimal 1 item untuk di-return"));
        QCOMPARE(count(h.env, "penjualan_return"), 0);
    }

    // Deleting removes the sale and its lines but does not restock (Teh stays 10). The archive
    // keeps the original id, bayar 20000 and 2 items, with deleted_at set from the test clock.
    // kosongkanDeleted then clears the archive and its count.
    void deletionArchivesBayarAndKeepsStock() {
        History h;
        const qint64 id = h.sale({{1, 2, 5000}}, std::nullopt, 20000);
        auto& c = h.controller();
        QVERIFY(c.hapusPenjualan(c.penjualanList().first()));

        QCOMPARE(count(h.env, "penjualan"), 0);
        QCOMPARE(count(h.env, "penjualan_detail"), 0);
        QCOMPARE(stokOf(h.env, 1), 10);
        QCOMPARE(c.deletedList().size(), 1);
        const QVariantMap archived = c.deletedList().first();
        QCOMPARE(archived.value("id_penjualan_asli").toLongLong(), id);
        QCOMPARE(archived.value("bayar").toLongLong(), 20000);
        QCOMPARE(archived.value("total_item").toLongLong(), 2);
        QVERIFY(archived.value("nama_member").isNull());
        QCOMPARE(archived.value("deleted_at").toString(), h.env.clock().nowIso());
        QVERIFY(h.env.notifier().contains(Notifier::Kind::Sukses,
                                          QString("Penjualan #%1 berhasil dihapus").arg(id)));

        QVERIFY(c.kosongkanDeleted());
        QVERIFY(c.deletedList().isEmpty());
        QCOMPARE(c.deletedCount(), 0);
    }

    // Emptying the returns also deletes the returned sale and its line, while the kept sale stays.
    // The stock added by the return (Gula 11) is not taken back.
    void emptyingReturnsDeletesTheReturnedSales() {
        History h;
        const qint64 kept = h.sale({{1, 1, 5000}});
        const qint64 returned = h.sale({{3, 2, 12000}});
        auto& c = h.controller();
        QVERIFY(c.prosesReturn("", returned, {returnLine(3, 1, 12000, 12000)}));
        QCOMPARE(stokOf(h.env, 3), 11);

        QVERIFY(c.kosongkanReturn());

        QCOMPARE(count(h.env, "penjualan_return"), 0);
        QCOMPARE(count(h.env, "penjualan_return_detail"), 0);
        QCOMPARE(History::ids(sql::select(h.env.db(), "SELECT id_penjualan FROM penjualan")),
                 QList<qint64>{kept});
        QCOMPARE(count(h.env, "penjualan_detail"), 1);
        QCOMPARE(stokOf(h.env, 3), 11);
        QCOMPARE(History::ids(c.penjualanList()), QList<qint64>{kept});
        QVERIFY(h.env.notifier().contains(Notifier::Kind::Sukses,
                                          "Riwayat return & transaksi terkait dikosongkan"));
    }

    // n = 2 * kWindow + 5 sales. The first load holds kWindow rows and their details. Two
    // fetchMorePenjualan calls bring in the rest, the second adding only the last 5, after which
    // hasMorePenjualan is false. prepend makes all newest-first, matching the list order.
    void windowLoadsOlderSalesInOrder() {
        History h;
        const int n = PenjualanController::kWindow * 2 + 5;
        QList<qint64> all;
        {
            // One transaction wraps the many inserts so they commit together.
            sql::Transaction t(h.env.db());
            for (int i = 0; i < n; ++i)
                all.prepend(h.sale({{1, 1, 5000}}));
            t.commit();
        }
        auto& c = h.controller();
        QCOMPARE(c.penjualanList().size(), PenjualanController::kWindow);
        QVERIFY(c.hasMorePenjualan());
        QCOMPARE(c.detailMap().size(), PenjualanController::kWindow);
        c.fetchMorePenjualan();
        c.fetchMorePenjualan();
        QVERIFY(!c.hasMorePenjualan());
        QCOMPARE(History::ids(c.penjualanList()), all);
        QCOMPARE(c.detailMap().size(), n);
        c.fetchMorePenjualan(); // complete: nothing more
        QCOMPARE(c.penjualanList().size(), n);
    }

    // The expected ids assume a fresh table, where the 420 sales get ids 1 to 420 and only sale 7
    // has the member. "TRX-12" matches ids starting with 12: 12 and 120–129, since 1200 and up do
    // not exist. Case and surrounding blanks are ignored. A bare "12" matches anywhere in the id,
    // which adds 112, 212, 312 and 412. Results are newest first.
    void searchRunsOverTheWholeTable_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("expected");
        const QList<qint64> startsWith12{129, 128, 127, 126, 125, 124, 123, 122, 121, 120, 12};
        QTest::newRow("TRX-12") << "TRX-12" << startsWith12;
        QTest::newRow("trx-12 with blanks") << "  trx-12 " << startsWith12;
        QTest::newRow("12 anywhere")
            << "12" << QList<qint64>{412, 312, 212, 129, 128, 127, 126, 125,
                                     124, 123, 122, 121, 120, 112, 12};
        QTest::newRow("bare number") << "412" << QList<qint64>{412};
        QTest::newRow("member, any case") << "BUDI" << QList<qint64>{7};
        QTest::newRow("pattern characters are literal") << "%" << QList<qint64>{};
        QTest::newRow("no match") << "trx-99999" << QList<qint64>{};
    }
    void searchRunsOverTheWholeTable() {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, expected);
        History h;
        {
            sql::Transaction t(h.env.db());
            for (int i = 1; i <= 420; ++i)
                h.sale({{1, 1, 5000}}, i == 7 ? std::optional<qint64>(h.idMember) : std::nullopt);
            t.commit();
        }
        auto& c = h.controller();
        // The list is newest first, so id 12 lies outside the loaded window. A match for it shows
        // the search reads the whole table.
        QVERIFY(!History::ids(c.penjualanList()).contains(12)); // outside the first window

        c.setSearchQuery(query);
        QCOMPARE(History::ids(c.penjualanList()), expected);
        for (qint64 id : expected)
            QVERIFY(c.detailMap().contains(id));

        // Clearing the query goes back to the normal first window.
        c.setSearchQuery(QString());
        QCOMPARE(c.penjualanList().size(), PenjualanController::kWindow);
    }

    // Row 1: a non-zero diterima of 9000 is used as the total, received is bayar 10000, change
    // 1000. Row 2: with diterima 0, the total is rebuilt as 10000 + 1100 - 500 - 600 = 10000,
    // received 20000, change 10000. Row 3: 1000 - 5000 is clamped to 0. Row 4: with bayar 0,
    // received equals the total and change is 0.
    void amountsOfAStoredSale_data() {
        QTest::addColumn<QVariantMap>("sale");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("diterima");
        QTest::addColumn<qint64>("kembalian");
        QTest::newRow("diterima holds a percentage discount") << QVariantMap{{"total_harga", 10000},
                                                                             {"diterima", 9000},
                                                                             {"bayar", 10000},
                                                                             {"kembalian", 1000}}
                                                              << 9000LL << 10000LL << 1000LL;
        QTest::newRow("worked out from the parts")
            << QVariantMap{{"total_harga", 10000}, {"ppn_nominal", 1100}, {"diskon", 500},
                           {"promo_nominal", 600}, {"diterima", 0},       {"bayar", 20000}}
            << 10000LL << 20000LL << 10000LL;
        QTest::newRow("never below zero")
            << QVariantMap{{"total_harga", 1000}, {"diskon", 5000}, {"diterima", 0}} << 0LL << 0LL
            << 0LL;
        QTest::newRow("no bayar: received is the total, no change")
            << QVariantMap{{"total_harga", 7000}, {"diterima", 7000}, {"bayar", 0}} << 7000LL
            << 7000LL << 0LL;
    }
    void amountsOfAStoredSale() {
        QFETCH(QVariantMap, sale);
        QFETCH(qint64, total);
        QFETCH(qint64, diterima);
        QFETCH(qint64, kembalian);
        const PenjualanAmounts amounts = PenjualanAmounts::of(sale);
        QCOMPARE(amounts.total, total);
        QCOMPARE(amounts.diterima, diterima);
        QCOMPARE(amounts.kembalian, kembalian);
    }

    // Lines are Teh 2 × 5000, Kopi 1 × 8000 with the product's 1000 off, and Gula 1 × 12000 with a
    // 2000 line discount. Teh can go from 0 up to 2 and no further, refunding 10000. Adding one
    // Gula at 12000 - 2000 gives 20000, and dropping one Teh gives 5000 + 10000.
    void returnSelectionStaysWithinWhatWasSold() {
        History h;
        const qint64 id = h.sale({{1, 2, 5000}, {2, 1, 8000}, {3, 1, 12000, 2000}});
        ReturnSelection selection(h.controller().getDetail(id));
        QCOMPARE(selection.count(), 3);
        QVERIFY(!selection.canDecrease(0));
        QVERIFY(!selection.decrease(0));
        QVERIFY(selection.increase(0));
        QVERIFY(selection.increase(0));
        QVERIFY(!selection.canIncrease(0));
        QVERIFY(!selection.increase(0)); // stops at the quantity sold
        QCOMPARE(selection.dipilih(0), 2);
        QCOMPARE(selection.totalRefund(), 10000);
        QVERIFY(selection.increase(2));
        QCOMPARE(selection.totalRefund(), 10000 + 10000);
        QVERIFY(selection.decrease(0));
        QCOMPARE(selection.totalRefund(), 5000 + 10000);

        // Only lines with a selected quantity appear, and their subtotal is net of discount (Gula
        // 10000).
        const QList<QVariantMap> lines = selection.returnLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], (QVariantMap{{"id_produk", 1LL},
                                        {"jumlah", 1LL},
                                        {"harga_jual", 5000LL},
                                        {"subtotal", 5000LL}}));
        QCOMPARE(lines[1], (QVariantMap{{"id_produk", 3LL},
                                        {"jumlah", 1LL},
                                        {"harga_jual", 12000LL},
                                        {"subtotal", 10000LL}}));

        QCOMPARE(selection.keterangan(0), QString("Dibeli: 2 × Rp 5.000"));
        // Sold without a line discount, but the product has one now: it counts.
        QCOMPARE(selection.keterangan(1), QString("Harga: Rp 8.000 - diskon Rp 1.000 = Rp 7.000"));
        QCOMPARE(selection.keterangan(2),
                 QString("Harga: Rp 12.000 - diskon Rp 2.000 = Rp 10.000"));
        // An empty detail list gives no return lines.
        QVERIFY(ReturnSelection({}).returnLines().isEmpty());
    }

    // Renaming the return table makes both the sales load and the return load fail.
    // isLoadingChanged fires twice, once on and once off, and loading ends false. Each Error
    // message is cut at its first colon so only the fixed heading is compared, and the list loaded
    // earlier is kept.
    void aFailedLoadClearsLoadingAndSaysWhy() {
        History h;
        h.sale({{1, 1, 5000}});
        auto& c = h.controller();
        sql::exec(h.env.db(), "ALTER TABLE penjualan_return RENAME TO penjualan_return_x");
        QSignalSpy loading(&c, &PenjualanController::isLoadingChanged);
        c.fetchAll();
        QVERIFY(!c.isLoading());
        QCOMPARE(loading.count(), 2);
        QStringList errors;
        for (const auto& entry : h.env.notifier().entries()) {
            if (entry.kind == Notifier::Kind::Error)
                errors << entry.message.section(QLatin1Char(':'), 0, 0);
        }
        QCOMPARE(errors, (QStringList{"Gagal memuat penjualan", "Gagal memuat return"}));
        QCOMPARE(c.penjualanList().size(), 1); // the old list stays
    }
};

QTEST_GUILESS_MAIN(TestPenjualanController)
#include "test_penjualan_controller.moc"
