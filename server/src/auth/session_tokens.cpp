/*
 * Makes bearer tokens from 32 random bytes, turns a token into the SHA-256 hex text kept in its
 * place, and checks that a text has exactly the lowercase shape generate() returns; every
 * libsodium call is preceded by ensureSodiumReady().
 */
#include "auth/session_tokens.h"

#include "auth/sodium_runtime.h"

#include <QByteArray>

#include <sodium.h>

#include <array>

namespace tarvo::cloud::session_tokens {

namespace {
constexpr qsizetype tokenBytes = 32;
} // namespace

QString generate() {
    ensureSodiumReady();
    std::array<unsigned char, tokenBytes> random{};
    // QByteArray::toHex writes two lowercase digits per byte, so 32 bytes give the 64 characters
    // isWellFormed() expects.
    randombytes_buf(random.data(), random.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(random.data()), tokenBytes).toHex());
}

QString storageHash(const QString& token) {
    ensureSodiumReady();
    const QByteArray text = token.toUtf8();
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    // The hash is taken over the token's UTF-8 bytes, and the 32 digest bytes become 64 hex
    // characters.
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.constData()),
                       static_cast<unsigned long long>(text.size()));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest.data()), digest.size()).toHex());
}

bool isWellFormed(const QString& token) {
    if (token.size() != tokenBytes * 2)
        return false;
    for (const QChar c : token) {
        // Only the lowercase form we hand out: the stored hash is of exactly that text.
        const bool hexDigit = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
        if (!hexDigit)
            return false;
    }
    return true;
}

} // namespace tarvo::cloud::session_tokens
