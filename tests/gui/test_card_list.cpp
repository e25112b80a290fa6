/*
 * Checks CardList, a scrolling column that builds ListItemCard widgets only for rows near the
 * viewport. init gives every test a fresh 900 by 600 list whose avatars show the one-based row
 * number, and cleanup destroys it so no cards carry over. people makes rows whose ids count down
 * from the row count and whose cards come in two heights. The tests count the built cards through
 * cardAt, compare their geometry, click their buttons, walk them with Tab and replace the rows.
 */
#include "gui/theme/theme.h"
#include "gui/widgets/card_list.h"
#include "gui/widgets/list_item_card.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

QList<CardList::Row> people(int count) {
    QList<CardList::Row> rows;
    for (int i = 0; i < count; ++i) {
        QStringList details{QStringLiteral("Kode: MBR-%1").arg(i)};
        // Every third person has no telephone: cards of two heights.
        if (i % 3 != 0)
            details << QStringLiteral("📞 0812-%1").arg(i);
        // The id runs the other way from the index: with 10,000 rows, row 0 has id 10000 and row
        // 9999 has id 1. The fourth field is left empty.
        rows.append({qint64(count - i), QStringLiteral("Orang %1").arg(i), details, {}});
    }
    return rows;
}

} // namespace

class TestCardList final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buildsCardsOnlyAroundTheView_data();
    void buildsCardsOnlyAroundTheView();
    void cardsFollowEachOtherWithoutOverlap();
    void aWrappedLineMakesItsCardTaller();
    void buttonsReportTheirRow();
    void tabWalksTheRowsPastTheBuiltCards();
    void newRowsStartAtTheTop();

private:
    // The built cards in row order, with the index of each.
    QList<QPair<int, ListItemCard*>> builtCards() const;

    std::unique_ptr<CardList> m_list;
};

void TestCardList::initTestCase() {
    Theme::apply(*qApp);
}

void TestCardList::init() {
    m_list = std::make_unique<CardList>(
        QStringLiteral("orang"), [](int index) { return ListItemCard::numberAvatar(index + 1); });
    m_list->resize(900, 600);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
}

void TestCardList::cleanup() {
    m_list.reset();
}

// Asks cardAt about every row and keeps the non-null answers; for 10,000 rows that is 10,000
// calls.
QList<QPair<int, ListItemCard*>> TestCardList::builtCards() const {
    QList<QPair<int, ListItemCard*>> cards;
    for (int i = 0; i < m_list->rowCount(); ++i) {
        if (ListItemCard* card = m_list->cardAt(i))
            cards.append({i, card});
    }
    return cards;
}

void TestCardList::buildsCardsOnlyAroundTheView_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("scrollTo");
    QTest::newRow("3 rows, all built") << 3 << 0;
    QTest::newRow("10,000 rows, top") << 10000 << 0;
    QTest::newRow("10,000 rows, middle") << 10000 << 5000;
    QTest::newRow("10,000 rows, last") << 10000 << 9999;
}

void TestCardList::buildsCardsOnlyAroundTheView() {
    QFETCH(int, rows);
    QFETCH(int, scrollTo);
    m_list->setRows(people(rows));
    m_list->scrollToRow(scrollTo);
    QCoreApplication::processEvents();

    const auto cards = builtCards();
    // The view is 600 pixels high and a card at least 68: a view and a half around it at most.
    QVERIFY2(cards.size() <= std::min(rows, 40), qPrintable(QString::number(cards.size())));
    // No card exists beyond those cardAt can reach, so none from earlier scrolling is left behind.
    QCOMPARE(m_list->findChildren<ListItemCard*>().size(), cards.size());
    ListItemCard* target = m_list->cardAt(scrollTo);
    QVERIFY(target);
    QVERIFY(!target->visibleRegion().isEmpty());
    QCOMPARE(target->title(), QStringLiteral("Orang %1").arg(scrollTo));
    // The card's name uses the row's id, not its index: 10,000 rows scrolled to 9999 gives
    // orangCard_1.
    QCOMPARE(target->objectName(), QStringLiteral("orangCard_%1").arg(rows - scrollTo));
    QCOMPARE(target->findChild<QLabel*>(QStringLiteral("cardNumber"))->text(),
             QString::number(scrollTo + 1));
    // A list shorter than the view builds every card.
    if (rows <= 3)
        QCOMPARE(cards.size(), rows);
}

void TestCardList::cardsFollowEachOtherWithoutOverlap() {
    m_list->setRows(people(500));
    for (const int row : {0, 250, 499}) {
        m_list->scrollToRow(row);
        QCoreApplication::processEvents();
        const auto cards = builtCards();
        QVERIFY(cards.size() > 2);
        for (qsizetype i = 1; i < cards.size(); ++i) {
            // Neighbouring rows, 8 pixels apart, each card as tall as its content asks.
            QCOMPARE(cards[i].first, cards[i - 1].first + 1);
            const QRect above = cards[i - 1].second->geometry();
            // QRect::bottom is top plus height minus one, hence the extra 1 before the 8-pixel
            // gap.
            QCOMPARE(cards[i].second->geometry().top(), above.bottom() + 1 + 8);
            QCOMPARE(above.height(), cards[i - 1].second->heightForWidth(above.width()));
        }
    }
    // The column ends with the last card.
    const QRect last = m_list->cardAt(499)->geometry();
    // The content widget is exactly as tall as the column of cards, with no space after the last
    // one, and the scroll bar rests at its end.
    QCOMPARE(m_list->widget()->height(), last.bottom() + 1);
    QCOMPARE(m_list->verticalScrollBar()->value(), m_list->verticalScrollBar()->maximum());
}

void TestCardList::aWrappedLineMakesItsCardTaller() {
    auto rows = people(40);
    const QString alamat =
        QStringLiteral("📍 ") + QStringLiteral("Jl. Panjang Sekali Nomor Seratus, ").repeated(12);
    rows[1].details << alamat;
    // Row 2 keeps row 1's code and telephone lines and gets a short address, so address length is
    // the only difference between the two cards.
    rows[2].details = rows[1].details.mid(0, 2) << QStringLiteral("📍 Jl. Pendek 1");
    m_list->setRows(rows);
    QCoreApplication::processEvents();
    ListItemCard* wrapped = m_list->cardAt(1);
    ListItemCard* plain = m_list->cardAt(2);
    QVERIFY(wrapped && plain);
    QCOMPARE(wrapped->details().last(), alamat);
    // The long address makes its card more than 10 pixels taller, and the next card still starts
    // right after it.
    QVERIFY(wrapped->height() > plain->height() + 10);
    QCOMPARE(plain->geometry().top(), wrapped->geometry().bottom() + 1 + 8);
}

void TestCardList::buttonsReportTheirRow() {
    m_list->setRows(people(2000));
    // Row 1234 has a card only after the list scrolls to it, and its buttons must report that row
    // index, not a position among the built cards.
    m_list->scrollToRow(1234);
    QCoreApplication::processEvents();
    QSignalSpy edits(m_list.get(), &CardList::editRequested);
    QSignalSpy deletes(m_list.get(), &CardList::deleteRequested);
    ListItemCard* card = m_list->cardAt(1234);
    QVERIFY(card);
    QCOMPARE(card->editButton()->accessibleName(), QStringLiteral("Edit"));
    QCOMPARE(card->deleteButton()->accessibleName(), QStringLiteral("Hapus"));
    QTest::mouseClick(card->editButton(), Qt::LeftButton);
    QTest::mouseClick(card->deleteButton(), Qt::LeftButton);
    QCOMPARE(edits.size(), 1);
    QCOMPARE(edits.first().first().toInt(), 1234);
    QCOMPARE(deletes.size(), 1);
    QCOMPARE(deletes.first().first().toInt(), 1234);
}

void TestCardList::tabWalksTheRowsPastTheBuiltCards() {
    m_list->setRows(people(300));
    QCoreApplication::processEvents();
    const int builtAtFirst = int(builtCards().size());
    m_list->cardAt(0)->editButton()->setFocus(Qt::TabFocusReason);
    // Edit and delete of each row in turn, well past the cards made for the first view.
    const int rows = builtAtFirst + 20;
    for (int i = 0; i < 2 * rows; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ListItemCard* reached = m_list->cardAt(rows);
    QVERIFY(reached);
    QCOMPARE(QApplication::focusWidget(), reached->editButton());
    // The row reached by Tab has been built and scrolled into view.
    QVERIFY(!reached->visibleRegion().isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), m_list->cardAt(rows - 1)->deleteButton());
}

void TestCardList::newRowsStartAtTheTop() {
    m_list->setRows(people(1000));
    m_list->scrollToRow(900);
    // Replacing the rows resets the scroll position to the top.
    m_list->setRows(people(20));
    QCoreApplication::processEvents();
    QCOMPARE(m_list->verticalScrollBar()->value(), 0);
    QCOMPARE(m_list->cardAt(0)->title(), QStringLiteral("Orang 0"));
    // No card of the old rows is left.
    for (auto* card : m_list->findChildren<ListItemCard*>())
        QVERIFY(card->title().mid(6).toInt() < 20);
    // An empty row list removes every card.
    m_list->setRows({});
    QVERIFY(m_list->findChildren<ListItemCard*>().isEmpty());
    QCOMPARE(m_list->rowCount(), 0);
}

QTEST_MAIN(TestCardList)
#include "test_card_list.moc"
