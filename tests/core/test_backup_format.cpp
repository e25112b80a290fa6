/*
 * Checks backup_format output byte for byte. It covers the SQL, CSV and JSON builders on one
 * shared pair of tables, the fixed-point text used for real numbers, CSV field escaping, and
 * backup file names. The builders take the table list and, for SQL and JSON, a timestamp, so each
 * expected text follows wholly from these inputs.
 */
#include "core/backup/backup_format.h"

#include <QTest>

namespace {

// 345 ms is written with six fractional digits, .345000, in the SQL and JSON headers.
const QDateTime kAt(QDate(2025, 3, 14), QTime(7, 5, 12, 345));

// The member table of the edge cases: a comma and a double quote, an apostrophe, a NULL
// telephone and a real 0.0.
BackupTable members() {
    // Table name, column list, then rows of QVariant values in column order.
    return {QStringLiteral("member"),
            {QStringLiteral("id_member"), QStringLiteral("nama"), QStringLiteral("telepon"),
             QStringLiteral("saldo")},
            {{qlonglong(1), QStringLiteral("Toko \"Maju\", Jaya"), QStringLiteral("0812"), 12.5},
             {qlonglong(2), QStringLiteral("O'Brien"), QVariant(), 0.0}}};
}

// One column and no rows: SQL still gives it a DELETE line, CSV leaves it out, and JSON gives an
// empty array.
BackupTable emptySales() {
    return {QStringLiteral("penjualan"), {QStringLiteral("id_penjualan")}, {}};
}

} // namespace

class TestBackupFormat final : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void realText_data();
    void realText();
    void csvEscape_data();
    void csvEscape();
    void fileNameStampEndsWithHourAndMinute_data();
    void fileNameStampEndsWithHourAndMinute();
};

void TestBackupFormat::formats_data() {
    QTest::addColumn<BackupFormat>("format");
    QTest::addColumn<QByteArray>("expected");

    // SQL quotes names in backticks, doubles the apostrophe in O'Brien and writes NULL for the
    // null value. The double quote and comma stay as they are inside single quotes, and each table
    // block ends with a blank line.
    QTest::newRow("sql") << BackupFormat::Sql
                         << QByteArray("-- Tarvo POS Auto Backup\n"
                                       "-- Generated: 2025-03-14T07:05:12.345000\n"
                                       "\n"
                                       "-- Table: member\n"
                                       "DELETE FROM `member`;\n"
                                       "INSERT INTO `member` (`id_member`, `nama`, `telepon`, "
                                       "`saldo`) VALUES (1, 'Toko \"Maju\", Jaya', '0812', 12.5);\n"
                                       "INSERT INTO `member` (`id_member`, `nama`, `telepon`, "
                                       "`saldo`) VALUES (2, 'O''Brien', NULL, 0.0);\n"
                                       "\n"
                                       "-- Table: penjualan\n"
                                       "DELETE FROM `penjualan`;\n"
                                       "\n");
    // CSV quotes the field holding the comma and quote and doubles the inner quotes; the null
    // becomes an empty field.
    QTest::newRow("csv") << BackupFormat::Csv
                         << QByteArray("### TABLE: member ###\n"
                                       "id_member,nama,telepon,saldo\n"
                                       "1,\"Toko \"\"Maju\"\", Jaya\",0812,12.5\n"
                                       "2,O'Brien,,0.0\n"
                                       "\n");
    // JSON indents two spaces per level, keeps tables in their given order and writes reals with a
    // fractional digit, so 0.0 stays 0.0.
    QTest::newRow("json") << BackupFormat::Json
                          << QByteArray("{\n"
                                        "  \"backup_at\": \"2025-03-14T07:05:12.345000\",\n"
                                        "  \"app_version\": \"1.0.0\",\n"
                                        "  \"auto_backup\": true,\n"
                                        "  \"data\": {\n"
                                        "    \"member\": [\n"
                                        "      {\n"
                                        "        \"id_member\": 1,\n"
                                        "        \"nama\": \"Toko \\\"Maju\\\", Jaya\",\n"
                                        "        \"telepon\": \"0812\",\n"
                                        "        \"saldo\": 12.5\n"
                                        "      },\n"
                                        "      {\n"
                                        "        \"id_member\": 2,\n"
                                        "        \"nama\": \"O'Brien\",\n"
                                        "        \"telepon\": null,\n"
                                        "        \"saldo\": 0.0\n"
                                        "      }\n"
                                        "    ],\n"
                                        "    \"penjualan\": []\n"
                                        "  }\n"
                                        "}\n");
}

void TestBackupFormat::formats() {
    QFETCH(BackupFormat, format);
    QFETCH(QByteArray, expected);
    const QList<BackupTable> tables{members(), emptySales()};
    QByteArray text;
    // Dispatches to the builder under test; only the CSV builder takes no timestamp.
    switch (format) {
    case BackupFormat::Sql:
        text = _buildSql(tables, kAt);
        break;
    case BackupFormat::Csv:
        text = _buildCsv(tables);
        break;
    case BackupFormat::Json:
        text = _buildJson(tables, kAt);
        break;
    }
    QCOMPARE(text, expected);
}

void TestBackupFormat::realText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    // Each value is written in fixed notation with at least one digit after the point.
    QTest::newRow("zero") << 0.0 << QByteArray("0.0");
    QTest::newRow("whole") << 11.0 << QByteArray("11.0");
    QTest::newRow("half") << 12.5 << QByteArray("12.5");
    QTest::newRow("tenth") << 0.1 << QByteArray("0.1");
    QTest::newRow("negative") << -2.75 << QByteArray("-2.75");
    // Very large and very small values are written out in full, with no exponent.
    QTest::newRow("no exponent for large") << 1e21 << QByteArray("1000000000000000000000.0");
    QTest::newRow("no exponent for small") << 1e-7 << QByteArray("0.0000001");
}

void TestBackupFormat::realText() {
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QCOMPARE(backup_format::realText(value), text);
    // The text must also read back as the same double, so the fixed notation loses nothing for
    // these values.
    QCOMPARE(text.toDouble(), value);
}

void TestBackupFormat::csvEscape_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    // A field is quoted only when it holds a comma, a double quote or a line feed; apostrophes
    // pass through, unlike in the SQL output.
    QTest::newRow("plain") << "Sabun"
                           << "Sabun";
    QTest::newRow("apostrophe") << "O'Brien"
                                << "O'Brien";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    // Inner double quotes are doubled inside the surrounding quotes.
    QTest::newRow("double quote") << "5\" pipa"
                                  << "\"5\"\" pipa\"";
    QTest::newRow("line feed") << "baris\nkedua"
                               << "\"baris\nkedua\"";
    // Empty text stays empty, with no quotes added.
    QTest::newRow("empty") << ""
                           << "";
}

void TestBackupFormat::csvEscape() {
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(backup_format::_csvEscape(text), escaped);
}

void TestBackupFormat::fileNameStampEndsWithHourAndMinute_data() {
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<BackupFormat>("format");
    QTest::addColumn<QString>("name");
    // Seconds are dropped, so 07:05:59 gives 0705; month, day, hour and minute keep two digits
    // each.
    QTest::newRow("json") << QDateTime(QDate(2025, 3, 4), QTime(7, 5, 59)) << BackupFormat::Json
                          << "backup_tarvo_pos_20250304_0705.json";
    // The extension follows the format.
    QTest::newRow("sql") << QDateTime(QDate(2025, 12, 31), QTime(23, 59)) << BackupFormat::Sql
                         << "backup_tarvo_pos_20251231_2359.sql";
    QTest::newRow("csv") << QDateTime(QDate(2026, 1, 1), QTime(0, 0)) << BackupFormat::Csv
                         << "backup_tarvo_pos_20260101_0000.csv";
}

void TestBackupFormat::fileNameStampEndsWithHourAndMinute() {
    QFETCH(QDateTime, at);
    QFETCH(BackupFormat, format);
    QFETCH(QString, name);
    QCOMPARE(backup_format::fileName(at, format), name);
}

// Runs the slots without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this .cpp.
QTEST_GUILESS_MAIN(TestBackupFormat)
#include "test_backup_format.moc"
