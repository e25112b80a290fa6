/*
 * Tests KategoriController against the database held by TestEnv. Rows are written straight into
 * the kategori and produk tables with the sql helpers, then a controller is put into the env's
 * registry. Each test makes one call and checks the controller's list, the stored rows and the
 * notifier entries. Registration alone is expected to load the list, so seeding has to come before
 * registerController. Failure cases drop the kategori table or break the table's uniqueness rule,
 * and expect one Error entry, an unchanged table and no kategoriListChanged signal.
 */
#include "core/controllers/kategori_controller.h"
#include "core/database/sql.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Inserts a row already marked is_synced = 1 with a fixed created_at, so tests can tell seeded
// rows from rows the controller writes (is_synced 0, clock time); returns the new id_kategori.
qint64 storeKategori(TestEnv& env, const QString& nama) {
    return sql::insert(
        env.db(), "kategori",
        {{"nama_kategori", nama}, {"created_at", "2024-01-01T08:00:00.000000"}, {"is_synced", 1}});
}

// Inserts a produk linked to idKategori; kode_produk is the upper-cased name, so each seeded
// product gets its own code.
qint64 storeProduk(TestEnv& env, qint64 idKategori, const QString& nama) {
    return sql::insert(env.db(), "produk",
                       {{"id_kategori", idKategori},
                        {"kode_produk", nama.toUpper()},
                        {"nama_produk", nama},
                        {"harga_beli", 1},
                        {"harga_jual", 2},
                        {"stok", 3}});
}

// Reduces the controller's current list to its names in list order, so comparisons check order as
// well as content.
QStringList names(const KategoriController& controller) {
    QStringList list;
    for (const Kategori& k : controller.kategoriList())
        list << k.nama_kategori;
    return list;
}

// Counts rows in the table directly, bypassing the controller's cached list.
qint64 countKategori(TestEnv& env) {
    return sql::selectOne(env.db(), "SELECT COUNT(*) AS n FROM kategori")->value("n").toLongLong();
}

// The registry takes ownership of the controller and hands back a reference that lives as long as
// env.
KategoriController& registerController(TestEnv& env) {
    return env.registry().put(std::make_unique<KategoriController>(env.registry()));
}

} // namespace

class TestKategoriController final : public QObject {
    Q_OBJECT
private slots:
    // All three rows share one created_at, yet the expected list is the reverse of insertion
    // order; it must be filled, with loading finished, right after registration and with no fetch
    // call.
    void registeringLoadsNewestFirst() {
        TestEnv env;
        storeKategori(env, "Makanan");
        storeKategori(env, "Minuman");
        storeKategori(env, "Alat Tulis");
        auto& controller = registerController(env);
        QCOMPARE(names(controller), (QStringList{"Alat Tulis", "Minuman", "Makanan"}));
        QVERIFY(!controller.isLoading());
    }

    void addStoresTheTrimmedNameAndPutsItFirst() {
        TestEnv env;
        storeKategori(env, "Makanan");
        auto& controller = registerController(env);
        // The spy is attached after registration, so the initial load does not count toward the
        // single expected signal.
        QSignalSpy listChanged(&controller, &KategoriController::kategoriListChanged);

        // Surrounding spaces must be trimmed before the name is stored.
        controller.addKategori("  Minuman  ");

        QCOMPARE(names(controller), (QStringList{"Minuman", "Makanan"}));
        QCOMPARE(listChanged.count(), 1);
        const auto row = sql::selectOne(env.db(), "SELECT * FROM kategori WHERE id_kategori = ?",
                                        {controller.kategoriList().first().id_kategori.value()});
        QCOMPARE(row->value("nama_kategori").toString(), QStringLiteral("Minuman"));
        // created_at comes from the env clock rather than the system time, so it equals nowIso()
        // exactly; a new row has no updated_at and is_synced 0.
        QCOMPARE(row->value("created_at").toString(), env.clock().nowIso());
        QVERIFY(row->value("updated_at").isNull());
        QCOMPARE(row->value("is_synced").toLongLong(), 0);
        QCOMPARE(env.notifier().entries().size(), 1);
        QVERIFY(env.notifier().contains(Notifier::Kind::Sukses,
                                        "Kategori \"Minuman\" berhasil ditambahkan"));
    }

    // Runs the blank-name test once through addKategori and once through updateKategori.
    void blankNameIsRefusedWithAWarning_data() {
        QTest::addColumn<bool>("update");
        QTest::newRow("add") << false;
        QTest::newRow("update") << true;
    }
    // A name of only spaces trims to empty, so the controller must warn with Peringatan and touch
    // neither the table nor the cached list.
    void blankNameIsRefusedWithAWarning() {
        QFETCH(bool, update);
        TestEnv env;
        const qint64 id = storeKategori(env, "Makanan");
        auto& controller = registerController(env);
        if (update)
            controller.updateKategori(id, "   ");
        else
            controller.addKategori("   ");
        QCOMPARE(env.notifier().entries().size(), 1);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Peringatan);
        QCOMPARE(env.notifier().lastMessage(), QStringLiteral("Nama kategori wajib diisi"));
        QCOMPARE(names(controller), QStringList{"Makanan"});
        QCOMPARE(countKategori(env), 1);
    }

    void takenNameFailsAndLeavesTheCategoryAndItsProducts() {
        TestEnv env;
        const qint64 id = storeKategori(env, "Minuman");
        const qint64 teh = storeProduk(env, id, "Teh");
        // The whole row is captured so the comparison after the failed add proves nothing in it
        // was rewritten.
        const auto before = sql::selectOne(env.db(), "SELECT * FROM kategori");
        auto& controller = registerController(env);
        QSignalSpy listChanged(&controller, &KategoriController::kategoriListChanged);

        // The duplicate reaches the database and is rejected by its UNIQUE rule, which is why the
        // message carries that word after the fixed prefix.
        controller.addKategori("Minuman");

        QCOMPARE(countKategori(env), 1);
        QCOMPARE(sql::selectOne(env.db(), "SELECT * FROM kategori"), before);
        // The product still points at the original id, so the existing category was neither
        // replaced nor re-inserted.
        QCOMPARE(
            sql::selectOne(env.db(), "SELECT id_kategori FROM produk WHERE id_produk = ?", {teh})
                ->value("id_kategori")
                .toLongLong(),
            id);
        QCOMPARE(listChanged.count(), 0);
        QCOMPARE(env.notifier().entries().size(), 1);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal menambahkan: "));
        QVERIFY(env.notifier().lastMessage().contains("UNIQUE"));
    }

    void updateRenamesAndMarksUnsynced() {
        TestEnv env;
        const qint64 id = storeKategori(env, "Minuman");
        auto& controller = registerController(env);
        // Advancing the clock by 60 000 ms makes the new updated_at differ from the clock value at
        // registration.
        env.clock().advance(60 * 1000);
        controller.updateKategori(id, " Minuman Dingin ");
        const auto row =
            sql::selectOne(env.db(), "SELECT * FROM kategori WHERE id_kategori = ?", {id});
        QCOMPARE(row->value("nama_kategori").toString(), QStringLiteral("Minuman Dingin"));
        QCOMPARE(row->value("updated_at").toString(), env.clock().nowIso());
        // An update must leave created_at as seeded and reset is_synced to 0.
        QCOMPARE(row->value("created_at").toString(), QStringLiteral("2024-01-01T08:00:00.000000"));
        QCOMPARE(row->value("is_synced").toLongLong(), 0);
        QCOMPARE(names(controller), QStringList{"Minuman Dingin"});
        QCOMPARE(env.notifier().entries().size(), 1);
        QVERIFY(env.notifier().contains(Notifier::Kind::Sukses, "Kategori diperbarui"));
    }

    // Two failure rows. Renaming to a name another category already holds checks only the prefix,
    // because database text follows it. The id 999, which does not exist, must give the exact
    // message.
    void updateFailures_data() {
        QTest::addColumn<QString>("nama");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("name of another category") << "Makanan" << false << "";
        QTest::newRow("no such category")
            << "Baru" << true << "Gagal memperbarui: Kategori tidak ditemukan";
    }
    void updateFailures() {
        QFETCH(QString, nama);
        QFETCH(bool, missing);
        QFETCH(QString, message);
        TestEnv env;
        storeKategori(env, "Makanan");
        const qint64 id = storeKategori(env, "Minuman");
        const sql::Rows before = sql::select(env.db(), "SELECT * FROM kategori");
        auto& controller = registerController(env);
        controller.updateKategori(missing ? 999 : id, nama);
        // The whole table, both rows, must be unchanged after either failure.
        QCOMPARE(sql::select(env.db(), "SELECT * FROM kategori"), before);
        QCOMPARE(env.notifier().entries().size(), 1);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal memperbarui: "));
        if (!message.isEmpty())
            QCOMPARE(env.notifier().lastMessage(), message);
    }

    void deleteKeepsTheProductsOfTheCategory() {
        TestEnv env;
        const qint64 minuman = storeKategori(env, "Minuman");
        storeKategori(env, "Makanan");
        storeProduk(env, minuman, "Teh");
        storeProduk(env, minuman, "Kopi");
        auto& controller = registerController(env);

        // Deleting removes only the kategori row, and the list reloads without it.
        controller.deleteKategori(minuman);

        QCOMPARE(names(controller), QStringList{"Makanan"});
        const sql::Rows produk = sql::select(env.db(), "SELECT id_kategori FROM produk");
        QCOMPARE(produk.size(), 2);
        // Both products keep the deleted id in id_kategori: they are neither removed nor cleared.
        for (const sql::Row& row : produk)
            QCOMPARE(row.value("id_kategori").toLongLong(), minuman);
        QCOMPARE(env.notifier().entries().size(), 1);
        QVERIFY(env.notifier().contains(Notifier::Kind::Sukses, "Kategori berhasil dihapus"));
    }

    void failedDeleteShowsAnErrorAndSkipsTheReload() {
        TestEnv env;
        const qint64 id = storeKategori(env, "Minuman");
        auto& controller = registerController(env);
        // Dropping the table after registration keeps the loaded list but makes the delete
        // statement fail.
        sql::exec(env.db(), "DROP TABLE kategori");
        QSignalSpy listChanged(&controller, &KategoriController::kategoriListChanged);
        controller.deleteKategori(id);
        QCOMPARE(listChanged.count(), 0);
        QCOMPARE(env.notifier().entries().size(), 1);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal menghapus kategori: "));
    }

    void failedLoadKeepsTheListAndClearsLoading() {
        TestEnv env;
        storeKategori(env, "Minuman");
        auto& controller = registerController(env);
        // The spy is set before the failing fetch, so both flag changes, on and then off, are
        // counted.
        QSignalSpy loading(&controller, &KategoriController::isLoadingChanged);
        sql::exec(env.db(), "DROP TABLE kategori");
        controller.fetchKategori();
        // The failed fetch must not empty the list that was loaded at registration.
        QCOMPARE(names(controller), QStringList{"Minuman"});
        QVERIFY(!controller.isLoading());
        QCOMPARE(loading.count(), 2);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal memuat kategori: "));
    }
};

// Builds a main() that needs no GUI; the moc include supplies the meta-object code for the
// Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestKategoriController)
#include "test_kategori_controller.moc"
