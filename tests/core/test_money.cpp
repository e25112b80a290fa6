/*
 * Tests the money and date text helpers against exact strings. formatRupiah and toRupiahText group
 * thousands with dots, and parseRupiah reads the digits back. RupiahInputFormatter regroups each
 * edited text and moves the caret to the end. formatTanggal turns stored ISO timestamps into
 * day/month/year with no leading zeros. Every case is a table-driven row or a small direct check.
 */
#include "core/utils/format_helper.h"
#include "core/utils/rupiah_input_formatter.h"

#include <QTest>

#include <limits>

class TestMoney final : public QObject {
    Q_OBJECT
private slots:
    // The output has an "Rp " prefix and a dot every three digits, and the minus sign goes before
    // "Rp". The smallest row checks that the magnitude 9,223,372,036,854,775,808, one more than
    // the largest qint64, is printed without overflowing.
    void formatRupiahText_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "Rp 0";
        QTest::newRow("hundreds") << qint64(999) << "Rp 999";
        QTest::newRow("thousands") << qint64(1500) << "Rp 1.500";
        QTest::newRow("millions") << qint64(1500000) << "Rp 1.500.000";
        QTest::newRow("negative") << qint64(-2500) << "-Rp 2.500";
        QTest::newRow("largest") << std::numeric_limits<qint64>::max()
                                 << "Rp 9.223.372.036.854.775.807";
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                                  << "-Rp 9.223.372.036.854.775.808";
    }
    void formatRupiahText() {
        QFETCH(qint64, amount);
        QFETCH(QString, expected);
        QCOMPARE(formatRupiah(amount), expected);
    }

    // Uses the same grouping with no prefix, but 0 gives an empty string instead of "0".
    void toRupiahTextForFields_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero is empty") << qint64(0) << "";
        QTest::newRow("one") << qint64(1) << "1";
        QTest::newRow("thousands") << qint64(1500) << "1.500";
        QTest::newRow("millions") << qint64(1234567) << "1.234.567";
        QTest::newRow("negative") << qint64(-1500) << "-1.500";
    }
    void toRupiahTextForFields() {
        QFETCH(qint64, amount);
        QFETCH(QString, expected);
        QCOMPARE(toRupiahText(amount), expected);
    }

    // Only digits are kept, so "-5.000" gives 5000 and "1.000,50" gives 100050: the comma is not
    // read as a decimal point. A value above the qint64 maximum gives 0 instead of wrapping
    // around, while the maximum itself still parses.
    void parseRupiahText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("grouped") << "1.500.000" << qint64(1500000);
        QTest::newRow("with sign") << "Rp 25.000" << qint64(25000);
        QTest::newRow("minus dropped") << "-5.000" << qint64(5000);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("letters only") << "abc" << qint64(0);
        QTest::newRow("too large") << "99999999999999999999" << qint64(0);
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("decimal comma kept as digits") << "1.000,50" << qint64(100050);
    }
    void parseRupiahText() {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(parseRupiah(text), expected);
    }

    // The digits are taken from the proposed text, leading zeros are stripped, and the result is
    // regrouped. "1.2500" gives 12500, which becomes "12.500". The caret always ends up at the
    // end: "129.500" with the caret at 3 comes back with the caret at 7. "000" shows "0", and
    // input beyond 64 bits also shows "0".
    void formatterRegroupsAndMovesCaretToEnd_data() {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1") << "1" << 1 << "1";
        QTest::newRow("12") << "12" << 2 << "12";
        QTest::newRow("125") << "125" << 3 << "125";
        QTest::newRow("1250") << "1250" << 4 << "1.250";
        QTest::newRow("12500") << "1.2500" << 6 << "12.500";
        QTest::newRow("backspace") << "1.250" << 5 << "1.250";
        QTest::newRow("typed in the middle") << "129.500" << 3 << "129.500";
        QTest::newRow("paste with decimals") << "Rp 1.000.000,50" << 15 << "100.000.050";
        QTest::newRow("leading zeros") << "007" << 3 << "7";
        QTest::newRow("only zeros") << "000" << 3 << "0";
        QTest::newRow("letters dropped") << "12a" << 3 << "12";
        QTest::newRow("minus dropped") << "-5" << 2 << "5";
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << 20 << "0";
    }
    void formatterRegroupsAndMovesCaretToEnd() {
        QFETCH(QString, proposed);
        QFETCH(int, caret);
        QFETCH(QString, shown);
        const RupiahInputFormatter formatter;
        // The old value is empty in every row, so each result comes from the proposed text and
        // caret alone.
        const TextEditingValue result = formatter.formatEditUpdate({}, {proposed, caret, caret});
        QCOMPARE(result.text, shown);
        QCOMPARE(result.selectionBase, int(shown.size()));
        QCOMPARE(result.selectionExtent, int(shown.size()));
    }

    // Text with no digits, whether empty or just "Rp", clears the field and puts the caret at 0,
    // unlike "000", which shows "0".
    void formatterEmptiesAFieldWithoutDigits() {
        const RupiahInputFormatter formatter;
        const TextEditingValue result = formatter.formatEditUpdate({"1", 1, 1}, {"", 0, 0});
        QCOMPARE(result, (TextEditingValue{"", 0, 0}));
        QCOMPARE(formatter.formatEditUpdate({}, {"Rp", 2, 2}).text, QString());
    }

    // Six-digit fractions, three-digit fractions, no fraction and a date alone are all accepted.
    // Day and month have no leading zeros. Empty text, text that is not a date and an impossible
    // date such as Feb 30 all give an empty string.
    void plainDates_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stored form") << "2025-03-05T09:05:12.345000"
                                     << "5/3/2025";
        QTest::newRow("milliseconds") << "2025-12-31T23:59:59.999"
                                      << "31/12/2025";
        QTest::newRow("no fraction") << "2024-01-09T08:00:00"
                                     << "9/1/2024";
        QTest::newRow("date alone") << "2024-02-29"
                                    << "29/2/2024";
        QTest::newRow("missing") << ""
                                 << "";
        QTest::newRow("not a date") << "kemarin"
                                    << "";
        QTest::newRow("impossible day") << "2025-02-30T10:00:00"
                                        << "";
    }
    void plainDates() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(formatTanggal(stored), shown);
    }
};

// Provides a main that runs the test class without a GUI application.
QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
