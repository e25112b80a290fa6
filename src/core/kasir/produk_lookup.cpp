#include "core/kasir/produk_lookup.h"

void ProdukLookup::clear() {
    m_list.clear();
    m_exact.clear();
    m_lowered.clear();
    m_loweredBuilt = false;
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

const std::vector<ProdukLookup::Keys>& ProdukLookup::lowered() const {
    if (!m_loweredBuilt) {
        m_lowered.reserve(static_cast<std::size_t>(m_list.size()));
        for (const Produk& p : m_list)
            m_lowered.push_back({p.nama_produk.toLower(), p.barcode.value_or(QString()).toLower(),
                                 p.kode_produk.value_or(QString()).toLower()});
        m_loweredBuilt = true;
    }
    return m_lowered;
}

std::optional<qsizetype> ProdukLookup::find(const QString& text) const {
    if (text.isEmpty())
        return std::nullopt;
    if (const auto it = m_exact.constFind(text); it != m_exact.cend())
        return it.value();
    const QString needle = text.toLower();
    const std::vector<Keys>& keys = lowered();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].nama.contains(needle))
            return static_cast<qsizetype>(i);
    }
    return std::nullopt;
}

QList<qsizetype> ProdukLookup::suggestions(const QString& query, qsizetype limit) const {
    QList<qsizetype> found;
    if (query.isEmpty())
        return found;
    const std::vector<Keys>& all = lowered();
    for (std::size_t i = 0; i < all.size() && found.size() < limit; ++i) {
        const Keys& keys = all[i];
        if (keys.nama.contains(query) || keys.barcode.contains(query) || keys.kode.contains(query))
            found.append(static_cast<qsizetype>(i));
    }
    return found;
}
