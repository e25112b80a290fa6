/*
 * Tests the sql helpers. selectRecords maps result rows to model types, Prepared statements are
 * reused with bound values, and both throw typed exceptions. init builds a fresh TestEnv before
 * each test and cleanup destroys it, so every test starts from the seeded database. addMember
 * inserts a member row through sql::insert and returns its id.
 */
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/models/member.h"
#include "core/models/produk.h"
#include "core/models/setting.h"
#include "test_env.h"

#include <QTest>

#include <memory>

class TestSql final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void selectRecordsReadsInTheQueryOrder();
    void selectRecordsRefusesWhatIsNotARecord_data();
    void selectRecordsRefusesWhatIsNotARecord();
    void preparedRunsOncePerRowWithNulls();
    void preparedRefusesABadStatement();

private:
    qint64 addMember(const QString& nama, const QVariant& telepon);

    // Held by pointer so a new environment can be made in init and dropped in cleanup, instead of
    // one lasting across all tests.
    std::unique_ptr<TestEnv> m_env;
};

void TestSql::init() {
    m_env = std::make_unique<TestEnv>();
}

void TestSql::cleanup() {
    m_env.reset();
}

// telepon is a QVariant so a null QVariant can store SQL NULL, as one of the callers does.
qint64 TestSql::addMember(const QString& nama, const QVariant& telepon) {
    return sql::insert(m_env->db(), QStringLiteral("member"),
                       {{QStringLiteral("nama"), nama},
                        {QStringLiteral("telepon"), telepon},
                        {QStringLiteral("created_at"), QStringLiteral("2024-05-01T10:00:00")}});
}

// Ids follow insert order. Binding the second id to "id_member <= ?" keeps the first two rows and
// drops the third, and DESC puts the second id first, so the list reads second row, then first.
void TestSql::selectRecordsReadsInTheQueryOrder() {
    const qint64 budi = addMember(QStringLiteral("Budi"), QStringLiteral("0812"));
    const qint64 siti = addMember(QStringLiteral("Siti"), QVariant());
    addMember(QStringLiteral("Agus"), QStringLiteral(""));

    const QList<Member> members =
        sql::selectRecords<Member>(m_env->db(),
                                   QStringLiteral("SELECT * FROM member WHERE id_member <= ? "
                                                  "ORDER BY id_member DESC"),
                                   {siti});
    QCOMPARE(members.size(), 2);
    QCOMPARE(members[0].id_member, std::optional<qint64>(siti));
    QCOMPARE(members[0].nama, QStringLiteral("Siti"));
    // A NULL column maps to an empty optional, not an empty string.
    QVERIFY(!members[0].telepon.has_value());
    QCOMPARE(members[1].id_member, std::optional<qint64>(budi));
    QCOMPARE(members[1].telepon, std::optional<QString>(QStringLiteral("0812")));

    // Inserted as P2 then P1; ORDER BY kode_produk puts P1 first, showing the list order comes
    // from the query, not from insertion.
    for (const char* kode : {"P2", "P1"})
        sql::insert(m_env->db(), QStringLiteral("produk"),
                    {{QStringLiteral("id_kategori"), 1},
                     {QStringLiteral("kode_produk"), QString::fromLatin1(kode)},
                     {QStringLiteral("nama_produk"), QStringLiteral("Kopi ") + kode},
                     {QStringLiteral("harga_beli"), 1000},
                     {QStringLiteral("harga_jual"), 1500},
                     {QStringLiteral("stok"), 3}});
    const QList<Produk> produk = sql::selectRecords<Produk>(
        m_env->db(), QStringLiteral("SELECT * FROM produk ORDER BY kode_produk"));
    QCOMPARE(produk.size(), 2);
    QCOMPARE(produk[0].kode_produk, std::optional<QString>(QStringLiteral("P1")));
    QCOMPARE(produk[1].nama_produk, QStringLiteral("Kopi P2"));
    QCOMPARE(produk[1].harga_jual, 1500);

    // A record without a reader of query rows goes through row maps: the seeded setting.
    const QList<Setting> settings =
        sql::selectRecords<Setting>(m_env->db(), QStringLiteral("SELECT * FROM setting"));
    QCOMPARE(settings.size(), 1);
    QCOMPARE(settings[0].id_setting, std::optional<qint64>(1));
}

// The first row names a table that does not exist, so the database itself fails. The second is
// valid SQL, but its rows lack the nama column, so the mapping to Member fails instead.
void TestSql::selectRecordsRefusesWhatIsNotARecord_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("databaseError");
    QTest::newRow("unknown table") << "SELECT * FROM anggota" << true;
    QTest::newRow("a row without the name") << "SELECT id_member, telepon FROM member" << false;
}

void TestSql::selectRecordsRefusesWhatIsNotARecord() {
    QFETCH(QString, statement);
    QFETCH(bool, databaseError);
    addMember(QStringLiteral("Budi"), QVariant());
    if (databaseError)
        QVERIFY_THROWS_EXCEPTION(DatabaseError, sql::selectRecords<Member>(m_env->db(), statement));
    else
        QVERIFY_THROWS_EXCEPTION(RecordError, sql::selectRecords<Member>(m_env->db(), statement));
}

// run returns the number of rows affected. textOrNull of a null QString and optionalInt of nullopt
// bind NULL, as the first row read back shows. lastInsertId grows by one per insert, and the inner
// scope destroys both statements before commit.
void TestSql::preparedRunsOncePerRowWithNulls() {
    sql::Transaction transaction(m_env->db());
    {
        sql::Prepared insert(
            m_env->db(), QStringLiteral("INSERT INTO member (nama, telepon, alamat, created_at) "
                                        "VALUES (?, ?, ?, '2024-05-01T10:00:00')"));
        QCOMPARE(insert.run({QStringLiteral("Budi"), sql::textOrNull(QString()),
                             sql::optionalInt(std::nullopt)}),
                 1);
        const qint64 first = insert.lastInsertId();
        QCOMPARE(insert.run({QStringLiteral("Siti"), sql::textOrNull(QStringLiteral("0812")),
                             sql::optionalInt(7)}),
                 1);
        QCOMPARE(insert.lastInsertId(), first + 1);

        sql::Prepared rename(m_env->db(),
                             QStringLiteral("UPDATE member SET nama = nama || ? WHERE nama = ?"));
        // No row has that name, so the update reports 0 rows. The match for the second row appends
        // the bound text with ||.
        QCOMPARE(rename.run({QStringLiteral("!"), QStringLiteral("Nobody")}), 0);
        QCOMPARE(rename.run({QStringLiteral(" S."), QStringLiteral("Siti")}), 1);
    }
    transaction.commit();

    const sql::Rows rows = sql::select(
        m_env->db(), QStringLiteral("SELECT nama, telepon, alamat FROM member ORDER BY id_member"));
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0].value(QStringLiteral("telepon")).isNull());
    QVERIFY(rows[0].value(QStringLiteral("alamat")).isNull());
    QCOMPARE(rows[1].value(QStringLiteral("nama")).toString(), QStringLiteral("Siti S."));
    QCOMPARE(rows[1].value(QStringLiteral("telepon")).toString(), QStringLiteral("0812"));
    // optionalInt(7) stored an integer in alamat, read back with toLongLong.
    QCOMPARE(rows[1].value(QStringLiteral("alamat")).toLongLong(), 7);
}

// A statement on an unknown table throws DatabaseError while being prepared. A valid statement
// throws only at run, when the repeated id breaks the primary key.
void TestSql::preparedRefusesABadStatement() {
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             sql::Prepared(m_env->db(), QStringLiteral("INSERT INTO anggota")));
    sql::Prepared insert(m_env->db(), QStringLiteral("INSERT INTO kategori (id_kategori, "
                                                     "nama_kategori) VALUES (?, ?)"));
    insert.run({1, QStringLiteral("Minuman")});
    // The same id again breaks the primary key.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, insert.run({1, QStringLiteral("Makanan")}));
}

QTEST_MAIN(TestSql)
#include "test_sql.moc"
