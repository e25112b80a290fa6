#include "shop_random.h"

ShopRandom::ShopRandom(quint64 seed) : m_engine(seed) {}

quint64 ShopRandom::streamSeed(quint64 seed, quint64 stream) {
    // splitmix64 finaliser: nearby seeds and stream numbers end up far apart.
    quint64 z = seed + (stream + 1) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

qint64 ShopRandom::between(qint64 lo, qint64 hi) {
    const quint64 range = quint64(hi) - quint64(lo) + 1;
    if (range == 0) // the full 64-bit range
        return qint64(m_engine());
    // Rejection keeps every value equally likely: drop the draws below 2^64 mod range.
    const quint64 threshold = (0 - range) % range;
    quint64 draw = m_engine();
    while (draw < threshold)
        draw = m_engine();
    return qint64(quint64(lo) + draw % range);
}
