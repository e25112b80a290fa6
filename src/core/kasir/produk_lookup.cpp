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

} // namespace

void ProdukLookup::clear() {
    m_list.clear();
    m_exact.clear();
    m_text = {};
    m_textBuilt = false;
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
    if (m_textBuilt)
        return m_text;
    std::size_t size = 0;
    for (const Produk& p : m_list)
        size += std::size_t(p.nama_produk.size() + p.barcode.value_or(QString()).size() +
                            p.kode_produk.value_or(QString()).size() + FieldCount);
    m_text.bytes.reserve(size);
    m_text.starts.reserve(std::size_t(m_list.size()) * FieldCount);
    for (const Produk& p : m_list) {
        m_text.starts.push_back(quint32(m_text.bytes.size()));
        appendLowered(m_text.bytes, p.nama_produk);
        m_text.starts.push_back(quint32(m_text.bytes.size()));
        appendLowered(m_text.bytes, p.barcode.value_or(QString()));
        m_text.starts.push_back(quint32(m_text.bytes.size()));
        appendLowered(m_text.bytes, p.kode_produk.value_or(QString()));
    }
    m_textBuilt = true;
    return m_text;
}

qsizetype ProdukLookup::nextMatch(const std::string& needle, qsizetype product,
                                  bool nameOnly) const {
    // No text holds the NUL that closes it.
    if (needle.empty() || needle.find('\0') != std::string::npos)
        return -1;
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

std::optional<qsizetype> ProdukLookup::find(const QString& text) const {
    if (text.isEmpty())
        return std::nullopt;
    if (const auto it = m_exact.constFind(text); it != m_exact.cend())
        return it.value();
    const qsizetype found = nextMatch(text.toLower().toStdString(), 0, true);
    return found < 0 ? std::nullopt : std::optional<qsizetype>(found);
}

QList<qsizetype> ProdukLookup::suggestions(const QString& query, qsizetype limit) const {
    QList<qsizetype> found;
    const std::string needle = query.toStdString();
    for (qsizetype next = 0; found.size() < limit;) {
        const qsizetype product = nextMatch(needle, next, false);
        if (product < 0)
            break;
        found.append(product);
        next = product + 1;
    }
    return found;
}
