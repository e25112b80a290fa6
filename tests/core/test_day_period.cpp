/*
 * Tests DayPeriod::filter and binds against one pengeluaran row, with and without a table alias,
 * checking that each stamp is counted by the calendar day SQLite's date() gives it.
 */
#include "core/database/day_period.h"
#include "core/database/sql.h"
#include "test_env.h"

#include <QTest>

// A stamp belongs to the calendar day date() gives it: a zone offset can move it to the day
// before or after its text, and the text range around the period must not cut it off.
class TestDayPeriod final : public QObject {
    Q_OBJECT
private slots:
    // date() turns stamps with an offset into UTC, so 06:00 at +07:00 on the first day is 23:00 on
    // the day before and falls outside.
    void aStampCountsOnTheDayDateGivesIt_data() {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<bool>("inside");
        QTest::newRow("first moment") << "2024-03-01T00:00:00.000000" << true;
        QTest::newRow("last moment") << "2024-03-31T23:59:59.999999" << true;
        QTest::newRow("date only, last day") << "2024-03-31" << true;
        QTest::newRow("the day before") << "2024-02-29 23:59:59" << false;
        QTest::newRow("the day after") << "2024-04-01T00:00:00.000000" << false;
        QTest::newRow("east of UTC, text on the first day") << "2024-03-01T06:00:00+07:00" << false;
        QTest::newRow("east of UTC, text on the day after") << "2024-04-01T06:00:00+07:00" << true;
        QTest::newRow("west of UTC, text on the last day") << "2024-03-31T20:00:00-05:00" << false;
        QTest::newRow("west of UTC, text on the day before") << "2024-02-29T20:00:00-05:00" << true;
    }
    void aStampCountsOnTheDayDateGivesIt() {
        QFETCH(QString, createdAt);
        QFETCH(bool, inside);
        TestEnv env;
        sql::exec(env.db(),
                  "INSERT INTO pengeluaran (deskripsi, nominal, created_at) VALUES "
                  "('Listrik', 1, ?)",
                  {createdAt});
        const DayPeriod march{QDate(2024, 3, 1), QDate(2024, 3, 31)};
        // An empty alias and x must give the same count, since the query names the table x either
        // way.
        for (const QString& alias : {QString(), QStringLiteral("x")}) {
            const auto row = sql::selectOne(
                env.db(), "SELECT COUNT(*) FROM pengeluaran x WHERE " + DayPeriod::filter(alias),
                march.binds());
            // COUNT(*) is 1 when the row falls in the period and 0 otherwise.
            QCOMPARE(row->first().toInt(), inside ? 1 : 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestDayPeriod)
#include "test_day_period.moc"
