/*
 * Tests SupplierController using TestEnv's database, test clock and notifier. Putting a controller
 * into the registry loads the supplier list, newest first. Adding trims the text fields, takes
 * created_at from the test clock and sets is_synced to 0. Updating changes nama, telepon and
 * alamat, sets updated_at and resets is_synced, while deleting removes only the supplier row. Each
 * action posts one notification, and each failure message starts with a prefix that names the
 * action.
 */
#include "core/controllers/supplier_controller.h"
#include "core/database/sql.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Builds an unsaved supplier with no id, with telepon and alamat set to empty text rather than
// left empty, and is_synced 0.
Supplier newSupplier(const QString& nama) {
    Supplier s;
    s.nama = nama;
    s.telepon = QString();
    s.alamat = QString();
    s.is_synced = 0;
    return s;
}

// Writes the row directly with is_synced 1 and a fixed created_at, bypassing the controller, so
// tests can see which columns the controller changes.
qint64 storeSupplier(TestEnv& env, const QString& nama) {
    return sql::insert(
        env.db(), "supplier",
        {{"nama", nama}, {"created_at", "2024-01-01T08:00:00.000000"}, {"is_synced", 1}});
}

// Returns a reference to the instance the registry now owns; putting it in also loads the list.
SupplierController& registerController(TestEnv& env) {
    return env.registry().put(std::make_unique<SupplierController>(env.registry()));
}

} // namespace

class TestSupplierController final : public QObject {
    Q_OBJECT
private slots:
    // The supplier inserted second comes first in the loaded list.
    void registeringLoadsNewestFirst() {
        TestEnv env;
        storeSupplier(env, "CV Satu");
        storeSupplier(env, "PT Dua");
        auto& controller = registerController(env);
        QCOMPARE(controller.supplierList().size(), 2);
        QCOMPARE(controller.supplierList().at(0).nama, QStringLiteral("PT Dua"));
        QCOMPARE(controller.supplierList().at(1).nama, QStringLiteral("CV Satu"));
        QVERIFY(!controller.isLoading());
    }

    // The name, telepon and alamat are stored trimmed. created_at equals the clock's current ISO
    // text, updated_at stays NULL and is_synced is 0, with one list change signal and one success
    // notification.
    void addStoresTrimmedFields() {
        TestEnv env;
        auto& controller = registerController(env);
        QSignalSpy listChanged(&controller, &SupplierController::supplierListChanged);
        Supplier s = newSupplier("  PT Sumber Rejeki ");
        s.telepon = " 021-555 ";
        s.alamat = " Jakarta ";
        controller.addSupplier(s);

        const auto row = sql::selectOne(env.db(), "SELECT * FROM supplier");
        QVERIFY(row);
        QCOMPARE(row->value("nama").toString(), QStringLiteral("PT Sumber Rejeki"));
        QCOMPARE(row->value("telepon").toString(), QStringLiteral("021-555"));
        QCOMPARE(row->value("alamat").toString(), QStringLiteral("Jakarta"));
        QCOMPARE(row->value("created_at").toString(), env.clock().nowIso());
        QVERIFY(row->value("updated_at").isNull());
        QCOMPARE(row->value("is_synced").toLongLong(), 0);
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(env.notifier().entries().size(), 1);
        QVERIFY(env.notifier().contains(Notifier::Kind::Sukses,
                                        "Supplier \"PT Sumber Rejeki\" berhasil ditambahkan"));
    }

    // An empty optional text is stored as empty text, while a reset optional is stored as NULL.
    void emptyOptionalFieldsAreStoredAsEmptyTexts() {
        TestEnv env;
        auto& controller = registerController(env);
        controller.addSupplier(newSupplier("CV Kosong")); // telepon and alamat: empty, not missing
        Supplier missing = newSupplier("CV Tanpa");
        missing.telepon.reset();
        missing.alamat.reset();
        controller.addSupplier(missing);
        const auto blank =
            sql::selectOne(env.db(), "SELECT * FROM supplier WHERE nama = 'CV Kosong'");
        QVERIFY(!blank->value("telepon").isNull());
        QVERIFY(!blank->value("alamat").isNull());
        const auto none =
            sql::selectOne(env.db(), "SELECT * FROM supplier WHERE nama = 'CV Tanpa'");
        QVERIFY(none->value("telepon").isNull());
        QVERIFY(none->value("alamat").isNull());
    }

    // Names are not required to be unique: the second add with the same name also succeeds.
    void twoSuppliersMayShareAName() {
        TestEnv env;
        auto& controller = registerController(env);
        controller.addSupplier(newSupplier("CV Maju"));
        controller.addSupplier(newSupplier("CV Maju"));
        QCOMPARE(controller.supplierList().size(), 2);
        QCOMPARE(env.notifier().entries().size(), 2);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Sukses);
    }

    // A name of spaces becomes empty after trimming, so it is refused. Nothing is stored and the
    // error message carries the reason.
    void blankNameIsRefused() {
        TestEnv env;
        auto& controller = registerController(env);
        controller.addSupplier(newSupplier("  "));
        QVERIFY(controller.supplierList().isEmpty());
        QCOMPARE(env.notifier().lastMessage(),
                 QStringLiteral("Gagal menambahkan supplier: Nama supplier wajib diisi"));
    }

    // With the table dropped the insert fails, producing a single error notification and no
    // success.
    void failedAddIsReported() {
        TestEnv env;
        auto& controller = registerController(env);
        sql::exec(env.db(), "DROP TABLE supplier");
        controller.addSupplier(newSupplier("CV Maju"));
        QCOMPARE(env.notifier().entries().size(), 1);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal menambahkan supplier: "));
    }

    // The clock moves before the edit, so updated_at must come from the clock at edit time. id and
    // created_at keep their stored values, and is_synced drops from 1 to 0.
    void editChangesOnlyNameTelephoneAndAddress() {
        TestEnv env;
        const qint64 id = storeSupplier(env, "CV Lama");
        auto& controller = registerController(env);
        env.clock().advance(1000);
        Supplier edited = controller.supplierList().first();
        edited.nama = "CV Baru ";
        edited.telepon = "0812";
        edited.alamat = "Bandung";
        controller.updateSupplier(edited);

        const auto row = sql::selectOne(env.db(), "SELECT * FROM supplier");
        QCOMPARE(row->value("id_supplier").toLongLong(), id);
        QCOMPARE(row->value("created_at").toString(), QStringLiteral("2024-01-01T08:00:00.000000"));
        QCOMPARE(row->value("nama").toString(), QStringLiteral("CV Baru"));
        QCOMPARE(row->value("telepon").toString(), QStringLiteral("0812"));
        QCOMPARE(row->value("alamat").toString(), QStringLiteral("Bandung"));
        QCOMPARE(row->value("updated_at").toString(), env.clock().nowIso());
        QCOMPARE(row->value("is_synced").toLongLong(), 0);
        QCOMPARE(controller.supplierList().first().nama, QStringLiteral("CV Baru"));
        QCOMPARE(env.notifier().entries().size(), 1);
        QVERIFY(env.notifier().contains(Notifier::Kind::Sukses, "Supplier diperbarui"));
    }

    // No row has id 7, so the update fails with the not-found message instead of silently doing
    // nothing.
    void editOfAMissingSupplierIsAnError() {
        TestEnv env;
        auto& controller = registerController(env);
        Supplier ghost = newSupplier("Hantu");
        ghost.id_supplier = 7;
        controller.updateSupplier(ghost);
        QCOMPARE(env.notifier().entries().size(), 1);
        QCOMPARE(env.notifier().lastMessage(),
                 QStringLiteral("Gagal memperbarui supplier: Supplier tidak ditemukan"));
    }

    // A pembelian row still holds the deleted supplier's id afterwards; deleting does not touch
    // rows that refer to it.
    void deleteLeavesPastPurchasesAlone() {
        TestEnv env;
        const qint64 id = storeSupplier(env, "CV Hapus");
        sql::insert(env.db(), "pembelian", {{"id_supplier", id}, {"total_item", 3}});
        auto& controller = registerController(env);
        controller.deleteSupplier(id);
        QVERIFY(controller.supplierList().isEmpty());
        QCOMPARE(sql::selectOne(env.db(), "SELECT id_supplier FROM pembelian")
                     ->value("id_supplier")
                     .toLongLong(),
                 id);
        QCOMPARE(env.notifier().entries().size(), 1);
        QVERIFY(env.notifier().contains(Notifier::Kind::Sukses, "Supplier berhasil dihapus"));
    }

    // After the table is dropped, fetching fails but keeps the list of one loaded earlier and
    // turns loading off. Deleting then fails too, and neither failure emits supplierListChanged.
    void failuresOfLoadAndDeleteAreReported() {
        TestEnv env;
        const qint64 id = storeSupplier(env, "CV Satu");
        auto& controller = registerController(env);
        sql::exec(env.db(), "DROP TABLE supplier");
        QSignalSpy listChanged(&controller, &SupplierController::supplierListChanged);

        controller.fetchSupplier();
        QCOMPARE(controller.supplierList().size(), 1);
        QVERIFY(!controller.isLoading());
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal memuat supplier: "));

        controller.deleteSupplier(id);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal menghapus supplier: "));
        QCOMPARE(listChanged.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSupplierController)
#include "test_supplier_controller.moc"
