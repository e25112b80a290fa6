// The short money form of the chart's axis and the Indonesian weekday names.

#include "core/laporan/laba_rugi.h"

#include <QTest>

// Each slot calls the free helpers from laba_rugi.h directly; no state is shared between slots.
class TestLabaRugiTexts final : public QObject {
    Q_OBJECT
private slots:
    // Below 1000 shows full digits. Up to a million shows whole thousands with "rb", rounded half
    // up (1499 to 1rb, 1500 to 2rb). From 1000000 shows millions with one decimal and "jt". The rb
    // branch is picked before rounding, so 999500 gives "1000rb" rather than "1.0jt".
    void shortRp_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("999 in full") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1rb";
        QTest::newRow("1500 rounds up") << qint64(1500) << "2rb";
        QTest::newRow("1499 rounds down") << qint64(1499) << "1rb";
        QTest::newRow("750000") << qint64(750000) << "750rb";
        QTest::newRow("999499 below a million") << qint64(999499) << "999rb";
        QTest::newRow("999500 rounds to a thousand thousands") << qint64(999500) << "1000rb";
        QTest::newRow("one million") << qint64(1000000) << "1.0jt";
        QTest::newRow("2500000") << qint64(2500000) << "2.5jt";
        // 2549999 is 2.549999 million, which rounds to one decimal as 2.5.
        QTest::newRow("2549999 one decimal") << qint64(2549999) << "2.5jt";
        QTest::newRow("125 million") << qint64(125000000) << "125.0jt";
        // Negative amounts skip both short forms.
        QTest::newRow("minus one") << qint64(-1) << "-1";
        QTest::newRow("negative thousands in full") << qint64(-5000) << "-5000";
        QTest::newRow("negative millions in full") << qint64(-2500000) << "-2500000";
    }
    void shortRp() {
        QFETCH(qint64, amount);
        QFETCH(QString, text);
        QCOMPARE(::shortRp(amount), text);
    }

    // The seven dates are consecutive days, so each dayOfWeek value from 1 to 7 is covered once.
    void namaHari_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::newRow("Sunday") << QDate(2025, 3, 16) << "Minggu";
        QTest::newRow("Monday") << QDate(2025, 3, 17) << "Senin";
        QTest::newRow("Tuesday") << QDate(2025, 3, 18) << "Selasa";
        QTest::newRow("Wednesday") << QDate(2025, 3, 19) << "Rabu";
        QTest::newRow("Thursday") << QDate(2025, 3, 20) << "Kamis";
        QTest::newRow("Friday") << QDate(2025, 3, 21) << "Jumat";
        QTest::newRow("Saturday") << QDate(2025, 3, 22) << "Sabtu";
    }
    void namaHari() {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(::namaHari(date.dayOfWeek()), name);
    }

    // Values outside 1 to 7 must give an empty name rather than wrap around.
    void namaHariOutsideTheWeekIsEmpty() {
        QVERIFY(::namaHari(0).isEmpty());
        QVERIFY(::namaHari(8).isEmpty());
    }
};

// main() without a GUI, plus the moc include for the class in this file.
QTEST_GUILESS_MAIN(TestLabaRugiTexts)
#include "test_laba_rugi_texts.moc"
