/*
 * Tests the plain data and text helpers of the laba-rugi report: DayRow's map form, LabaRugiData's
 * totals and margin texts, HutangRow's date, and the date, month, money and weekday formatters.
 * Every check calls the helpers directly on values built in the test, with no database or
 * controller. Data-driven slots fill QTest tables, so each row runs as its own named case.
 */
#include "core/laporan/laba_rugi.h"

#include <QTest>

#include <optional>

// Registers std::optional<QString> with the meta-type system so it can serve as a QTest data
// column.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestLabaRugi final : public QObject {
    Q_OBJECT
private slots:
    void dayRowMapHasTheTableKeys() {
        // Fields in order: tanggal, jml_trx, penjualan, hpp, pembelian, pengeluaran.
        const DayRow row{"2025-03-07", 3, 90000, 60000, 45000, 40000};
        const QVariantMap map = row.toMap();
        QCOMPARE(map.value("tanggal").toString(), QString("2025-03-07"));
        QCOMPARE(map.value("jml_trx").toLongLong(), 3);
        QCOMPARE(map.value("penjualan").toLongLong(), 90000);
        QCOMPARE(map.value("hpp").toLongLong(), 60000);
        QCOMPARE(map.value("pembelian").toLongLong(), 45000);
        QCOMPARE(map.value("pengeluaran").toLongLong(), 40000);
        // laba_kotor is penjualan minus hpp: 90000 - 60000 = 30000.
        QCOMPARE(map.value("laba_kotor").toLongLong(), 30000);
        // laba_bersih subtracts pengeluaran but not pembelian: 30000 - 40000 = -10000, with the
        // 45000 left out.
        QCOMPARE(map.value("laba_bersih").toLongLong(), -10000);
        // The six fields plus the two derived figures give eight keys.
        QCOMPARE(map.size(), 8);
    }

    void totalsAddTheDaysAndTheDebts() {
        // The 999999 pembelian on the first day must not appear in any total.
        const QList<DayRow> days{{"2025-03-01", 2, 50000, 30000, 999999, 5000},
                                 {"2025-03-02", 0, 0, 0, 10000, 70000},
                                 {"2025-03-03", 5, 120000, 80000, 0, 0}};
        HutangRow withTotal;
        withTotal.totalHarga = 300000;
        withTotal.bayar = 100000;
        // A default HutangRow adds nothing to totalHutang.
        HutangRow missingTotal;
        const LabaRugiData data = LabaRugiData::of(days, {withTotal, missingTotal, withTotal});
        // Sums: 50000+0+120000 sales, 2+0+5 transactions, 30000+0+80000 hpp, 5000+70000+0
        // pengeluaran.
        QCOMPARE(data.totalPenjualan, 170000);
        QCOMPARE(data.totalTransaksi, 7);
        QCOMPARE(data.totalHpp, 110000);
        QCOMPARE(data.totalPengeluaran, 75000);
        // The whole total_harga of each debt, whatever was paid; purchases never enter profit.
        QCOMPARE(data.totalHutang, 600000);
        // 170000 - 110000 = 60000. Net then subtracts only pengeluaran, 60000 - 75000 = -15000, so
        // totalHutang does not lower profit either.
        QCOMPARE(data.labaKotor(), 60000);
        QCOMPARE(data.labaBersih(), -15000);
    }

    // Net margin is labaBersih over totalPenjualan and gross margin is labaKotor over it, each as
    // a percentage with one decimal. A total of zero or below gives "0.0" for both.
    void marginTexts_data() {
        QTest::addColumn<qint64>("penjualan");
        QTest::addColumn<qint64>("hpp");
        QTest::addColumn<qint64>("pengeluaran");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("gross");
        QTest::newRow("no revenue") << 0LL << 5000LL << 1000LL << "0.0"
                                    << "0.0";
        QTest::newRow("negative revenue") << -100LL << 0LL << 0LL << "0.0"
                                          << "0.0";
        // (3 - 1) / 3 = 66.666... and rounds to 66.7.
        QTest::newRow("one decimal, rounded") << 3LL << 1LL << 0LL << "66.7"
                                              << "66.7";
        // Gross is 50000 / 200000 = 25.0; net is (50000 - 90000) / 200000 = -20.0.
        QTest::newRow("net loss") << 200000LL << 150000LL << 90000LL << "-20.0"
                                  << "25.0";
        QTest::newRow("whole") << 1000LL << 0LL << 0LL << "100.0"
                               << "100.0";
    }
    void marginTexts() {
        QFETCH(qint64, penjualan);
        QFETCH(qint64, hpp);
        QFETCH(qint64, pengeluaran);
        LabaRugiData data;
        data.totalPenjualan = penjualan;
        data.totalHpp = hpp;
        data.totalPengeluaran = pengeluaran;
        QTEST(data.netMarginText(), "net");
        QTEST(data.grossMarginText(), "gross");
    }

    // tanggal() is the first ten characters of createdAt; a shorter value, or no value, gives an
    // empty string.
    void hutangDateIsTheDatePart_data() {
        QTest::addColumn<std::optional<QString>>("createdAt");
        QTest::addColumn<QString>("tanggal");
        QTest::newRow("stored stamp")
            << std::optional<QString>("2025-03-07T10:11:12.345000") << "2025-03-07";
        QTest::newRow("date alone") << std::optional<QString>("2025-03-07") << "2025-03-07";
        QTest::newRow("too short") << std::optional<QString>("2025-03") << "";
        QTest::newRow("missing") << std::optional<QString>() << "";
    }
    void hutangDateIsTheDatePart() {
        QFETCH(std::optional<QString>, createdAt);
        HutangRow row;
        row.createdAt = createdAt;
        QTEST(row.tanggal(), "tanggal");
    }

    // fmtDate gives zero-padded yyyy-MM-dd for both a QDateTime and a QDate, and keeps the same
    // day even one millisecond before midnight.
    void fmtDateIsTheLocalDay_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << QDateTime(QDate(2025, 3, 7), QTime(0, 0)) << "2025-03-07";
        QTest::newRow("late in the day")
            << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)) << "2024-12-31";
    }
    void fmtDateIsTheLocalDay() {
        QFETCH(QDateTime, when);
        QTEST(fmtDate(when), "text");
        QTEST(fmtDate(when.date()), "text");
    }

    // fmtDateLabel reads the date part whether a 'T' or a space follows it, and writes the day
    // without padding, the short month and the year. Text it cannot read as a real date, including
    // an impossible day, comes back unchanged.
    void fmtDateLabel_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("date") << "2025-03-07"
                              << "7 Mar 2025";
        QTest::newRow("stored stamp") << "2025-05-01T10:11:12.345000"
                                      << "1 Mei 2025";
        QTest::newRow("blank separator") << "2025-08-17 23:59:59"
                                         << "17 Agu 2025";
        QTest::newRow("october") << "2024-10-31"
                                 << "31 Okt 2024";
        QTest::newRow("december") << "2024-12-25"
                                  << "25 Des 2024";
        QTest::newRow("unreadable comes back") << "kemarin"
                                               << "kemarin";
        QTest::newRow("impossible day comes back") << "2025-02-30"
                                                   << "2025-02-30";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fmtDateLabel() {
        QFETCH(QString, text);
        QTEST(::fmtDateLabel(text), "label");
    }

    // Months 1 to 12 map to the listed names in order; 0 and 13, outside that range, give an empty
    // string.
    void bulanSingkat_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("name");
        const QStringList names{"Jan", "Feb", "Mar", "Apr", "Mei", "Jun",
                                "Jul", "Agu", "Sep", "Okt", "Nov", "Des"};
        for (int month = 1; month <= 12; ++month)
            QTest::addRow("%d", month) << month << names[month - 1];
        QTest::newRow("0") << 0 << "";
        QTest::newRow("13") << 13 << "";
    }
    void bulanSingkat() {
        QFETCH(int, month);
        QTEST(::bulanSingkat(month), "name");
    }

    // The short money form of the chart's axis and the Indonesian weekday names.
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
        QTest::newRow("2549999 one decimal") << qint64(2549999) << "2.5jt";
        QTest::newRow("125 million") << qint64(125000000) << "125.0jt";
        QTest::newRow("minus one") << qint64(-1) << "-1";
        QTest::newRow("negative thousands in full") << qint64(-5000) << "-5000";
        QTest::newRow("negative millions in full") << qint64(-2500000) << "-2500000";
    }
    void shortRp() {
        QFETCH(qint64, amount);
        QFETCH(QString, text);
        QCOMPARE(::shortRp(amount), text);
    }

    // The dates run one week, Sunday first, and are read through QDate::dayOfWeek, where Monday is
    // 1 and Sunday 7.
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

    // 0 and 8 lie just outside dayOfWeek's 1 to 7 range.
    void namaHariOutsideTheWeekIsEmpty() {
        QVERIFY(::namaHari(0).isEmpty());
        QVERIFY(::namaHari(8).isEmpty());
    }
};

// main() without a GUI, plus the moc include for the class in this file.
QTEST_GUILESS_MAIN(TestLabaRugi)
#include "test_laba_rugi.moc"
