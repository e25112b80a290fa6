/*
 * Works out which products the list page shows, in which order, and the texts around the list.
 * ProdukListState holds the user's choices (search, category, quick filter, number visible).
 * ProdukListLogic holds the loaded products and builds, on demand, a lowercase search text and
 * cached sort orders. setProdukList drops all cached data, and setSalesData drops only the
 * sales-based orders. shownList combines state and caches into row indices, and the static helpers
 * turn the result into counter and footer texts.
 */
#include "core/catalog/produk_list_logic.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace {

// Ends every field of the search text; never part of UTF-8.
constexpr char kSeparator = '\xFF';

// Returns row indices sorted by less rather than moving the products themselves. The result is
// stable: for stock values {3,1,3}, it gives {1,0,2}.
template <class Less> std::vector<int> sortedOrder(int count, Less less) {
    std::vector<int> order(std::size_t(count), 0);
    std::iota(order.begin(), order.end(), 0);
    // Stable, so equal values keep the order of the loaded list.
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

} // namespace

const QString ProdukListLogic::kStokTerendah = QStringLiteral("stok_terendah");
const QString ProdukListLogic::kHabis = QStringLiteral("habis");
const QString ProdukListLogic::kTerlaris = QStringLiteral("terlaris");
const QString ProdukListLogic::kKurangLaku = QStringLiteral("kurang_laku");
const QString ProdukListLogic::kTermahal = QStringLiteral("termahal");
const QString ProdukListLogic::kTermurah = QStringLiteral("termurah");

// Changing the search, category or filter starts the list again at one page.
void ProdukListState::setSearch(const QString& typed) {
    searchQuery = ProdukListLogic::normaliseSearch(typed);
    visibleCount = kPageSize;
}

void ProdukListState::setKategoriFilter(std::optional<qint64> idKategori) {
    kategoriFilter = idKategori;
    visibleCount = kPageSize;
}

void ProdukListState::setActiveFilter(const QString& key) {
    activeFilter = key;
    visibleCount = kPageSize;
}

// The search text is kept; only the category and the quick filter are cleared.
void ProdukListState::reset() {
    activeFilter.clear();
    kategoriFilter.reset();
    visibleCount = kPageSize;
}

QString ProdukListFooter::moreText() const {
    return QStringLiteral("+%1 lainnya").arg(more);
}

QString ProdukListFooter::allText() const {
    return QStringLiteral("Semua (%1)").arg(remaining);
}

QString ProdukListFooter::collapseText() {
    return QStringLiteral("Tampilkan Semula");
}

namespace {

// Adds one field, lowercased and followed by the separator byte. A null field adds nothing, not
// even a separator.
void appendSearchField(QByteArray& text, const std::optional<QString>& field) {
    // A missing value never matches; an empty one cannot match a non-empty query.
    if (!field)
        return;
    const QChar* chars = field->constData();
    const qsizetype length = field->size();
    const bool ascii =
        std::all_of(chars, chars + length, [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        // Most names are plain ASCII: lower them straight into the buffer.
        const qsizetype at = text.size();
        text.resize(at + length);
        char* out = text.data() + at;
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t c = chars[i].unicode();
            // Only A to Z are lowered here; any other ASCII byte is copied as it is.
            out[i] = char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
        }
    } else {
        text += field->toLower().toUtf8();
    }
    text += kSeparator;
}

} // namespace

// Product i takes the bytes from starts[i] up to starts[i+1], so starts has one more entry than
// there are products. A query in valid UTF-8 never contains the 0xFF separator, so a match never
// runs across two fields or two products.
ProdukListLogic::SearchText ProdukListLogic::searchTextOf(const QList<Produk>& produkList) {
    SearchText result;
    const auto count = std::size_t(produkList.size());
    result.text.reserve(qsizetype(count) * 64);
    result.starts.assign(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const Produk& p = produkList.at(qsizetype(i));
        result.starts[i] = result.text.size();
        appendSearchField(result.text, p.nama_produk);
        appendSearchField(result.text, p.kode_produk);
        appendSearchField(result.text, p.barcode);
        appendSearchField(result.text, p.merk);
    }
    result.starts[count] = result.text.size();
    return result;
}

// The generation goes up so that adoptSearchText rejects search text built in the background for
// the previous list.
void ProdukListLogic::setProdukList(const QList<Produk>& produkList) {
    m_produkList = produkList;
    // Everything prepared belonged to the old list.
    m_searchReady = false;
    m_search = {};
    m_soldReady = false;
    std::fill(std::begin(m_orderReady), std::end(m_orderReady), false);
    ++m_generation;
}

void ProdukListLogic::adoptSearchText(quint64 generation, SearchText searchText) {
    // Ignored when the list has changed since the text was built, or when searchText() has already
    // built it here.
    if (generation != m_generation || m_searchReady)
        return;
    m_search = std::move(searchText);
    m_searchReady = true;
}

// Only the sales-based orders depend on these numbers; stock and price orders stay cached.
void ProdukListLogic::setSalesData(const QHash<qint64, qint64>& salesData) {
    m_salesData = salesData;
    m_soldReady = false;
    m_orderReady[SoldAsc] = false;
    m_orderReady[SoldDesc] = false;
}

// Builds the search text and every order now, so later searches and sorts find them ready.
void ProdukListLogic::prepareAll() const {
    searchText();
    for (int which = 0; which < OrderCount; ++which)
        order(Order(which));
}

const ProdukListLogic::SearchText& ProdukListLogic::searchText() const {
    if (!m_searchReady) {
        m_search = searchTextOf(m_produkList);
        m_searchReady = true;
    }
    return m_search;
}

// A product with no id, or with no entry in the sales data, counts as zero sold.
const std::vector<qint64>& ProdukListLogic::sold() const {
    if (m_soldReady)
        return m_sold;
    const int count = int(m_produkList.size());
    m_sold.assign(std::size_t(count), 0);
    if (!m_salesData.isEmpty()) {
        for (int i = 0; i < count; ++i) {
            const std::optional<qint64>& id = m_produkList.at(i).id_produk;
            if (id)
                m_sold[std::size_t(i)] = m_salesData.value(*id, 0);
        }
    }
    m_soldReady = true;
    return m_sold;
}

// Each kind of order is built on its first request and reused until the list or the sales data
// changes.
const std::vector<int>& ProdukListLogic::order(Order which) const {
    if (m_orderReady[which])
        return m_orders[which];
    const int count = int(m_produkList.size());
    const QList<Produk>& list = m_produkList;
    std::vector<int>& out = m_orders[which];
    switch (which) {
    case StokAsc:
        out = sortedOrder(count, [&list](int a, int b) { return list[a].stok < list[b].stok; });
        break;
    case HargaJualAsc:
        out = sortedOrder(
            count, [&list](int a, int b) { return list[a].harga_jual < list[b].harga_jual; });
        break;
    case HargaJualDesc:
        out = sortedOrder(
            count, [&list](int a, int b) { return list[a].harga_jual > list[b].harga_jual; });
        break;
    case SoldAsc:
    case SoldDesc: {
        const std::vector<qint64>& units = sold();
        const bool ascending = which == SoldAsc;
        out = sortedOrder(count, [&units, ascending](int a, int b) {
            return ascending ? units[std::size_t(a)] < units[std::size_t(b)]
                             : units[std::size_t(a)] > units[std::size_t(b)];
        });
        break;
    }
    // OrderCount is not a real order and leaves its entry empty.
    case OrderCount:
        break;
    }
    m_orderReady[which] = true;
    return out;
}

// The plain rule, field by field, for a query that UTF-8 cannot carry faithfully (a lone
// surrogate would turn into a replacement character).
bool ProdukListLogic::fieldsMatch(int row, const QString& searchQuery) const {
    const Produk& p = m_produkList.at(row);
    const auto has = [&searchQuery](const std::optional<QString>& field) {
        return field && field->toLower().contains(searchQuery);
    };
    return has(p.nama_produk) || has(p.kode_produk) || has(p.barcode) || has(p.merk);
}

// The query has to be lowercased already, as normaliseSearch does, because the search text holds
// lowercase fields.
bool ProdukListLogic::matchesSearch(int row, const QString& searchQuery) const {
    if (searchQuery.isEmpty())
        return true;
    // An invalid query cannot be turned into matching bytes, so each field is checked separately
    // as a QString.
    if (!searchQuery.isValidUtf16())
        return fieldsMatch(row, searchQuery);
    const QByteArray query = searchQuery.toUtf8();
    const SearchText& search = searchText();
    const qsizetype start = search.starts.at(std::size_t(row));
    const qsizetype end = search.starts.at(std::size_t(row) + 1);
    return std::string_view(search.text.constData() + start, std::size_t(end - start))
               .find(std::string_view(query.constData(), std::size_t(query.size()))) !=
           std::string_view::npos;
}

void ProdukListLogic::markSearchMatches(const QString& searchQuery) const {
    const int count = int(m_produkList.size());
    m_matches.assign(std::size_t(count), 0);
    if (!searchQuery.isValidUtf16()) {
        for (int i = 0; i < count; ++i)
            m_matches[std::size_t(i)] = fieldsMatch(i, searchQuery) ? 1 : 0;
        return;
    }
    // One pass over the text of all products; after a hit, go on from the next product.
    const QByteArray queryBytes = searchQuery.toUtf8();
    const std::string_view query(queryBytes.constData(), std::size_t(queryBytes.size()));
    const SearchText& search = searchText();
    const std::string_view text(search.text.constData(), std::size_t(search.text.size()));
    const std::vector<qsizetype>& starts = search.starts;
    auto product = starts.cbegin();
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t pos = text.find(query, from);
        if (pos == std::string_view::npos)
            break;
        // The hit lies in the last product whose start is not after it. For starts {0,10,25,40}
        // and a hit at 12, upper_bound points to 25, and one step back gives product 1. The search
        // starts from the current product because hits only move forward.
        product = std::upper_bound(product, starts.cend(), qsizetype(pos)) - 1;
        m_matches[std::size_t(product - starts.cbegin())] = 1;
        // One hit is enough for a product, so the next search starts at the following product.
        from = std::size_t(*(product + 1));
    }
}

// An empty query keeps every row in loaded order; otherwise the rows keep their loaded order among
// the matches.
std::vector<int> ProdukListLogic::searchRows(const QString& searchQuery) const {
    std::vector<int> rows;
    const int count = int(m_produkList.size());
    if (searchQuery.isEmpty()) {
        rows.resize(std::size_t(count));
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    markSearchMatches(searchQuery);
    for (int i = 0; i < count; ++i) {
        if (m_matches[std::size_t(i)])
            rows.push_back(i);
    }
    return rows;
}

// out is filled in place so its buffer can be reused between calls.
void ProdukListLogic::shownList(const ProdukListState& state, ShownProdukList& out) const {
    out.rows.clear();
    const int count = int(m_produkList.size());
    out.rows.reserve(std::size_t(count));

    const bool searching = !state.searchQuery.isEmpty();
    if (searching)
        markSearchMatches(state.searchQuery);

    const QString& key = state.activeFilter;
    const std::vector<int>* order = nullptr;
    // An empty key, the "habis" key or an unknown key uses the loaded order.
    if (key == kStokTerendah)
        order = &this->order(StokAsc);
    else if (key == kTerlaris)
        order = &this->order(SoldDesc);
    else if (key == kKurangLaku)
        order = &this->order(SoldAsc);
    else if (key == kTermahal)
        order = &this->order(HargaJualDesc);
    else if (key == kTermurah)
        order = &this->order(HargaJualAsc);
    const bool habisOnly = key == kHabis;

    const auto keep = [&](int i) {
        if (searching && !m_matches[std::size_t(i)])
            return false;
        const Produk& p = m_produkList.at(i);
        if (state.kategoriFilter && p.id_kategori != *state.kategoriFilter)
            return false;
        // The "habis" filter keeps only products whose stock is exactly zero.
        return !habisOnly || p.stok == 0;
    };
    if (order) {
        for (const int i : *order) {
            if (keep(i))
                out.rows.push_back(i);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            if (keep(i))
                out.rows.push_back(i);
        }
    }
    // displayed is visibleCount limited to the number of kept rows, and never below zero.
    out.displayed = std::clamp(state.visibleCount, 0, out.count());
}

ShownProdukList ProdukListLogic::shownList(const ProdukListState& state) const {
    ShownProdukList shown;
    shownList(state, shown);
    return shown;
}

QString ProdukListLogic::normaliseSearch(const QString& typed) {
    return typed.trimmed().toLower();
}

// An unknown key is shown as the key text itself.
QString ProdukListLogic::_filterLabel(const QString& key) {
    if (key == kStokTerendah)
        return QStringLiteral("Stok Terendah");
    if (key == kHabis)
        return QStringLiteral("Habis");
    if (key == kTerlaris)
        return QStringLiteral("Terlaris");
    if (key == kKurangLaku)
        return QStringLiteral("Kurang Laku");
    if (key == kTermahal)
        return QStringLiteral("Termahal");
    if (key == kTermurah)
        return QStringLiteral("Termurah");
    return key;
}

const QList<ProdukFilterChip>& ProdukListLogic::filterChips() {
    static const QList<ProdukFilterChip> chips{
        {QString(), QStringLiteral("Semua")},
        {kStokTerendah, QStringLiteral("Stok Terendah")},
        {kHabis, QStringLiteral("Habis")},
        {kTerlaris, QStringLiteral("Terlaris")},
        {kKurangLaku, QStringLiteral("Kurang Laris")},
        {kTermahal, QStringLiteral("Termahal")},
        {kTermurah, QStringLiteral("Termurah")},
    };
    return chips;
}

bool ProdukListLogic::isSalesFilter(const QString& key) {
    return key == kTerlaris || key == kKurangLaku;
}

// A search takes priority over a filter in the counter. Only with neither does it show how many of
// the rows are displayed.
QString ProdukListLogic::counterText(const ProdukListState& state, const ShownProdukList& shown) {
    if (!state.searchQuery.isEmpty())
        return QStringLiteral("%1 produk ditemukan").arg(shown.count());
    if (!state.activeFilter.isEmpty())
        return QStringLiteral("%1 produk \u00b7 filter: ").arg(shown.count()) +
               _filterLabel(state.activeFilter);
    return QStringLiteral("Menampilkan %1 dari %2 produk").arg(shown.displayed).arg(shown.count());
}

bool ProdukListLogic::showsReset(const ProdukListState& state) {
    return !state.activeFilter.isEmpty() || state.kategoriFilter.has_value();
}

// A list no longer than one page has no footer. Otherwise it offers the next rows, at most one
// page, out of those still hidden, or offers to collapse once all rows are shown.
ProdukListFooter ProdukListLogic::footer(const ShownProdukList& shown) {
    ProdukListFooter footer;
    const int count = shown.count();
    if (count <= ProdukListState::kPageSize)
        return footer;
    if (shown.displayed < count) {
        footer.kind = ProdukListFooter::Kind::More;
        footer.remaining = count - shown.displayed;
        footer.more = std::min(footer.remaining, ProdukListState::kPageSize);
    } else {
        footer.kind = ProdukListFooter::Kind::Collapse;
    }
    return footer;
}

// The query is inserted as given, so the caller decides whether it has been trimmed or lowercased.
QString ProdukListLogic::emptyText(const QString& searchQuery) {
    return QStringLiteral("Tidak ada produk untuk \"%1\"").arg(searchQuery);
}
