#pragma once

#include "core/models/produk.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <vector>

// Finding products by what the cashier types or scans, over a product list in its own order.
// The exact codes are indexed once per list (a scan must not walk 100,000 products); the
// lower-case texts for searching by name are made on the first search that needs them, so a
// reloaded list costs the till as little as possible. Positions refer to that list.
class ProdukLookup final {
public:
    void rebuild(const QList<Produk>& list);
    // The same products in the same order with new stock: the indexes stay. A list of another
    // length is rebuilt.
    void takeStok(const QList<Produk>& list);
    void clear();
    bool isBuilt() const { return m_built; }
    // The list the positions refer to.
    const QList<Produk>& list() const { return m_list; }

    // The first product whose barcode or kode_produk equals `text` exactly (letter case
    // matters); failing that, the first whose name in lower case contains `text` in lower case.
    std::optional<qsizetype> find(const QString& text) const;
    // At most `limit` products, in list order, whose name, barcode or kode_produk in lower case
    // contains `query` (already trimmed and in lower case).
    QList<qsizetype> suggestions(const QString& query, qsizetype limit) const;
    // Makes the lower-case texts now, so that the next search by name does not wait for them.
    void prepareSearch() const { searchText(); }

private:
    enum Field { Nama, Barcode, Kode, FieldCount };

    // Every product's name, barcode and kode_produk in lower case and UTF-8, in list order, each
    // closed by a NUL so that no match runs from one text into the next; one block of memory
    // searched in a single pass, a quarter of the size of the lower-case QStrings. A match of
    // UTF-8 bytes is a match of the characters, as no character's bytes start inside another's.
    struct SearchText {
        std::string bytes;
        // Where each text starts: FieldCount per product, in order.
        std::vector<quint32> starts;
    };

    const SearchText& searchText() const;
    // The first product at or after `product` whose name (or, unless `nameOnly`, barcode or
    // kode_produk) contains `needle` (lower case, UTF-8), or -1.
    qsizetype nextMatch(const std::string& needle, qsizetype product, bool nameOnly) const;

    QList<Produk> m_list;
    QHash<QString, qsizetype> m_exact;
    mutable SearchText m_text;
    mutable bool m_textBuilt = false;
    bool m_built = false;
};
