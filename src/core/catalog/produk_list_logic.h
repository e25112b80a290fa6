#pragma once

#include "core/models/produk.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The list state of the product page: what the user chose, besides the products and their sales
// figures. The operations are the page's controls; each one that the page resets paging on sets
// visibleCount back to one page.
struct ProdukListState {
    static constexpr int kPageSize = 12;

    QString searchQuery; // what the user typed, trimmed and lower-cased
    std::optional<qint64> kategoriFilter;
    QString activeFilter; // a filter key, "" for none
    int visibleCount = kPageSize;

    // Typing, clearing the field or a scanned code.
    void setSearch(const QString& typed);
    void setKategoriFilter(std::optional<qint64> idKategori);
    // A tap on a filter chip.
    void setActiveFilter(const QString& key);
    // The "Reset" link: no filter and no category; the search stays.
    void reset();
    // The footer's "+<k> lainnya", "Semua (<r>)" and "Tampilkan Semula".
    void showMore() { visibleCount += kPageSize; }
    void showAll(int shownCount) { visibleCount = shownCount; }
    void collapse() { visibleCount = kPageSize; }
};

// The result of one computation: the shown products as positions in the product list, in their
// shown order, and how many of them are displayed.
struct ShownProdukList {
    std::vector<int> rows;
    int displayed = 0;

    int count() const { return int(rows.size()); }
};

// The footer row under the table.
struct ProdukListFooter {
    enum class Kind { None, More, Collapse };
    Kind kind = Kind::None;
    int more = 0;      // k of "+<k> lainnya"
    int remaining = 0; // r of "Semua (<r>)"

    QString moreText() const;
    QString allText() const;
    static QString collapseText();
};

// One chip of the filter bar.
struct ProdukFilterChip {
    QString key;
    QString text;
};

// Which products the product page shows, in which order and how many, as a pure function of the
// product list, the sales figures and the list state. Lower-cased search text and the sort orders
// are prepared once per product list (and per set of sales figures), so that a recomputation on
// each keystroke only scans. Each is prepared when a computation first needs it, so that showing
// the list in load order costs no sort and no search text at all; the search text may also be
// prepared on another thread (searchTextOf) and handed over. Sorts are stable: products with
// equal values keep their list order. One instance serves one thread (a computation uses scratch
// storage and the prepared orders kept in the instance).
class ProdukListLogic final {
public:
    // The lower-cased name, code, barcode and brand of every product in UTF-8, each followed by
    // the byte 0xFF (which UTF-8 never contains, so no match runs across two fields), product
    // after product; product i spans [starts[i], starts[i + 1]).
    struct SearchText {
        QByteArray text;
        std::vector<qsizetype> starts;
    };
    // Pure: safe to run on any thread over a copy of the list.
    static SearchText searchTextOf(const QList<Produk>& produkList);

    static const QString kStokTerendah;
    static const QString kHabis;
    static const QString kTerlaris;
    static const QString kKurangLaku;
    static const QString kTermahal;
    static const QString kTermurah;

    // Call on every load of produkList; each call starts a new generation of the list.
    void setProdukList(const QList<Produk>& produkList);
    // Takes a search text prepared by searchTextOf for the list of `generation`; one for a list
    // that has since been replaced, or arriving after the text was prepared here, is dropped.
    void adoptSearchText(quint64 generation, SearchText searchText);
    // A search text prepared elsewhere for this very list is handed back with it.
    quint64 generation() const { return m_generation; }
    bool searchTextReady() const { return m_searchReady; }
    // Prepares everything at once (the search text and every sort order).
    void prepareAll() const;
    // Units sold per product id; a product missing from it counts as 0.
    void setSalesData(const QHash<qint64, qint64>& salesData);

    const QList<Produk>& produkList() const { return m_produkList; }
    const QHash<qint64, qint64>& salesData() const { return m_salesData; }
    // The product at a position of ShownProdukList::rows.
    const Produk& produkAt(int row) const { return m_produkList.at(row); }
    qint64 unitsSold(int row) const { return sold().at(std::size_t(row)); }

    // The shown list for `state`, written into `out` (whose storage is reused).
    void shownList(const ProdukListState& state, ShownProdukList& out) const;
    ShownProdukList shownList(const ProdukListState& state) const;

    // The search rule alone: the lower-cased name, code, barcode or brand contains the query.
    // An empty query matches every product.
    bool matchesSearch(int row, const QString& searchQuery) const;
    // Every position whose product matches the search rule alone (category and filter play no
    // part), in list order: what "Pilih Semua" selects.
    std::vector<int> searchRows(const QString& searchQuery) const;

    // The typed search text as searchQuery holds it.
    static QString normaliseSearch(const QString& typed);
    // The counter label of a filter key; a key it does not know is returned unchanged.
    static QString _filterLabel(const QString& key);
    // The seven chips in their order, "Semua" (key "") first.
    static const QList<ProdukFilterChip>& filterChips();
    // Whether the key orders by units sold (its chip reloads the sales figures).
    static bool isSalesFilter(const QString& key);
    // The line above the table.
    static QString counterText(const ProdukListState& state, const ShownProdukList& shown);
    // Whether the "Reset" link stands next to the counter line.
    static bool showsReset(const ProdukListState& state);
    static ProdukListFooter footer(const ShownProdukList& shown);
    // What the page shows when products exist but none is shown.
    static QString emptyText(const QString& searchQuery);

private:
    enum Order { StokAsc, HargaJualAsc, HargaJualDesc, SoldAsc, SoldDesc, OrderCount };

    bool fieldsMatch(int row, const QString& searchQuery) const;
    void markSearchMatches(const QString& searchQuery) const;
    const SearchText& searchText() const;
    const std::vector<qint64>& sold() const;
    const std::vector<int>& order(Order which) const;

    QList<Produk> m_produkList;
    QHash<qint64, qint64> m_salesData;
    quint64 m_generation = 0;

    // Prepared on first need; the flags say whether they belong to the current list and figures.
    mutable SearchText m_search;
    mutable bool m_searchReady = false;
    mutable std::vector<qint64> m_sold;
    mutable bool m_soldReady = false;
    mutable std::vector<int> m_orders[OrderCount];
    mutable bool m_orderReady[OrderCount] = {};

    // Scratch for one computation: 1 for each product the search matched.
    mutable std::vector<quint8> m_matches;
};
