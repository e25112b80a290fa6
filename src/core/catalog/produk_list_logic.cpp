#include "core/catalog/produk_list_logic.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace {

// Ends every field of the search text; never part of UTF-8.
constexpr char kSeparator = '\xFF';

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

void ProdukListLogic::appendSearchField(const std::optional<QString>& field) {
    // A missing value never matches; an empty one cannot match a non-empty query.
    if (!field)
        return;
    const QChar* chars = field->constData();
    const qsizetype length = field->size();
    const bool ascii =
        std::all_of(chars, chars + length, [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        // Most names are plain ASCII: lower them straight into the buffer.
        const qsizetype at = m_searchText.size();
        m_searchText.resize(at + length);
        char* out = m_searchText.data() + at;
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t c = chars[i].unicode();
            out[i] = char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
        }
    } else {
        m_searchText += field->toLower().toUtf8();
    }
    m_searchText += kSeparator;
}

void ProdukListLogic::setProdukList(const QList<Produk>& produkList) {
    m_produkList = produkList;
    const int count = int(m_produkList.size());

    m_searchText.clear();
    m_searchText.reserve(qsizetype(count) * 64);
    m_starts.assign(std::size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i) {
        const Produk& p = m_produkList.at(i);
        m_starts[std::size_t(i)] = m_searchText.size();
        appendSearchField(p.nama_produk);
        appendSearchField(p.kode_produk);
        appendSearchField(p.barcode);
        appendSearchField(p.merk);
    }
    m_starts[std::size_t(count)] = m_searchText.size();

    const QList<Produk>& list = m_produkList;
    m_byStokAsc = sortedOrder(count, [&list](int a, int b) { return list[a].stok < list[b].stok; });
    m_byHargaJualAsc = sortedOrder(
        count, [&list](int a, int b) { return list[a].harga_jual < list[b].harga_jual; });
    m_byHargaJualDesc = sortedOrder(
        count, [&list](int a, int b) { return list[a].harga_jual > list[b].harga_jual; });
    rebuildSalesOrder();
}

void ProdukListLogic::setSalesData(const QHash<qint64, qint64>& salesData) {
    m_salesData = salesData;
    rebuildSalesOrder();
}

void ProdukListLogic::rebuildSalesOrder() {
    const int count = int(m_produkList.size());
    m_sold.assign(std::size_t(count), 0);
    if (!m_salesData.isEmpty()) {
        for (int i = 0; i < count; ++i) {
            const std::optional<qint64>& id = m_produkList.at(i).id_produk;
            if (id)
                m_sold[std::size_t(i)] = m_salesData.value(*id, 0);
        }
    }
    const std::vector<qint64>& sold = m_sold;
    m_bySoldAsc = sortedOrder(
        count, [&sold](int a, int b) { return sold[std::size_t(a)] < sold[std::size_t(b)]; });
    m_bySoldDesc = sortedOrder(
        count, [&sold](int a, int b) { return sold[std::size_t(a)] > sold[std::size_t(b)]; });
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

bool ProdukListLogic::matchesSearch(int row, const QString& searchQuery) const {
    if (searchQuery.isEmpty())
        return true;
    if (!searchQuery.isValidUtf16())
        return fieldsMatch(row, searchQuery);
    const QByteArray query = searchQuery.toUtf8();
    const qsizetype start = m_starts.at(std::size_t(row));
    const qsizetype end = m_starts.at(std::size_t(row) + 1);
    return std::string_view(m_searchText.constData() + start, std::size_t(end - start))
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
    const std::string_view text(m_searchText.constData(), std::size_t(m_searchText.size()));
    auto product = m_starts.cbegin();
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t pos = text.find(query, from);
        if (pos == std::string_view::npos)
            break;
        product = std::upper_bound(product, m_starts.cend(), qsizetype(pos)) - 1;
        m_matches[std::size_t(product - m_starts.cbegin())] = 1;
        from = std::size_t(*(product + 1));
    }
}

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

void ProdukListLogic::shownList(const ProdukListState& state, ShownProdukList& out) const {
    out.rows.clear();
    const int count = int(m_produkList.size());
    out.rows.reserve(std::size_t(count));

    const bool searching = !state.searchQuery.isEmpty();
    if (searching)
        markSearchMatches(state.searchQuery);

    const QString& key = state.activeFilter;
    const std::vector<int>* order = nullptr;
    if (key == kStokTerendah)
        order = &m_byStokAsc;
    else if (key == kTerlaris)
        order = &m_bySoldDesc;
    else if (key == kKurangLaku)
        order = &m_bySoldAsc;
    else if (key == kTermahal)
        order = &m_byHargaJualDesc;
    else if (key == kTermurah)
        order = &m_byHargaJualAsc;
    const bool habisOnly = key == kHabis;

    const auto keep = [&](int i) {
        if (searching && !m_matches[std::size_t(i)])
            return false;
        const Produk& p = m_produkList.at(i);
        if (state.kategoriFilter && p.id_kategori != *state.kategoriFilter)
            return false;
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

QString ProdukListLogic::emptyText(const QString& searchQuery) {
    return QStringLiteral("Tidak ada produk untuk \"%1\"").arg(searchQuery);
}
