/*
 * Runs MemberController against a TestEnv that supplies the database, a settable clock, a notifier
 * and the registry that owns the controller. The tests check how member codes are built and
 * numbered per day, how add trims input and refuses bad input, which columns an edit may change,
 * how delete treats past sales, and how failures are reported. Each test starts from a fresh
 * TestEnv. Rows that must exist beforehand are written straight to the table before the controller
 * is registered, because the list shown later is loaded when the controller is registered. Each
 * test then acts only through the controller and checks stored rows, the member list, signal
 * counts and notifier entries.
 */
#include "core/catalog/code_generator.h"
#include "core/controllers/member_controller.h"
#include "core/database/sql.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a member that has not been saved and has only a name, with empty (not null) telepon and
// alamat and is_synced 0. id_member and kode_member keep their defaults, so addMember has to
// generate the code.
Member newMember(const QString& nama) {
    Member m;
    m.nama = nama;
    m.telepon = QString();
    m.alamat = QString();
    m.is_synced = 0;
    return m;
}

// A member row as another source (the sync, an older version) may have written it.
qint64 storeMember(TestEnv& env, const QString& kode, const QString& createdAt,
                   const QString& nama = QStringLiteral("Lama")) {
    // An empty kode is stored as NULL rather than as an empty string, so the seeded rows can have
    // no code at all. The rows are marked is_synced 1 and skip the controller, so no trimming,
    // numbering or notification happens. The function returns the id of the new row.
    return sql::insert(env.db(), "member",
                       {{"kode_member", kode.isEmpty() ? QVariant() : QVariant(kode)},
                        {"nama", nama},
                        {"created_at", createdAt},
                        {"is_synced", 1}});
}

// Returns an empty string when no row has that name. Each test gives its members distinct names,
// so at most one row matches.
QString codeOf(TestEnv& env, const QString& nama) {
    const auto row =
        sql::selectOne(env.db(), "SELECT kode_member FROM member WHERE nama = ?", {nama});
    return row ? row->value("kode_member").toString() : QString();
}

// Ownership passes to the registry, so the returned reference stays valid for as long as env
// lives. Registering the controller triggers its first load of the member list.
MemberController& registerController(TestEnv& env) {
    return env.registry().put(std::make_unique<MemberController>(env.registry()));
}

} // namespace

// Slots under private slots run in declaration order. Each one builds its own TestEnv, so no state
// carries over from one test to the next.
class TestMemberController final : public QObject {
    Q_OBJECT
private slots:
    // A code is "MBR-", then the date as yyyyMMdd, then a number padded to at least four digits. A
    // number above 9999 is written in full, never truncated: 12345 on 2024-01-09 gives
    // MBR-20240109-12345.
    void memberCodeText_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("code");
        QTest::newRow("first") << QDate(2024, 3, 5) << 1LL << "MBR-20240305-0001";
        QTest::newRow("four digits") << QDate(2024, 12, 31) << 9999LL << "MBR-20241231-9999";
        QTest::newRow("above 9999 in full") << QDate(2024, 1, 9) << 12345LL << "MBR-20240109-12345";
    }
    void memberCodeText() {
        QFETCH(QDate, day);
        QFETCH(qint64, number);
        QFETCH(QString, code);
        QCOMPARE(CodeGenerator::memberCode(day, number), code);
    }

    // On an empty table the first add gets number 0001. created_at comes from the clock as ISO
    // text with six fractional digits, so 123 ms is stored as .123000. The add emits
    // memberListChanged exactly once, refreshes the list to one entry and leaves exactly one
    // notifier entry.
    void firstMemberOfTheDayGets0001() {
        TestEnv env; // the clock is pinned to 2024-03-05 14:03:12.123
        auto& controller = registerController(env);
        QSignalSpy listChanged(&controller, &MemberController::memberListChanged);

        controller.addMember(newMember("Budi"));

        const auto row = sql::selectOne(env.db(), "SELECT * FROM member");
        QVERIFY(row);
        QCOMPARE(row->value("kode_member").toString(), QStringLiteral("MBR-20240305-0001"));
        QCOMPARE(row->value("created_at").toString(), QStringLiteral("2024-03-05T14:03:12.123000"));
        QVERIFY(row->value("updated_at").isNull());
        QCOMPARE(row->value("is_synced").toLongLong(), 0);
        QCOMPARE(row->value("telepon").toString(), QString());
        // telepon is stored as an empty string, not NULL, as the previous check alone could not
        // show.
        QVERIFY(!row->value("telepon").isNull());
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(controller.memberList().size(), 1);
        QCOMPARE(env.notifier().entries().size(), 1);
        QVERIFY(env.notifier().contains(Notifier::Kind::Sukses,
                                        "Member \"Budi\" berhasil ditambahkan"));
    }

    // The candidate number is the count of rows whose created_at falls on today, plus one. If a
    // row anywhere already holds today's code with that number, the candidate moves up to the next
    // free number. Row traces: two rows from yesterday give a count of 0, so 0001. Three rows
    // today with any code, including NULL, give 0004. One row today holding 0002 gives candidate
    // 0002, which is taken, so 0003. Three rows today holding 0002, 0003 and 0005 give candidate
    // 0004, which is free. A row from 03-01 holding today's 0001 gives candidate 0001, which is
    // taken, so 0002.
    void numberingCountsTheDayAndSkipsTakenNumbers_data() {
        QTest::addColumn<QStringList>("storedCodes");
        QTest::addColumn<QStringList>("storedDays");
        QTest::addColumn<QString>("expected");
        QTest::newRow("other days do not count")
            << QStringList{"MBR-20240304-0001", "MBR-20240304-0002"}
            << QStringList{"2024-03-04T09:00:00.000000", "2024-03-04T23:59:59.999000"}
            << "MBR-20240305-0001";
        QTest::newRow("rows of any origin count")
            << QStringList{"SRV-1", "", "MBR-20240304-0009"}
            << QStringList{"2024-03-05T08:00:00.000000", "2024-03-05T09:00:00.000000",
                           "2024-03-05T10:00:00.000000"}
            << "MBR-20240305-0004";
        QTest::newRow("counted number taken after a delete")
            << QStringList{"MBR-20240305-0002"} << QStringList{"2024-03-05T08:00:00.000000"}
            << "MBR-20240305-0003";
        QTest::newRow("several taken in a row")
            << QStringList{"MBR-20240305-0002", "MBR-20240305-0003", "MBR-20240305-0005"}
            << QStringList{"2024-03-05T08:00:00.000000", "2024-03-05T08:01:00.000000",
                           "2024-03-05T08:02:00.000000"}
            << "MBR-20240305-0004";
        QTest::newRow("a code of today on an older row is not reused")
            << QStringList{"MBR-20240305-0001"} << QStringList{"2024-03-01T08:00:00.000000"}
            << "MBR-20240305-0002";
    }
    // The seeded rows are named "Lama 0", "Lama 1" and so on, so none clashes with "Baru".
    // Comparing every other row before and after shows that adding a member never renumbers or
    // rewrites existing rows.
    void numberingCountsTheDayAndSkipsTakenNumbers() {
        QFETCH(QStringList, storedCodes);
        QFETCH(QStringList, storedDays);
        QFETCH(QString, expected);
        TestEnv env;
        for (int i = 0; i < storedCodes.size(); ++i)
            storeMember(env, storedCodes.at(i), storedDays.at(i), QStringLiteral("Lama %1").arg(i));
        const sql::Rows before = sql::select(env.db(), "SELECT * FROM member ORDER BY id_member");
        auto& controller = registerController(env);

        controller.addMember(newMember("Baru"));

        QCOMPARE(codeOf(env, "Baru"), expected);
        const sql::Rows after =
            sql::select(env.db(), "SELECT * FROM member WHERE nama != 'Baru' ORDER BY id_member");
        QCOMPARE(after, before);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Sukses);
    }

    // Ani gets 0001 and Budi gets 0002. The list is newest first, so last() is Ani. After the
    // delete, one row is left for today (Budi), so the candidate is 0002. That number is taken, so
    // Citra gets 0003, and Budi keeps his code.
    void deletedMemberOfTheDayThroughTheController() {
        TestEnv env;
        auto& controller = registerController(env);
        controller.addMember(newMember("Ani"));
        controller.addMember(newMember("Budi"));
        controller.deleteMember(controller.memberList().last().id_member.value()); // Ani
        controller.addMember(newMember("Citra"));
        QCOMPARE(codeOf(env, "Budi"), QStringLiteral("MBR-20240305-0002"));
        QCOMPARE(codeOf(env, "Citra"), QStringLiteral("MBR-20240305-0003"));
    }

    // The clock's date decides both the date in the code and which rows count as today. Malam,
    // added at 23:59:59.999 on 03-05, does not count on 03-06, so Pagi starts again at 0001 with
    // the new date.
    void numberingRestartsEachLocalDay() {
        TestEnv env;
        auto& controller = registerController(env);
        env.clock().set(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59, 999)));
        controller.addMember(newMember("Malam"));
        env.clock().set(QDateTime(QDate(2024, 3, 6), QTime(0, 0, 0, 1)));
        controller.addMember(newMember("Pagi"));
        QCOMPARE(codeOf(env, "Malam"), QStringLiteral("MBR-20240305-0001"));
        QCOMPARE(codeOf(env, "Pagi"), QStringLiteral("MBR-20240306-0001"));
    }

    // The recursive CTE inserts 9999 rows dated today in a single statement. kode_member is not
    // named in the insert, so those rows have no code. The count of 9999 makes the candidate
    // 10000, which has five digits.
    void numberAbove9999IsWrittenInFull() {
        TestEnv env;
        sql::exec(env.db(), "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                            "WHERE x < 9999) INSERT INTO member (nama, created_at) "
                            "SELECT 'M' || x, '2024-03-05T08:00:00.000000' FROM n");
        auto& controller = registerController(env);
        controller.addMember(newMember("Ke-10000"));
        QCOMPARE(codeOf(env, "Ke-10000"), QStringLiteral("MBR-20240305-10000"));
    }

    // A code given by the caller is trimmed before it is stored. A code of only spaces counts as
    // no code, so a number is generated: Vip is already today's one row, so Kosong gets 0002.
    // Reusing "VIP-1" makes the add fail with no row written, and an Error entry carries the
    // failure prefix.
    void ownCodeIsTrimmedAndATakenOneFails() {
        TestEnv env;
        auto& controller = registerController(env);
        Member vip = newMember("Vip");
        vip.kode_member = "  VIP-1 ";
        controller.addMember(vip);
        QCOMPARE(codeOf(env, "Vip"), QStringLiteral("VIP-1"));

        Member blankCode = newMember("Kosong");
        blankCode.kode_member = "   ";
        controller.addMember(blankCode);
        QCOMPARE(codeOf(env, "Kosong"), QStringLiteral("MBR-20240305-0002"));

        const sql::Rows before = sql::select(env.db(), "SELECT * FROM member ORDER BY id_member");
        Member clash = newMember("Tiruan");
        clash.kode_member = "VIP-1";
        controller.addMember(clash);
        QCOMPARE(sql::select(env.db(), "SELECT * FROM member ORDER BY id_member"), before);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal menambahkan member: "));
    }

    // nama, telepon and alamat are all trimmed, including a trailing newline. The success message
    // uses the trimmed name. A name of only spaces is refused before any insert, so the list keeps
    // one entry and the exact error text is shown.
    void addTrimsEveryFieldAndRefusesABlankName() {
        TestEnv env;
        auto& controller = registerController(env);
        Member m = newMember("  Budi Santoso ");
        m.telepon = " 0812 ";
        m.alamat = "  Jl. Merdeka 1\n";
        controller.addMember(m);
        const auto row = sql::selectOne(env.db(), "SELECT * FROM member");
        QCOMPARE(row->value("nama").toString(), QStringLiteral("Budi Santoso"));
        QCOMPARE(row->value("telepon").toString(), QStringLiteral("0812"));
        QCOMPARE(row->value("alamat").toString(), QStringLiteral("Jl. Merdeka 1"));
        QCOMPARE(env.notifier().lastMessage(),
                 QStringLiteral("Member \"Budi Santoso\" berhasil ditambahkan"));

        controller.addMember(newMember("   "));
        QCOMPARE(controller.memberList().size(), 1);
        QCOMPARE(env.notifier().last().kind, Notifier::Kind::Error);
        QCOMPARE(env.notifier().lastMessage(),
                 QStringLiteral("Gagal menambahkan member: Nama member wajib diisi"));
    }

    // is_synced is set to 1 first so the test can see the edit reset it to 0. The clock moves
    // ahead by 86,400,000 ms (one day), so the edit's time differs from created_at. The notifier
    // is cleared so that one entry proves the edit gave exactly one message. The last check shows
    // the list was reloaded after the edit.
    void editChangesOnlyNameTelephoneAndAddress() {
        TestEnv env;
        auto& controller = registerController(env);
        controller.addMember(newMember("Budi"));
        sql::exec(env.db(), "UPDATE member SET is_synced = 1");
        const Member stored = controller.memberList().first();
        const auto before = sql::selectOne(env.db(), "SELECT * FROM member");

        env.clock().advance(24 * 3600 * 1000);
        Member edited = stored;
        edited.nama = " Budi S. ";
        edited.telepon = "0813";
        edited.alamat = "Jl. Baru";
        edited.kode_member = "MBR-19990101-0001"; // not the stored code: ignored
        env.notifier().clear();
        controller.updateMember(edited);

        const auto after = sql::selectOne(env.db(), "SELECT * FROM member");
        QCOMPARE(after->value("id_member"), before->value("id_member"));
        QCOMPARE(after->value("kode_member"), before->value("kode_member"));
        QCOMPARE(after->value("created_at"), before->value("created_at"));
        QCOMPARE(after->value("nama").toString(), QStringLiteral("Budi S."));
        QCOMPARE(after->value("telepon").toString(), QStringLiteral("0813"));
        QCOMPARE(after->value("alamat").toString(), QStringLiteral("Jl. Baru"));
        QCOMPARE(after->value("updated_at").toString(), env.clock().nowIso());
        QCOMPARE(after->value("is_synced").toLongLong(), 0);
        QCOMPARE(env.notifier().entries().size(), 1);
        QVERIFY(env.notifier().contains(Notifier::Kind::Sukses, "Member diperbarui"));
        QCOMPARE(controller.memberList().first().nama, QStringLiteral("Budi S."));
    }

    // Id 42 does not exist in the empty table. The edit reports exactly one error with the
    // not-found reason and writes nothing.
    void editOfAMissingMemberIsAnError() {
        TestEnv env;
        auto& controller = registerController(env);
        Member ghost = newMember("Hantu");
        ghost.id_member = 42;
        controller.updateMember(ghost);
        QCOMPARE(env.notifier().entries().size(), 1);
        QCOMPARE(env.notifier().lastMessage(),
                 QStringLiteral("Gagal memperbarui member: Member tidak ditemukan"));
    }

    // A penjualan row points at the first member. After that member is deleted, the sale still
    // holds the deleted id: the delete neither cascades to the sale nor clears its id. The other
    // member, "Tetap", remains in the list.
    void deleteLeavesPastSalesAlone() {
        TestEnv env;
        const qint64 id = storeMember(env, "MBR-20240301-0001", "2024-03-01T08:00:00.000000");
        storeMember(env, "MBR-20240301-0002", "2024-03-01T09:00:00.000000", "Tetap");
        sql::insert(env.db(), "penjualan",
                    {{"id_member", id},
                     {"total_item", 1},
                     {"total_harga", 1000},
                     {"bayar", 1000},
                     {"diterima", 1000}});
        auto& controller = registerController(env);
        controller.deleteMember(id);
        QCOMPARE(controller.memberList().size(), 1);
        QCOMPARE(controller.memberList().first().nama, QStringLiteral("Tetap"));
        QCOMPARE(sql::selectOne(env.db(), "SELECT id_member FROM penjualan")
                     ->value("id_member")
                     .toLongLong(),
                 id);
        QCOMPARE(env.notifier().entries().size(), 1);
        QVERIFY(env.notifier().contains(Notifier::Kind::Sukses, "Member berhasil dihapus"));
    }

    // Both rows have the same created_at, yet "Dua", inserted later with the higher id, comes
    // first. Ties in created_at are therefore broken in favour of the later row.
    void listIsNewestFirst() {
        TestEnv env;
        storeMember(env, "A", "2024-03-01T08:00:00.000000", "Satu");
        storeMember(env, "B", "2024-03-01T08:00:00.000000", "Dua");
        auto& controller = registerController(env);
        QCOMPARE(controller.memberList().size(), 2);
        QCOMPARE(controller.memberList().at(0).nama, QStringLiteral("Dua"));
        QCOMPARE(controller.memberList().at(1).nama, QStringLiteral("Satu"));
    }

    // The controller loaded the single row when it was registered. Dropping the table makes every
    // later query fail. The spy is created after registration, so that first load is not counted.
    void failuresOfLoadAndDeleteAreReported() {
        TestEnv env;
        const qint64 id = storeMember(env, "A", "2024-03-01T08:00:00.000000");
        auto& controller = registerController(env);
        sql::exec(env.db(), "DROP TABLE member");
        QSignalSpy listChanged(&controller, &MemberController::memberListChanged);

        controller.fetchMember();
        // A failed fetch keeps the list loaded earlier and still clears the loading flag.
        QCOMPARE(controller.memberList().size(), 1);
        QVERIFY(!controller.isLoading());
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal memuat member: "));

        // The failed delete reports its own prefix. It emits no list change and gives no success
        // message.
        controller.deleteMember(id);
        QVERIFY(env.notifier().lastMessage().startsWith("Gagal menghapus member: "));
        QCOMPARE(listChanged.count(), 0);
        QVERIFY(!env.notifier().contains(Notifier::Kind::Sukses, "Member berhasil dihapus"));
    }
};

// Provides a main that runs the test class without a GUI application. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestMemberController)
#include "test_member_controller.moc"
