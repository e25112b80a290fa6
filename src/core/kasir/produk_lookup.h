#pragma once

#include "core/kasir/trigram_index.h"
#include "core/models/produk.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Finding products by what the cashier types or scans, over a product list in its own order.
// The exact codes are indexed once per list (a scan must not walk 100,000 products); the
// lower-case texts for searching by name are made on the first search that needs them, so a
// reloaded list costs the till as little as possible. A text of three bytes or more is looked
// for through an index of the texts' three-byte runs once it is there (it may be made on another
// thread); until then, and for shorter texts, which match early in the list, the texts are read
// in order. Either way the result is the same. Positions refer to that list.
class ProdukLookup final {
public:
    // Every product's name, barcode and kode_produk in lower case and UTF-8, in list order, each
    // closed by a NUL so that no match runs from one text into the next; one block of memory
    // searched in a single pass, a quarter of the size of the lower-case QStrings. A match of
    // UTF-8 bytes is a match of the characters, as no character's bytes start inside another's.
    struct SearchText {
        std::string bytes;
        // Where each text starts: FieldCount per product, in order.
        std::vector<quint32> starts;
    };
    // The index of a lookup's texts, made apart from it; it serves only the texts it was made
    // from.
    struct SearchIndex {
        std::shared_ptr<const SearchText> text;
        std::shared_ptr<const TrigramIndex> grams;
    };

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

    // The work of indexing the texts (made now if need be), safe to run on any thread: it holds
    // what it reads. Its result goes to takeIndex(), which drops it if the list was replaced
    // since.
    std::function<SearchIndex()> indexWork() const;
    void takeIndex(SearchIndex index);
    // Makes the index here and now.
    void buildIndex() { takeIndex(indexWork()()); }
    bool hasIndex() const { return m_grams != nullptr; }
    // The heap memory of the texts and of their index, 0 for what is not made.
    std::size_t textMemoryBytes() const;
    std::size_t indexMemoryBytes() const { return m_grams ? m_grams->memoryBytes() : 0; }

private:
    enum Field { Nama, Barcode, Kode, FieldCount };

    const SearchText& searchText() const;
    // At most `limit` products in list order whose name (or, unless `nameOnly`, barcode or
    // kode_produk) contains `needle` (lower case, UTF-8).
    QList<qsizetype> matches(const std::string& needle, bool nameOnly, qsizetype limit) const;
    // The first product at or after `product` whose texts contain `needle`, read in order, or -1.
    qsizetype nextMatch(const std::string& needle, qsizetype product, bool nameOnly) const;
    bool contains(qsizetype product, std::string_view needle, bool nameOnly) const;

    QList<Produk> m_list;
    QHash<QString, qsizetype> m_exact;
    // Shared with the work that indexes them; never changed once made.
    mutable std::shared_ptr<const SearchText> m_text;
    std::shared_ptr<const TrigramIndex> m_grams;
    bool m_built = false;
};
