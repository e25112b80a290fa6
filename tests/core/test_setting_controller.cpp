/*
 * Tests SettingController against a database seeded with one setting row, whose id the tests
 * expect to be 1. A controller is either put into the registry, which loads the stored row, or
 * built directly and loaded with load. save writes the editable company fields, inserting when the
 * table is empty and otherwise updating the single row. It reports through the notifier, and on
 * failure it leaves the in-memory setting as it was.
 */
#include "core/controllers/setting_controller.h"
#include "core/database/sql.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTest>

class TestSettingController final : public QObject {
    Q_OBJECT
private slots:
    // Putting the controller into the registry loads the row, so its values are visible with no
    // explicit load call.
    void registeringLoadsTheStoredRow() {
        TestEnv env;
        sql::exec(env.db(), "UPDATE setting SET nama_perusahaan = 'Toko Makmur', telepon = '0812'");
        auto& controller = env.registry().put(std::make_unique<SettingController>(env.registry()));
        QCOMPARE(controller.setting().nama_perusahaan, QStringLiteral("Toko Makmur"));
        QCOMPARE(controller.setting().telepon, std::optional<QString>("0812"));
        QCOMPARE(controller.setting().id_setting, std::optional<qint64>(1));
        QVERIFY(!controller.isLoading());
    }

    // With no row, load keeps the default Setting and emits no settingChanged. isLoadingChanged
    // still fires twice.
    void emptyTableKeepsTheBlankSetting() {
        TestEnv env;
        sql::exec(env.db(), "DELETE FROM setting");
        SettingController controller(env.registry());
        QSignalSpy changed(&controller, &SettingController::settingChanged);
        QSignalSpy loading(&controller, &SettingController::isLoadingChanged);
        controller.load();
        QCOMPARE(controller.setting(), Setting{});
        QCOMPARE(changed.count(), 0);
        QCOMPARE(loading.count(), 2); // on, then off
    }

    // The first save on an empty table inserts a row, and the controller takes the new id. The
    // second save then updates that row instead of inserting another. Each save posts one
    // notification, so two in all.
    void firstSaveInsertsSecondUpdatesTheSameRow() {
        TestEnv env;
        sql::exec(env.db(), "DELETE FROM setting");
        SettingController controller(env.registry());
        controller.load();

        Setting first;
        first.nama_perusahaan = "Toko Satu";
        first.alamat = "";
        first.telepon = "";
        QVERIFY(controller.save(first));
        auto rows = sql::select(env.db(), "SELECT * FROM setting");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("nama_perusahaan").toString(), QStringLiteral("Toko Satu"));
        const qint64 id = rows.first().value("id_setting").toLongLong();
        QCOMPARE(controller.setting().id_setting, std::optional<qint64>(id));

        Setting second = controller.setting();
        second.nama_perusahaan = "Toko Dua";
        QVERIFY(controller.save(second));
        rows = sql::select(env.db(), "SELECT * FROM setting");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("id_setting").toLongLong(), id);
        QCOMPARE(rows.first().value("nama_perusahaan").toString(), QStringLiteral("Toko Dua"));
        QCOMPARE(env.notifier().entries().size(), 2);
        QVERIFY(env.notifier().contains(Notifier::Kind::Sukses, "Pengaturan berhasil disimpan"));
    }

    // save must write only the fields it edits. The ppn, promo, path_logo and tipe_nota columns,
    // set directly in SQL, keep their values.
    void saveLeavesTaxAndPromotionColumnsAlone() {
        TestEnv env;
        sql::exec(env.db(), "UPDATE setting SET ppn_aktif = 1, ppn_persen = 11.5, promo_kode = "
                            "'HEMAT10', promo_nilai = 10, path_logo = 'https://x/logo.png', "
                            "tipe_nota = 2");
        auto& controller = env.registry().put(std::make_unique<SettingController>(env.registry()));
        Setting edited = controller.setting();
        edited.nama_perusahaan = "Toko Baru";
        edited.alamat = "Jl. Merdeka 1";
        QVERIFY(controller.save(edited));
        const auto row = sql::selectOne(env.db(), "SELECT * FROM setting");
        QCOMPARE(row->value("nama_perusahaan").toString(), QStringLiteral("Toko Baru"));
        QCOMPARE(row->value("alamat").toString(), QStringLiteral("Jl. Merdeka 1"));
        QCOMPARE(row->value("ppn_aktif").toLongLong(), 1);
        QCOMPARE(row->value("ppn_persen").toDouble(), 11.5);
        QCOMPARE(row->value("promo_kode").toString(), QStringLiteral("HEMAT10"));
        QCOMPARE(row->value("path_logo").toString(), QStringLiteral("https://x/logo.png"));
        QCOMPARE(row->value("tipe_nota").toLongLong(), 2);
    }

    // Without load the setting has no id, yet save updates the seeded row instead of inserting a
    // second one, leaving exactly one row.
    void saveBeforeLoadUpdatesTheExistingRow() {
        TestEnv env;
        SettingController controller(env.registry()); // not loaded: the blank setting, no id
        Setting edited;
        edited.nama_perusahaan = "Toko Cepat";
        QVERIFY(controller.save(edited));
        const auto rows = sql::select(env.db(), "SELECT * FROM setting");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("nama_perusahaan").toString(), QStringLiteral("Toko Cepat"));
    }

    // Dropping the table makes save fail. It returns false, the setting equals the one held
    // before, and the last notification is an error with the failure prefix and no success
    // message.
    void failedSaveShowsAnErrorAndKeepsTheSetting() {
        TestEnv env;
        auto& controller = env.registry().put(std::make_unique<SettingController>(env.registry()));
        const Setting before = controller.setting();
        sql::exec(env.db(), "DROP TABLE setting");
        Setting edited = before;
        edited.nama_perusahaan = "Toko Gagal";
        QVERIFY(!controller.save(edited));
        QCOMPARE(controller.setting(), before);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal menyimpan pengaturan: "));
        QVERIFY(!env.notifier().contains(Notifier::Kind::Sukses, "Pengaturan berhasil disimpan"));
    }
};

QTEST_GUILESS_MAIN(TestSettingController)
#include "test_setting_controller.moc"
