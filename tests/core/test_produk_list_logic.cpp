/*
 * Tests the product list logic: searching, category and chip filtering, sorting, paging, the
 * counter and footer texts, and the reset control. Most tests load a fixed six-product sample,
 * sometimes with a table of units sold, set a ProdukListState, and check which rows shownList
 * returns. The expected ids are resolved from rows through produkAt. Other tests check that orders
 * and search text prepared ahead of time are redone after a reload or new sales figures. A search
 * text is only adopted when it carries the list's current generation number.
 */
#include "core/catalog/produk_list_logic.h"

#include <QTest>

namespace {

// Builds a product with only the fields the logic reads; the buying price is always half the
// selling price, using integer division.
Produk produk(qint64 id, qint64 kategori, const QString& kode, std::optional<QString> barcode,
              const QString& nama, std::optional<QString> merk, qint64 stok, qint64 hargaJual) {
    Produk p;
    p.id_produk = id;
    p.id_kategori = kategori;
    p.kode_produk = kode;
    p.barcode = std::move(barcode);
    p.nama_produk = nama;
    p.merk = std::move(merk);
    p.stok = stok;
    p.harga_jual = hargaJual;
    // Integer division rounds down, so a selling price of 1500 gives a buying price of 750.
    p.harga_beli = hargaJual / 2;
    return p;
}

// Passed wherever a sample product has no barcode or no brand.
const std::nullopt_t none = std::nullopt;

// Six products in the order of a load (ascending code).
QList<Produk> sampleList() {
    // Stocks are 10, 0, -1, 3, 0, 20 and selling prices are 1500, 5000, 4000, 25000, 2000, 16000
    // for ids 1 to 6. The category ids are 1, 1, 2, 2, 1, 3.
    return {
        produk(1, 1, "P000001", QString("8991111111111"), "Kopi Kapal Api", QString("Kapal Api"),
               10, 1500),
        produk(2, 1, "P000002", none, "Teh Botol Sosro", QString("Sosro"), 0, 5000),
        produk(3, 2, "P000003", QString("ABC-77"), "Sabun Lifebuoy", none, -1, 4000),
        produk(4, 2, "P000004", none, "Shampo Clear", QString("Unilever"), 3, 25000),
        produk(5, 1, "P000005", QString("8990000000005"), "Kopi Susu ABC", QString("ABC"), 0, 2000),
        produk(6, 3, "P000006", none, "Gula Pasir 1kg", none, 20, 16000),
    };
}

// Units sold keyed by product id; ids 3 and 6 have no entry, so the sales filters treat them as 0
// sold.
const QHash<qint64, qint64> kSales{{1, 5}, {2, 12}, {4, 1}, {5, 7}};

// Builds count products in category 1 with codes such as P000007, names "Produk 7", stock i and
// price 1000 * i. They are used to test paging past the 12-row page.
QList<Produk> manyProducts(int count) {
    QList<Produk> list;
    for (int i = 1; i <= count; ++i)
        list << produk(i, 1, QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), none,
                       QStringLiteral("Produk %1").arg(i), none, i, 1000 * i);
    return list;
}

// Rows in ShownProdukList are indexes into the loaded list, so each one is mapped back to its
// product id for comparison.
QList<qint64> shownIds(const ProdukListLogic& logic, const ShownProdukList& shown) {
    QList<qint64> ids;
    for (const int row : shown.rows)
        ids << logic.produkAt(row).id_produk.value();
    return ids;
}

} // namespace

class TestProdukListLogic final : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a search, an optional category, a filter key, and the ids expected in that
    // exact order.
    void shownList_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<std::optional<qint64>>("kategori");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<qint64>>("expected");
        using K = std::optional<qint64>;
        using Ids = QList<qint64>;
        QTest::newRow("no input: load order") << "" << K() << "" << Ids{1, 2, 3, 4, 5, 6};
        QTest::newRow("search name") << "kopi" << K() << "" << Ids{1, 5};
        // Codes are searched too; "p0000" matches every code and the result keeps load order.
        QTest::newRow("search code substring p0000")
            << "p0000" << K() << "" << Ids{1, 2, 3, 4, 5, 6};
        // "00004" sits in the middle of "P000004", so the code match is a substring match, not a
        // prefix match.
        QTest::newRow("search code is not a prefix test") << "00004" << K() << "" << Ids{4};
        QTest::newRow("search barcode") << "abc-7" << K() << "" << Ids{3};
        QTest::newRow("search brand") << "unilever" << K() << "" << Ids{4};
        // "abc" hits product 3 through its barcode "ABC-77", and product 5 through both its name
        // and its brand. Each product appears once.
        QTest::newRow("search barcode, name and brand") << "abc" << K() << "" << Ids{3, 5};
        // Only the barcode of product 5, "8990000000005", contains this digit run; product 1's
        // "8991111111111" does not.
        QTest::newRow("search digits of a barcode") << "89900000" << K() << "" << Ids{5};
        QTest::newRow("search no match") << "xyz" << K() << "" << Ids{};
        // "api" ends product 1's name and "p000001" is its code; no match shows that the fields
        // are not searched as one joined string.
        QTest::newRow("search does not run across fields") << "apip000001" << K() << "" << Ids{};
        // Product 1's brand ends in "api" and product 2's name starts with "teh"; no match shows
        // that the search text of one product does not run into the next.
        QTest::newRow("search does not run across products") << "apiteh" << K() << "" << Ids{};
        // A query made of a single high surrogate finds nothing.
        QTest::newRow("search with a lone surrogate")
            << QString(QChar(0xD800)) << K() << "" << Ids{};
        QTest::newRow("category") << "" << K(1) << "" << Ids{1, 2, 5};
        QTest::newRow("category without products") << "" << K(9) << "" << Ids{};
        QTest::newRow("category and search") << "sha" << K(2) << "" << Ids{4};
        // Ascending stock, so -1 comes first. The two products with stock 0 (ids 2 and 5) keep
        // their load order.
        QTest::newRow("stok_terendah") << "" << K() << "stok_terendah" << Ids{3, 2, 5, 4, 1, 6};
        // Only a stock of exactly 0 counts as sold out, so product 3 with stock -1 is not listed.
        QTest::newRow("habis: stock 0 only, not -1") << "" << K() << "habis" << Ids{2, 5};
        // Units sold descending: 12, 7, 5, 1, then ids 3 and 6 with 0, which stay in load order.
        QTest::newRow("terlaris") << "" << K() << "terlaris" << Ids{2, 5, 1, 4, 3, 6};
        // The reverse of terlaris. Ties at 0 still keep load order (3 before 6), so the result is
        // not simply the terlaris list reversed.
        QTest::newRow("kurang_laku") << "" << K() << "kurang_laku" << Ids{3, 6, 4, 1, 5, 2};
        // Selling price descending: 25000, 16000, 5000, 4000, 2000, 1500.
        QTest::newRow("termahal") << "" << K() << "termahal" << Ids{4, 6, 2, 3, 5, 1};
        QTest::newRow("termurah") << "" << K() << "termurah" << Ids{1, 5, 3, 2, 6, 4};
        QTest::newRow("category and termahal") << "" << K(1) << "termahal" << Ids{2, 5, 1};
        QTest::newRow("search and habis") << "kopi" << K() << "habis" << Ids{5};
        // "o" appears in all three category-1 products, so the sales order 12, 7, 5 decides the
        // result.
        QTest::newRow("search, category and terlaris") << "o" << K(1) << "terlaris" << Ids{2, 5, 1};
        // An unrecognised filter key neither filters nor sorts.
        QTest::newRow("unknown key changes nothing") << "" << K() << "xyz" << Ids{1, 2, 3, 4, 5, 6};
    }
    // The number displayed is the match count capped at the default page of 12.
    void shownList() {
        QFETCH(QString, search);
        QFETCH(std::optional<qint64>, kategori);
        QFETCH(QString, filter);
        QFETCH(QList<qint64>, expected);
        ProdukListLogic logic;
        logic.setProdukList(sampleList());
        logic.setSalesData(kSales);
        ProdukListState state;
        state.searchQuery = search;
        state.kategoriFilter = kategori;
        state.activeFilter = filter;
        const ShownProdukList shown = logic.shownList(state);
        QCOMPARE(shownIds(logic, shown), expected);
        QCOMPARE(shown.displayed, std::min(int(expected.size()), 12));
    }

    // With no sales data, terlaris keeps every product in load order and each row reports 0 units
    // sold.
    void terlarisWithoutSalesKeepsEveryProduct() {
        ProdukListLogic logic;
        logic.setProdukList(sampleList());
        ProdukListState state;
        state.setActiveFilter("terlaris");
        const ShownProdukList shown = logic.shownList(state);
        QCOMPARE(shownIds(logic, shown), (QList<qint64>{1, 2, 3, 4, 5, 6}));
        for (const int row : shown.rows)
            QCOMPARE(logic.unitsSold(row), 0);
    }

    // Sales data is set before the list and still applies afterwards, because it is keyed by
    // product id and not by row.
    void salesDataSurvivesAReloadOfTheList() {
        ProdukListLogic logic;
        logic.setSalesData(kSales);
        logic.setProdukList(sampleList());
        ProdukListState state;
        state.setActiveFilter("terlaris");
        QCOMPARE(shownIds(logic, logic.shownList(state)), (QList<qint64>{2, 5, 1, 4, 3, 6}));
        // unitsSold takes a row index: row 1 is product id 2, which sold 12, and row 2 is id 3,
        // which has no sales entry.
        QCOMPARE(logic.unitsSold(1), 12);
        QCOMPARE(logic.unitsSold(2), 0);
    }

    // After a reload, searching uses the new name and the cleared brand. Product 1 no longer
    // matches "kapal" but does match "susu", which is searched case-insensitively.
    void reloadedListIsSearchedByItsNewNames() {
        ProdukListLogic logic;
        logic.setProdukList(sampleList());
        QList<Produk> renamed = sampleList();
        renamed[0].nama_produk = "Susu Bubuk";
        renamed[0].merk.reset();
        logic.setProdukList(renamed);
        ProdukListState state;
        state.setSearch("kapal");
        QCOMPARE(shownIds(logic, logic.shownList(state)), QList<qint64>{});
        state.setSearch("SUSU");
        QCOMPARE(shownIds(logic, logic.shownList(state)), (QList<qint64>{1, 5}));
    }

    // Orders and search text are prepared on first use and kept; a new list or new figures must
    // not be answered from what was prepared for the old ones.
    void preparedOrdersFollowANewListAndNewFigures_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("filter");
        // Two rows per filter chip, with and without a search, so every order is checked both
        // alone and on top of a search.
        for (const ProdukFilterChip& chip : ProdukListLogic::filterChips()) {
            QTest::addRow("%s", qPrintable(chip.text)) << QString() << chip.key;
            QTest::addRow("%s, search kopi", qPrintable(chip.text)) << "kopi" << chip.key;
        }
    }
    // Runs against a logic object that has already prepared everything for the old data, and
    // compares it with a fresh object given only the new data. Both the order and the units sold
    // must agree.
    void preparedOrdersFollowANewListAndNewFigures() {
        QFETCH(QString, search);
        QFETCH(QString, filter);
        ProdukListState state;
        state.searchQuery = search;
        state.activeFilter = filter;

        ProdukListLogic logic;
        logic.setProdukList(sampleList());
        logic.setSalesData(kSales);
        // Prepares orders and search text for the first list, so anything later answered from them
        // would show up as a mismatch.
        logic.prepareAll();
        logic.shownList(state);

        // Stock, prices and names turned around, and other figures.
        QList<Produk> changed = sampleList();
        // Inverting stock and price reverses every stock and price order compared with the first
        // list.
        for (qsizetype i = 0; i < changed.size(); ++i) {
            changed[i].stok = 100 - changed[i].stok;
            changed[i].harga_jual = 100000 - changed[i].harga_jual;
        }
        changed[1].nama_produk = "Kopi Tubruk";
        changed[0].nama_produk = "Susu Kental";
        changed[0].merk.reset();
        const QHash<qint64, qint64> otherSales{{6, 9}, {3, 4}, {1, 1}};
        logic.setProdukList(changed);
        logic.setSalesData(otherSales);

        // A fresh instance has nothing prepared, so its result is the reference.
        ProdukListLogic fresh;
        fresh.setProdukList(changed);
        fresh.setSalesData(otherSales);
        const ShownProdukList shown = logic.shownList(state);
        QCOMPARE(shownIds(logic, shown), shownIds(fresh, fresh.shownList(state)));
        for (const int row : shown.rows)
            QCOMPARE(logic.unitsSold(row), fresh.unitsSold(row));
    }

    // A search text built off the object is accepted only if the generation passed with it equals
    // the list's current generation.
    void searchTextPreparedElsewhereIsTakenOnlyForItsOwnList() {
        ProdukListLogic logic;
        logic.setProdukList(sampleList());
        const quint64 first = logic.generation();
        ProdukListLogic::SearchText forFirst = ProdukListLogic::searchTextOf(sampleList());

        QList<Produk> renamed = sampleList();
        renamed[0].nama_produk = "Susu Bubuk";
        renamed[0].merk.reset();
        logic.setProdukList(renamed);
        // Loading a list moves the generation on.
        QVERIFY(logic.generation() != first);
        // Late: made for the list before; searching must still see the new names.
        logic.adoptSearchText(first, std::move(forFirst));
        // The stale text is refused, and the search text stays unprepared until it is rebuilt for
        // the current list.
        QVERIFY(!logic.searchTextReady());
        ProdukListState state;
        state.setSearch("kapal");
        QCOMPARE(shownIds(logic, logic.shownList(state)), QList<qint64>{});

        // In time, for the list shown: taken and used as it is.
        logic.setProdukList(renamed);
        ProdukListLogic::SearchText forRenamed = ProdukListLogic::searchTextOf(renamed);
        // The search text is stored lowercased. Editing it here shows that an adopted text is used
        // as given and not rebuilt from the products.
        forRenamed.text.replace("susu bubuk", "kopi bubuk");
        logic.adoptSearchText(logic.generation(), std::move(forRenamed));
        QVERIFY(logic.searchTextReady());
        state.setSearch("kopi bubuk");
        QCOMPARE(shownIds(logic, logic.shownList(state)), QList<qint64>{1});
    }

    // Case folding also covers non-ASCII letters: "ÄPFEL" matches "äpfel", while "Apfel", without
    // the umlaut, does not.
    void searchIgnoresCaseBeyondAscii() {
        ProdukListLogic logic;
        logic.setProdukList({produk(1, 1, "P000001", none, "ÄPFEL Saft", none, 1, 1),
                             produk(2, 1, "P000002", none, "Apfel", none, 1, 1)});
        ProdukListState state;
        // setSearch trims the query and lowercases it.
        state.setSearch(" äpfel ");
        QCOMPARE(state.searchQuery, QStringLiteral("äpfel"));
        QCOMPARE(shownIds(logic, logic.shownList(state)), QList<qint64>{1});
    }

    // A query of only spaces trims to empty and lists everything.
    void blankSearchListsEveryProduct() {
        ProdukListLogic logic;
        logic.setProdukList(sampleList());
        ProdukListState state;
        state.setSearch("   ");
        QVERIFY(state.searchQuery.isEmpty());
        const ShownProdukList shown = logic.shownList(state);
        QCOMPARE(shown.count(), 6);
        QCOMPARE(ProdukListLogic::counterText(state, shown),
                 QStringLiteral("Menampilkan 6 dari 6 produk"));
    }

    // matchesSearch and searchRows look only at the query, not at category or filter state. An
    // empty query matches every row.
    void matchesSearchIgnoresCategoryAndFilter() {
        ProdukListLogic logic;
        logic.setProdukList(sampleList());
        QList<qint64> matching;
        for (int row = 0; row < logic.produkList().size(); ++row) {
            if (logic.matchesSearch(row, "kopi"))
                matching << logic.produkAt(row).id_produk.value();
        }
        QCOMPARE(matching, (QList<qint64>{1, 5}));
        QVERIFY(logic.matchesSearch(2, ""));
        QVERIFY(!logic.matchesSearch(0, "apip0"));

        // "Pilih Semua" takes every product matching the search, whatever the category.
        QCOMPARE(logic.searchRows("kopi"), (std::vector<int>{0, 4}));
        // searchRows returns row indexes in load order.
        QCOMPARE(logic.searchRows("").size(), std::size_t(6));
        QVERIFY(logic.searchRows("xyz").empty());
    }

    // Pages grow by 12. With 30 products the footer offers the smaller of 12 and what remains,
    // plus an "all" action showing the rest.
    void pagingThirtyProducts() {
        ProdukListLogic logic;
        logic.setProdukList(manyProducts(30));
        ProdukListState state;

        ShownProdukList shown = logic.shownList(state);
        QCOMPARE(shown.count(), 30);
        QCOMPARE(shown.displayed, 12);
        ProdukListFooter footer = ProdukListLogic::footer(shown);
        QCOMPARE(footer.kind, ProdukListFooter::Kind::More);
        // 18 remain after 12, so the next step is a full 12.
        QCOMPARE(footer.moreText(), QStringLiteral("+12 lainnya"));
        QCOMPARE(footer.allText(), QStringLiteral("Semua (18)"));
        QCOMPARE(ProdukListLogic::counterText(state, shown),
                 QStringLiteral("Menampilkan 12 dari 30 produk"));

        // After one more page, 24 are shown and 6 remain, so both footer texts show 6.
        state.showMore();
        logic.shownList(state, shown);
        QCOMPARE(shown.displayed, 24);
        footer = ProdukListLogic::footer(shown);
        QCOMPARE(footer.kind, ProdukListFooter::Kind::More);
        QCOMPARE(footer.moreText(), QStringLiteral("+6 lainnya"));
        QCOMPARE(footer.allText(), QStringLiteral("Semua (6)"));

        // showAll takes the full count and the footer turns into a collapse action.
        state.showAll(shown.count());
        logic.shownList(state, shown);
        QCOMPARE(shown.displayed, 30);
        footer = ProdukListLogic::footer(shown);
        QCOMPARE(footer.kind, ProdukListFooter::Kind::Collapse);
        QCOMPARE(ProdukListFooter::collapseText(), QStringLiteral("Tampilkan Semula"));
        QCOMPARE(ProdukListLogic::counterText(state, shown),
                 QStringLiteral("Menampilkan 30 dari 30 produk"));

        // Collapsing goes back to the first page of 12.
        state.collapse();
        logic.shownList(state, shown);
        QCOMPARE(shown.displayed, 12);
    }

    // Two showMore calls ask for 36, and the displayed count is capped at the 30 products.
    void moreBeyondTheEndDisplaysEverything() {
        ProdukListLogic logic;
        logic.setProdukList(manyProducts(30));
        ProdukListState state;
        state.showMore();
        state.showMore(); // +6 lainnya: visibleCount 36, clamped to 30
        const ShownProdukList shown = logic.shownList(state);
        QCOMPARE(shown.displayed, 30);
        QCOMPARE(ProdukListLogic::footer(shown).kind, ProdukListFooter::Kind::Collapse);
    }

    // Each row gives a product count and a raw visibleCount, then the footer kind, the next-step
    // size, and the remaining count expected.
    void footerRow_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("visibleCount");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("more");
        QTest::addColumn<int>("remaining");
        // The kinds are compared as int so the data columns stay plain ints.
        const int none = int(ProdukListFooter::Kind::None);
        const int more = int(ProdukListFooter::Kind::More);
        const int collapse = int(ProdukListFooter::Kind::Collapse);
        QTest::newRow("exactly 12: no footer") << 12 << 12 << none << 0 << 0;
        QTest::newRow("fewer than 12") << 5 << 12 << none << 0 << 0;
        QTest::newRow("13") << 13 << 12 << more << 1 << 1;
        // visibleCount 24 covers all 13, so the footer only offers to collapse.
        QTest::newRow("13 all shown") << 13 << 24 << collapse << 0 << 0;
        // 100 - 48 = 52 remain, and the next step is still capped at 12.
        QTest::newRow("100 at 48") << 100 << 48 << more << 12 << 52;
        // A negative visibleCount shows nothing: the displayed count clamps to 0 and all 20
        // remain.
        QTest::newRow("negative visible count") << 20 << -3 << more << 12 << 20;
    }
    void footerRow() {
        QFETCH(int, count);
        QFETCH(int, visibleCount);
        QFETCH(int, kind);
        QFETCH(int, more);
        QFETCH(int, remaining);
        ProdukListLogic logic;
        logic.setProdukList(manyProducts(count));
        ProdukListState state;
        state.visibleCount = visibleCount;
        const ShownProdukList shown = logic.shownList(state);
        QCOMPARE(shown.displayed, std::clamp(visibleCount, 0, count));
        const ProdukListFooter footer = ProdukListLogic::footer(shown);
        QCOMPARE(int(footer.kind), kind);
        QCOMPARE(footer.more, more);
        QCOMPARE(footer.remaining, remaining);
    }

    // Each control named here must drop the page size back to 12.
    void controlsBringPagingBackToTwelve_data() {
        QTest::addColumn<int>("control");
        QTest::newRow("typing a search") << 0;
        QTest::newRow("clearing the search") << 1;
        QTest::newRow("choosing a category") << 2;
        QTest::newRow("tapping a chip") << 3;
        QTest::newRow("reset") << 4;
    }
    // Starts from a second page of 24 so a return to 12 can be seen.
    void controlsBringPagingBackToTwelve() {
        QFETCH(int, control);
        ProdukListLogic logic;
        logic.setProdukList(manyProducts(30));
        ProdukListState state;
        state.showMore();
        QCOMPARE(logic.shownList(state).displayed, 24);
        switch (control) {
        case 0:
            state.setSearch("produk");
            break;
        case 1:
            state.setSearch("");
            break;
        case 2:
            state.setKategoriFilter(1);
            break;
        case 3:
            state.setActiveFilter("termahal");
            break;
        default:
            state.reset();
        }
        QCOMPARE(state.visibleCount, 12);
        QCOMPARE(logic.shownList(state).displayed, 12);
    }

    // The counter line has three forms: a search gives "N produk ditemukan", a filter alone gives
    // the count with the filter label, and otherwise it shows displayed against total. The reset
    // flag is checked alongside.
    void counterLine_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<std::optional<qint64>>("kategori");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("reset");
        using K = std::optional<qint64>;
        QTest::newRow("nothing") << "" << K() << ""
                                 << "Menampilkan 6 dari 6 produk" << false;
        QTest::newRow("search") << "kopi" << K() << ""
                                << "2 produk ditemukan" << false;
        // A search takes priority in the counter, but the filter still narrows the result to
        // product 5. The filter also makes the reset control show.
        QTest::newRow("search wins over filter") << "kopi" << K() << "habis"
                                                 << "1 produk ditemukan" << true;
        QTest::newRow("filter") << "" << K() << "kurang_laku"
                                << QStringLiteral("6 produk \u00b7 filter: Kurang Laku") << true;
        QTest::newRow("habis") << "" << K() << "habis"
                               << QStringLiteral("2 produk \u00b7 filter: Habis") << true;
        // The total counts only the selected category (ids 3 and 4), and a category on its own
        // shows the reset control.
        QTest::newRow("category only") << "" << K(2) << ""
                                       << "Menampilkan 2 dari 2 produk" << true;
        QTest::newRow("search and category") << "o" << K(1) << ""
                                             << "3 produk ditemukan" << true;
    }
    // The counter is fed the result of shownList for the same state, so its numbers come from that
    // result.
    void counterLine() {
        QFETCH(QString, search);
        QFETCH(std::optional<qint64>, kategori);
        QFETCH(QString, filter);
        QFETCH(QString, counter);
        QFETCH(bool, reset);
        ProdukListLogic logic;
        logic.setProdukList(sampleList());
        ProdukListState state;
        state.searchQuery = search;
        state.kategoriFilter = kategori;
        state.activeFilter = filter;
        QCOMPARE(ProdukListLogic::counterText(state, logic.shownList(state)), counter);
        QCOMPARE(ProdukListLogic::showsReset(state), reset);
    }

    // Reset clears the category, the filter, and the paging but keeps the search, stored
    // lowercased. Afterwards the reset control is hidden.
    void resetKeepsTheSearch() {
        ProdukListState state;
        state.setSearch("Kopi");
        state.setKategoriFilter(3);
        state.setActiveFilter("habis");
        state.showMore();
        state.reset();
        QCOMPARE(state.searchQuery, QStringLiteral("kopi"));
        QVERIFY(!state.kategoriFilter);
        QVERIFY(state.activeFilter.isEmpty());
        QCOMPARE(state.visibleCount, 12);
        QVERIFY(!ProdukListLogic::showsReset(state));
    }

    void filterLabels_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("stok_terendah") << "stok_terendah"
                                       << "Stok Terendah";
        QTest::newRow("habis") << "habis"
                               << "Habis";
        QTest::newRow("terlaris") << "terlaris"
                                  << "Terlaris";
        QTest::newRow("kurang_laku") << "kurang_laku"
                                     << "Kurang Laku";
        QTest::newRow("termahal") << "termahal"
                                  << "Termahal";
        QTest::newRow("termurah") << "termurah"
                                  << "Termurah";
        // A key without a label is returned as it was given.
        QTest::newRow("unknown key unchanged") << "diskon_besar"
                                               << "diskon_besar";
    }
    void filterLabels() {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QCOMPARE(ProdukListLogic::_filterLabel(key), label);
    }

    // The chips keep a fixed order starting with the empty key for "Semua". Only terlaris and
    // kurang_laku count as sales filters.
    void filterChipsInTheirOrder() {
        QStringList keys;
        QStringList texts;
        for (const ProdukFilterChip& chip : ProdukListLogic::filterChips()) {
            keys << chip.key;
            texts << chip.text;
        }
        QCOMPARE(keys, (QStringList{"", "stok_terendah", "habis", "terlaris", "kurang_laku",
                                    "termahal", "termurah"}));
        QCOMPARE(texts, (QStringList{"Semua", "Stok Terendah", "Habis", "Terlaris", "Kurang Laris",
                                     "Termahal", "Termurah"}));
        QVERIFY(ProdukListLogic::isSalesFilter("terlaris"));
        QVERIFY(ProdukListLogic::isSalesFilter("kurang_laku"));
        QVERIFY(!ProdukListLogic::isSalesFilter("termahal"));
    }

    // The query is quoted as given, even when it is empty.
    void emptyListText() {
        QCOMPARE(ProdukListLogic::emptyText("kopi"),
                 QStringLiteral("Tidak ada produk untuk \"kopi\""));
        QCOMPARE(ProdukListLogic::emptyText(""), QStringLiteral("Tidak ada produk untuk \"\""));
    }

    // Passing the same ShownProdukList again replaces its rows and displayed count rather than
    // adding to them.
    void reusedResultIsOverwritten() {
        ProdukListLogic logic;
        logic.setProdukList(sampleList());
        ProdukListState state;
        ShownProdukList shown;
        logic.shownList(state, shown);
        QCOMPARE(shown.count(), 6);
        state.setSearch("teh");
        logic.shownList(state, shown);
        QCOMPARE(shownIds(logic, shown), QList<qint64>{2});
        QCOMPARE(shown.displayed, 1);
    }

    // With no list loaded, any search or filter gives zero rows, zero displayed, and no footer.
    void emptyProductList() {
        ProdukListLogic logic;
        ProdukListState state;
        state.setSearch("kopi");
        state.setActiveFilter("termahal");
        const ShownProdukList shown = logic.shownList(state);
        QCOMPARE(shown.count(), 0);
        QCOMPARE(shown.displayed, 0);
        QCOMPARE(ProdukListLogic::footer(shown).kind, ProdukListFooter::Kind::None);
    }
};

// Runs the tests without a GUI application. The moc include that follows is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestProdukListLogic)
#include "test_produk_list_logic.moc"
