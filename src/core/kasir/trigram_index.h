#pragma once

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

// For every run of three bytes in a set of texts, the items whose texts hold it: a search for a
// text of three bytes or more need only look at the items that hold all of its runs, instead of
// reading every text. Texts are closed by a NUL and no run is taken across one, so a run never
// joins the end of one text to the start of the next.
//
// Each item's list of positions is kept as the gaps between them, seven bits a byte: most gaps in
// a catalogue are small, so a position costs about one byte.
class TrigramIndex final {
public:
    static constexpr std::size_t kGram = 3;

    TrigramIndex() = default;
    // `starts` says where each text begins in `bytes`; every `textsPerItem` consecutive texts
    // are one item, numbered from 0 in order.
    TrigramIndex(std::string_view bytes, const std::vector<quint32>& starts,
                 std::size_t textsPerItem);

    // Calls `visit` in increasing order with every item that holds the runs of `needle` (at
    // least kGram bytes) that are rarest in the texts, until it returns false: every item whose
    // texts contain `needle` is among them, but not every item visited contains it.
    void forEachCandidate(std::string_view needle,
                          const std::function<bool(quint32 item)>& visit) const;

    // The heap memory the index holds.
    std::size_t memoryBytes() const;

private:
    struct Gram {
        quint32 key;
        quint32 count;
        // Where its positions start in m_positions; they end where the next gram's start.
        quint32 offset;
    };
    const Gram* findGram(quint32 key) const;
    std::size_t endOf(const Gram* gram) const;

    // Sorted by key.
    std::vector<Gram> m_grams;
    std::vector<quint8> m_positions;
};
