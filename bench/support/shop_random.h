#pragma once

#include <QtGlobal>

#include <cstddef>
#include <random>

// The generator's source of chance. The engine's output is fixed by the C++ standard, but the
// standard distributions are not, so every draw is derived here with integer arithmetic: the same
// seed gives the same shop with any compiler or library version.
class ShopRandom final {
public:
    explicit ShopRandom(quint64 seed);

    // An independent stream for one part of the shop, so that (for example) changing the number
    // of days leaves the catalogue untouched.
    static quint64 streamSeed(quint64 seed, quint64 stream);

    // Uniform in [lo, hi]; lo <= hi.
    qint64 between(qint64 lo, qint64 hi);
    // True with probability percent / 100.
    bool percent(int percent) { return between(0, 99) < percent; }
    // True with probability perMille / 1000.
    bool perMille(int perMille) { return between(0, 999) < perMille; }

    template <typename T, std::size_t N> const T& pick(const T (&items)[N]) {
        return items[static_cast<std::size_t>(between(0, qint64(N) - 1))];
    }

private:
    std::mt19937_64 m_engine;
};
