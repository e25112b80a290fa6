#include "core/kasir/trigram_index.h"

#include <algorithm>

namespace {

// A search intersects the lists of at most this many of its runs, the rarest: the candidates are
// checked against the texts anyway, and walking the long lists of common runs costs more than
// the few candidates it would rule out.
constexpr std::size_t kListsPerSearch = 3;

quint32 gramAt(const char* at) {
    return quint32(quint8(at[0])) << 16 | quint32(quint8(at[1])) << 8 | quint32(quint8(at[2]));
}

bool holdsNul(quint32 gram) {
    return (gram & 0xff0000) == 0 || (gram & 0xff00) == 0 || (gram & 0xff) == 0;
}

std::size_t gapSize(quint32 gap) {
    std::size_t size = 1;
    for (; gap >= 0x80; gap >>= 7)
        ++size;
    return size;
}

quint8* putGap(quint8* out, quint32 gap) {
    for (; gap >= 0x80; gap >>= 7)
        *out++ = quint8(gap | 0x80);
    *out++ = quint8(gap);
    return out;
}

// The grams met while building, found by key through open addressing. Lives only while the
// index is made.
class GramTable {
public:
    struct Entry {
        quint32 key = 0;
        quint32 count = 0;
        quint32 size = 0;  // bytes of its list
        quint32 write = 0; // where its next position goes
        quint32 last = 0;  // the last item added
        bool any = false;
    };

    GramTable() : m_slots(std::size_t(1) << m_bits, 0) {}

    Entry& at(quint32 key) {
        std::size_t slot = indexOf(key);
        for (;; slot = (slot + 1) & (m_slots.size() - 1)) {
            const quint32 held = m_slots[slot];
            if (held == 0)
                break;
            if (entries[held - 1].key == key)
                return entries[held - 1];
        }
        if ((entries.size() + 1) * 2 > m_slots.size()) {
            grow();
            return at(key);
        }
        entries.push_back(Entry{key});
        m_slots[slot] = quint32(entries.size());
        return entries.back();
    }

    std::vector<Entry> entries;

private:
    std::size_t indexOf(quint32 key) const {
        return std::size_t((quint64(key) * 0x9e3779b97f4a7c15ull) >> (64 - m_bits));
    }
    void grow() {
        ++m_bits;
        m_slots.assign(std::size_t(1) << m_bits, 0);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::size_t slot = indexOf(entries[i].key);
            while (m_slots[slot] != 0)
                slot = (slot + 1) & (m_slots.size() - 1);
            m_slots[slot] = quint32(i + 1);
        }
    }

    int m_bits = 10;
    std::vector<quint32> m_slots;
};

// Calls `each(item, gram)` for every run of three bytes of every text, items in increasing order.
template <class Each>
void forEachGram(std::string_view bytes, const std::vector<quint32>& starts,
                 std::size_t textsPerItem, Each each) {
    for (std::size_t text = 0; text < starts.size(); ++text) {
        const std::size_t begin = starts[text];
        // Without the NUL that closes it.
        const std::size_t end = (text + 1 < starts.size() ? starts[text + 1] : bytes.size()) - 1;
        const auto item = quint32(text / textsPerItem);
        for (std::size_t at = begin; at + TrigramIndex::kGram <= end; ++at) {
            const quint32 gram = gramAt(bytes.data() + at);
            if (!holdsNul(gram))
                each(item, gram);
        }
    }
}

// Reads one list of positions in order.
class Cursor {
public:
    Cursor(const quint8* begin, const quint8* end) : m_at(begin), m_end(end) {}
    bool next() {
        if (m_at == m_end)
            return false;
        quint32 gap = 0;
        for (int shift = 0;; shift += 7) {
            const quint8 byte = *m_at++;
            gap |= quint32(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                break;
        }
        m_value += 1 + qint64(gap);
        return true;
    }
    // Moves to the first position at or after `item`; false when there is none.
    bool reach(qint64 item) {
        while (m_value < item)
            if (!next())
                return false;
        return true;
    }
    qint64 value() const { return m_value; }

private:
    const quint8* m_at;
    const quint8* m_end;
    qint64 m_value = -1;
};

} // namespace

TrigramIndex::TrigramIndex(std::string_view bytes, const std::vector<quint32>& starts,
                           std::size_t textsPerItem) {
    // Two walks over the texts: the first sizes every list, so the second writes them in their
    // place in one block, with no list grown on the way.
    GramTable table;
    forEachGram(bytes, starts, textsPerItem, [&](quint32 item, quint32 gram) {
        GramTable::Entry& entry = table.at(gram);
        if (entry.any && entry.last == item)
            return;
        entry.size += quint32(gapSize(entry.any ? item - entry.last - 1 : item));
        ++entry.count;
        entry.last = item;
        entry.any = true;
    });

    std::vector<GramTable::Entry>& entries = table.entries;
    std::vector<quint32> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i);
    std::sort(order.begin(), order.end(),
              [&](quint32 a, quint32 b) { return entries[a].key < entries[b].key; });
    m_grams.reserve(entries.size());
    quint32 offset = 0;
    for (const quint32 i : order) {
        GramTable::Entry& entry = entries[i];
        m_grams.push_back(Gram{entry.key, entry.count, offset});
        entry.write = offset;
        entry.any = false;
        offset += entry.size;
    }
    m_positions.resize(offset);

    forEachGram(bytes, starts, textsPerItem, [&](quint32 item, quint32 gram) {
        GramTable::Entry& entry = table.at(gram);
        if (entry.any && entry.last == item)
            return;
        quint8* out = m_positions.data() + entry.write;
        entry.write =
            quint32(putGap(out, entry.any ? item - entry.last - 1 : item) - m_positions.data());
        entry.last = item;
        entry.any = true;
    });
}

const TrigramIndex::Gram* TrigramIndex::findGram(quint32 key) const {
    const auto it = std::lower_bound(m_grams.cbegin(), m_grams.cend(), key,
                                     [](const Gram& gram, quint32 k) { return gram.key < k; });
    return it != m_grams.cend() && it->key == key ? &*it : nullptr;
}

std::size_t TrigramIndex::endOf(const Gram* gram) const {
    const Gram* next = gram + 1;
    return next == m_grams.data() + m_grams.size() ? m_positions.size() : next->offset;
}

void TrigramIndex::forEachCandidate(std::string_view needle,
                                    const std::function<bool(quint32 item)>& visit) const {
    Q_ASSERT(needle.size() >= kGram);
    std::vector<const Gram*> grams;
    for (std::size_t at = 0; at + kGram <= needle.size(); ++at) {
        const Gram* gram = findGram(gramAt(needle.data() + at));
        // A run no text holds: no item can contain the needle.
        if (!gram)
            return;
        if (std::find(grams.cbegin(), grams.cend(), gram) == grams.cend())
            grams.push_back(gram);
    }
    std::sort(grams.begin(), grams.end(),
              [](const Gram* a, const Gram* b) { return a->count < b->count; });
    grams.resize(std::min(grams.size(), kListsPerSearch));

    std::vector<Cursor> cursors;
    cursors.reserve(grams.size());
    for (const Gram* gram : grams)
        cursors.emplace_back(m_positions.data() + gram->offset, m_positions.data() + endOf(gram));
    // The rarest list leads; an item is a candidate when every other list holds it too.
    Cursor& lead = cursors.front();
    while (lead.next()) {
        const qint64 item = lead.value();
        bool inAll = true;
        for (std::size_t i = 1; i < cursors.size() && inAll; ++i) {
            if (!cursors[i].reach(item))
                return;
            inAll = cursors[i].value() == item;
        }
        if (inAll && !visit(quint32(item)))
            return;
    }
}

std::size_t TrigramIndex::memoryBytes() const {
    return m_grams.capacity() * sizeof(Gram) + m_positions.capacity();
}
