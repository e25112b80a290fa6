#include "core/kasir/produk_lookup.h"

#include <algorithm>
#include <string_view>

namespace {

// Appends `text` in lower case as UTF-8 and the NUL that closes it. Most texts are ASCII and are
// lowered byte by byte without a temporary string.
void appendLowered(std::string& bytes, const QString& text) {
    const bool ascii =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        for (const QChar c : text) {
            const char byte = char(c.unicode());
            bytes.push_back(byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : byte);
        }
    } else {
        bytes.append(text.toLower().toStdString());
    }
    bytes.push_back('\0');
}

// The bytes of `text` in UTF-8. Sizing the block by UTF-16 units instead fell short by a byte
// for every letter beyond ASCII, and the one growth that followed doubled the whole block.
std::size_t utf8Size(const QString& text) {
    std::size_t size = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // A surrogate pair is four bytes, two per unit.
        size += unit < 0x80 ? 1 : unit < 0x800 || c.isSurrogate() ? 2 : 3;
    }
    return size;
}

} // namespace

void ProdukLookup::clear() {
    m_list.clear();
    m_exact.clear();
    m_text.reset();
    m_grams.reset();
    m_built = false;
}

void ProdukLookup::rebuild(const QList<Produk>& list) {
    clear();
    m_list = list;
    m_exact.reserve(list.size() * 2);
    // Walking the list in order and never overwriting a key keeps the first product for every
    // code, whether the code is its barcode or its kode_produk.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Produk& p = list.at(i);
        if (p.barcode && !p.barcode->isEmpty() && !m_exact.contains(*p.barcode))
            m_exact.insert(*p.barcode, i);
        if (p.kode_produk && !p.kode_produk->isEmpty() && !m_exact.contains(*p.kode_produk))
            m_exact.insert(*p.kode_produk, i);
    }
    m_built = true;
}

void ProdukLookup::takeStok(const QList<Produk>& list) {
    if (list.size() != m_list.size()) {
        rebuild(list);
        return;
    }
    m_list = list;
}

const ProdukLookup::SearchText& ProdukLookup::searchText() const {
    if (m_text)
        return *m_text;
    auto text = std::make_shared<SearchText>();
    std::size_t size = 0;
    for (const Produk& p : m_list)
        size += utf8Size(p.nama_produk) + utf8Size(p.barcode.value_or(QString())) +
                utf8Size(p.kode_produk.value_or(QString())) + FieldCount;
    text->bytes.reserve(size);
    text->starts.reserve(std::size_t(m_list.size()) * FieldCount);
    for (const Produk& p : m_list) {
        text->starts.push_back(quint32(text->bytes.size()));
        appendLowered(text->bytes, p.nama_produk);
        text->starts.push_back(quint32(text->bytes.size()));
        appendLowered(text->bytes, p.barcode.value_or(QString()));
        text->starts.push_back(quint32(text->bytes.size()));
        appendLowered(text->bytes, p.kode_produk.value_or(QString()));
    }
    // Lower case may take more bytes than the text (a few letters beyond ASCII do).
    if (text->bytes.capacity() > text->bytes.size() + text->bytes.size() / 16)
        text->bytes.shrink_to_fit();
    m_text = std::move(text);
    return *m_text;
}

std::function<ProdukLookup::SearchIndex()> ProdukLookup::indexWork() const {
    searchText();
    return [text = m_text] {
        return SearchIndex{
            text, std::make_shared<const TrigramIndex>(text->bytes, text->starts, FieldCount)};
    };
}

void ProdukLookup::takeIndex(SearchIndex index) {
    if (index.text && index.text == m_text)
        m_grams = std::move(index.grams);
}

std::size_t ProdukLookup::textMemoryBytes() const {
    return m_text ? m_text->bytes.capacity() + m_text->starts.capacity() * sizeof(quint32) : 0;
}

bool ProdukLookup::contains(qsizetype product, std::string_view needle, bool nameOnly) const {
    const SearchText& text = *m_text;
    const std::size_t first = std::size_t(product) * FieldCount;
    const std::size_t last = nameOnly ? first + Nama : first + FieldCount - 1;
    for (std::size_t field = first; field <= last; ++field) {
        const std::size_t begin = text.starts[field];
        // Without the NUL that closes it.
        const std::size_t end =
            (field + 1 < text.starts.size() ? text.starts[field + 1] : text.bytes.size()) - 1;
        if (std::string_view(text.bytes).substr(begin, end - begin).find(needle) !=
            std::string_view::npos)
            return true;
    }
    return false;
}

qsizetype ProdukLookup::nextMatch(const std::string& needle, qsizetype product,
                                  bool nameOnly) const {
    const SearchText& text = searchText();
    const std::string_view bytes(text.bytes);
    const std::size_t productCount = text.starts.size() / FieldCount;
    while (std::size_t(product) < productCount) {
        const std::size_t at = bytes.find(needle, text.starts[std::size_t(product) * FieldCount]);
        if (at == std::string_view::npos)
            return -1;
        const auto field = std::upper_bound(text.starts.cbegin(), text.starts.cend(), quint32(at));
        const std::size_t index = std::size_t(field - text.starts.cbegin()) - 1;
        product = qsizetype(index / FieldCount);
        if (!nameOnly || index % FieldCount == Nama)
            return product;
        ++product;
    }
    return -1;
}

QList<qsizetype> ProdukLookup::matches(const std::string& needle, bool nameOnly,
                                       qsizetype limit) const {
    QList<qsizetype> found;
    // No text holds the NUL that closes it.
    if (needle.empty() || needle.find('\0') != std::string::npos || limit <= 0)
        return found;
    searchText();
    if (m_grams && needle.size() >= TrigramIndex::kGram) {
        m_grams->forEachCandidate(needle, [&](quint32 product) {
            if (contains(product, needle, nameOnly))
                found.append(product);
            return found.size() < limit;
        });
        return found;
    }
    for (qsizetype next = 0; found.size() < limit;) {
        const qsizetype product = nextMatch(needle, next, nameOnly);
        if (product < 0)
            break;
        found.append(product);
        next = product + 1;
    }
    return found;
}

std::optional<qsizetype> ProdukLookup::find(const QString& text) const {
    if (text.isEmpty())
        return std::nullopt;
    if (const auto it = m_exact.constFind(text); it != m_exact.cend())
        return it.value();
    const QList<qsizetype> found = matches(text.toLower().toStdString(), true, 1);
    return found.isEmpty() ? std::nullopt : std::optional<qsizetype>(found.first());
}

QList<qsizetype> ProdukLookup::suggestions(const QString& query, qsizetype limit) const {
    return matches(query.toStdString(), false, limit);
}
