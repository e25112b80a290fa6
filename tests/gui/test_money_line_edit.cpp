/*
 * Drives one MoneyLineEdit with simulated key presses, clipboard pastes and setValue calls. After
 * each step it checks three things: the text holds only digits grouped in threes with '.' between
 * groups, the caret sits at the end, and value() reads the digits back. init builds, shows and
 * focuses a fresh field before every test function and every data row, and cleanup destroys it, so
 * no row starts from another row's text. The data functions pair each input with the text expected
 * after it, and the matching test functions replay those rows.
 */
#include "gui/theme/theme.h"
#include "gui/widgets/money_line_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Every slot below runs against m_field, which exists only between init and cleanup.
class TestMoneyLineEdit final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typingGroupsThousands_data();
    void typingGroupsThousands();
    void editingKeepsGroupingAndCaretAtEnd_data();
    void editingKeepsGroupingAndCaretAtEnd();
    void pasteKeepsEveryDigit_data();
    void pasteKeepsEveryDigit();
    void valueAndSetValue_data();
    void valueAndSetValue();
    void listenersSeeOnlyGroupedText();
    void prefixStandsBeforeTheDigits();

private:
    std::unique_ptr<MoneyLineEdit> m_field;
};

// Runs once before the first test; the theme is set on the whole application, so every field built
// later in init is styled by it.
void TestMoneyLineEdit::initTestCase() {
    Theme::apply(*qApp);
}

// Runs before each test function and again before each data row. Waiting for exposure and then
// setting focus lets the simulated keys below be handled as they would be on a visible, focused
// field.
void TestMoneyLineEdit::init() {
    m_field = std::make_unique<MoneyLineEdit>();
    m_field->resize(240, 44);
    m_field->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_field.get()));
    m_field->setFocus();
}

// Destroys the field after every row, so the next init starts from an empty text and a hidden
// prefix.
void TestMoneyLineEdit::cleanup() {
    m_field.reset();
}

// Each row lists the keys typed one by one and the text expected after each single key.
void TestMoneyLineEdit::typingGroupsThousands_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("shown");

    // After the fourth key the digits are 1250, which show as "1.250"; the fifth makes 12500,
    // shown as "12.500".
    QTest::newRow("1 2 5 0 0") << "12500" << QStringList{"1", "12", "125", "1.250", "12.500"};
    QTest::newRow("millions") << "1234567" << QStringList{"1",      "12",      "123",      "1.234",
                                                          "12.345", "123.456", "1.234.567"};
    // A first 0 stays as "0", a second 0 adds nothing, and 7 replaces the zero instead of making
    // "07".
    QTest::newRow("leading zeros go") << "007" << QStringList{"0", "0", "7"};
    // A letter leaves the text as it was, but the text and caret are still checked after that key.
    QTest::newRow("letters are ignored") << "1a2b" << QStringList{"1", "1", "12", "12"};
    // Minus, comma and dot are not kept; only the two digits end up in the text.
    QTest::newRow("signs and separators are ignored")
        << "5-,.0" << QStringList{"5", "5", "5", "5", "50"};
}

void TestMoneyLineEdit::typingGroupsThousands() {
    QFETCH(QString, keys);
    QFETCH(QStringList, shown);
    // One expected text is needed per key, or the loop below would read past the end of shown.
    QCOMPARE(keys.size(), shown.size());
    for (int i = 0; i < keys.size(); ++i) {
        // keyClick takes a single char here, so each key is one Latin-1 character of the row's
        // string.
        QTest::keyClick(m_field.get(), keys.at(i).toLatin1());
        QCOMPARE(m_field->text(), shown.at(i));
        // The caret must be back at the end after every key, including keys that changed nothing.
        QCOMPARE(m_field->cursorPosition(), int(m_field->text().size()));
    }
}

// Each row starts from "12500" typed, optionally moves the caret, applies one action, and then
// expects a given text with the caret at its end.
void TestMoneyLineEdit::editingKeepsGroupingAndCaretAtEnd_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");

    // Backspace at the end removes the last digit: 12500 becomes 1250, shown as "1.250".
    QTest::newRow("backspace at the end") << "12500" << -1 << "backspace"
                                          << "1.250";
    // Caret 2 in "12.500" sits after the '2', so backspace removes that digit: 1500 regroups as
    // "1.500".
    QTest::newRow("backspace in the middle") << "12500" << 2 << "backspace"
                                             << "1.500";
    // Only the separator goes, the digits stay, so the grouping comes straight back.
    QTest::newRow("backspace over the separator") << "12500" << 3 << "backspace"
                                                  << "12.500";
    // Typing 9 after "12" gives the digits 129500, shown as "129.500".
    QTest::newRow("typing in the middle") << "12500" << 2 << "type 9"
                                          << "129.500";
    QTest::newRow("select all and delete") << "12500" << -1 << "clear"
                                           << "";
    // Five backspaces, one per typed digit, empty the field: the caret stays at the end, so each
    // press removes one digit rather than a separator.
    QTest::newRow("backspace every digit") << "12500" << -1 << "backspace all"
                                           << "";
}

void TestMoneyLineEdit::editingKeepsGroupingAndCaretAtEnd() {
    QFETCH(QString, typed);
    QFETCH(int, caret);
    QFETCH(QString, action);
    QFETCH(QString, expected);

    QTest::keyClicks(m_field.get(), typed);
    // Every row begins from the same grouped text, so the caret positions in the data count
    // characters of "12.500", separator included.
    QCOMPARE(m_field->text(), QStringLiteral("12.500"));
    // A caret of -1 leaves the caret where typing put it, at the end.
    if (caret >= 0)
        m_field->setCursorPosition(caret);

    if (action == QLatin1String("backspace")) {
        QTest::keyClick(m_field.get(), Qt::Key_Backspace);
    } else if (action == QLatin1String("type 9")) {
        QTest::keyClick(m_field.get(), '9');
    } else if (action == QLatin1String("clear")) {
        QTest::keySequence(m_field.get(), QKeySequence::SelectAll);
        QTest::keyClick(m_field.get(), Qt::Key_Delete);
    } else if (action == QLatin1String("backspace all")) {
        for (int i = 0; i < typed.size(); ++i)
            QTest::keyClick(m_field.get(), Qt::Key_Backspace);
    }
    QCOMPARE(m_field->text(), expected);
    // Even after an edit in the middle, the caret ends at the end of the regrouped text.
    QCOMPARE(m_field->cursorPosition(), int(expected.size()));
}

// Each row pastes the clipboard text into the empty field and expects the shown text, the caret at
// the end, and value().
void TestMoneyLineEdit::pasteKeepsEveryDigit_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<qint64>("value");

    // Every digit is kept, the decimal part included: 1 000 000 50 joins into 100000050, shown as
    // "100.000.050".
    QTest::newRow("rupiah with decimals") << "Rp 1.000.000,50"
                                          << "100.000.050" << qint64(100000050);
    // The minus sign is dropped, so the pasted amount reads back as positive.
    QTest::newRow("negative amount") << "-5.000"
                                     << "5.000" << qint64(5000);
    // A paste with no digits leaves the text empty, and value() is 0.
    QTest::newRow("no digits") << "Rp"
                               << "" << qint64(0);
}

void TestMoneyLineEdit::pasteKeepsEveryDigit() {
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    QFETCH(qint64, value);

    QApplication::clipboard()->setText(clipboard);
    // Confirms the clipboard really holds the text, so a failed paste cannot be mistaken for a
    // fault in the field.
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    QTest::keySequence(m_field.get(), QKeySequence::Paste);
    QCOMPARE(m_field->text(), expected);
    QCOMPARE(m_field->cursorPosition(), int(expected.size()));
    QCOMPARE(m_field->value(), value);
}

// Each row sets an amount and expects the shown text plus what value() returns afterwards.
void TestMoneyLineEdit::valueAndSetValue_data() {
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("readBack");

    // Zero is shown as an empty field, yet it still reads back as 0.
    QTest::newRow("zero leaves the field empty") << qint64(0) << "" << qint64(0);
    QTest::newRow("thousands") << qint64(1500) << "1.500" << qint64(1500);
    QTest::newRow("millions") << qint64(1234567) << "1.234.567" << qint64(1234567);
    // The largest qint64 has 19 digits, which group as one leading digit and six groups of three.
    QTest::newRow("largest amount") << qint64(9223372036854775807LL) << "9.223.372.036.854.775.807"
                                    << qint64(9223372036854775807LL);
    // The field keeps no sign, so -1500 is shown and read back as 1500.
    QTest::newRow("a negative amount has no sign in the field")
        << qint64(-1500) << "1.500" << qint64(1500);
}

void TestMoneyLineEdit::valueAndSetValue() {
    QFETCH(qint64, amount);
    QFETCH(QString, shown);
    QFETCH(qint64, readBack);

    m_field->setValue(amount);
    QCOMPARE(m_field->text(), shown);
    QCOMPARE(m_field->value(), readBack);
    QCOMPARE(m_field->cursorPosition(), int(shown.size()));
}

void TestMoneyLineEdit::listenersSeeOnlyGroupedText() {
    // The spy records every textChanged emission with its text argument.
    QSignalSpy changed(m_field.get(), &QLineEdit::textChanged);
    QTest::keyClicks(m_field.get(), QStringLiteral("12500"));
    QStringList seen;
    for (const auto& arguments : changed)
        seen << arguments.at(0).toString();
    // Exactly one emission per key, each already grouped; no ungrouped text such as "1250" ever
    // reaches a listener.
    QCOMPARE(seen, (QStringList{"1", "12", "125", "1.250", "12.500"}));
}

void TestMoneyLineEdit::prefixStandsBeforeTheDigits() {
    // The prefix is a child QLabel found by its object name; it is hidden on a new field.
    auto* prefix = m_field->findChild<QLabel*>(QStringLiteral("moneyPrefix"));
    QVERIFY(prefix);
    QVERIFY(!m_field->isPrefixVisible());
    QVERIFY(!prefix->isVisible());
    // The left margin with no prefix, used as the baseline for both checks below.
    const int plainMargin = m_field->textMargins().left();

    m_field->setPrefixVisible(true);
    QVERIFY(m_field->isPrefixVisible());
    QVERIFY(prefix->isVisible());
    QCOMPARE(prefix->text(), QStringLiteral("Rp "));
    // Showing the prefix widens the left text margin by at least the label's width, so the digits
    // start after the label.
    QVERIFY(m_field->textMargins().left() >= plainMargin + prefix->sizeHint().width());

    // The sign is only shown, never part of the text or the amount.
    QTest::keyClicks(m_field.get(), QStringLiteral("2500"));
    // The typed digits are grouped as usual, and the prefix text is not part of text().
    QCOMPARE(m_field->text(), QStringLiteral("2.500"));
    QCOMPARE(m_field->value(), qint64(2500));

    m_field->setPrefixVisible(false);
    // Hiding the prefix restores the original margin exactly.
    QCOMPARE(m_field->textMargins().left(), plainMargin);
}

// QTEST_MAIN creates the application and runs every private slot in order. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMoneyLineEdit)
#include "test_money_line_edit.moc"
