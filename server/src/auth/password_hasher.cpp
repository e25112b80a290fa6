/*
 * Wraps libsodium's Argon2id string API at costs fixed when the hasher is built. The constructor
 * picks the ops and memory limits from the strength, readies libsodium and builds a placeholder
 * hash with those limits, so verifyWithoutAccount does the same Argon2id work as verify against a
 * real account. hash returns libsodium's self-describing string; verify first copies a stored
 * string into a zero-filled, NUL-terminated buffer.
 */
#include "auth/password_hasher.h"

#include "auth/sodium_runtime.h"

#include <QByteArray>
#include <QtGlobal>

#include <sodium.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tarvo::cloud {

namespace {

QByteArray randomBase64(std::size_t bytes) {
    QByteArray random(static_cast<qsizetype>(bytes), Qt::Uninitialized);
    randombytes_buf(random.data(), bytes);
    return random.toBase64(QByteArray::OmitTrailingEquals);
}

// A hash in libsodium's string form that no password matches, made without running Argon2id:
// checking against it costs what a real check of this strength costs.
QString makePlaceholderHash(unsigned long long opsLimit, std::size_t memLimit) {
    // The m= field counts KiB, hence memLimit in bytes divided by 1024; salt and digest are random
    // bytes in unpadded Base64.
    return QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$%3$%4")
        .arg(memLimit / 1024)
        .arg(opsLimit)
        .arg(QString::fromLatin1(randomBase64(crypto_pwhash_SALTBYTES)),
             QString::fromLatin1(randomBase64(32)));
}

} // namespace

PasswordHasher::PasswordHasher(Strength strength)
    : m_strength(strength),
      m_opsLimit(strength == Strength::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE
                                                   : crypto_pwhash_OPSLIMIT_MIN),
      m_memLimit(strength == Strength::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE
                                                   : crypto_pwhash_MEMLIMIT_MIN) {
    // Must run before makePlaceholderHash, which draws random bytes from libsodium.
    ensureSodiumReady();
    m_placeholderHash = makePlaceholderHash(m_opsLimit, m_memLimit);
}

PasswordHasher PasswordHasher::fromEnvironment() {
    // Only the exact value "1" selects the minimal cost; unset or any other value gives
    // Interactive.
    const bool fast = qEnvironmentVariable("TARVO_CLOUD_FAST_HASH") == QLatin1String("1");
    return PasswordHasher(fast ? Strength::Minimal : Strength::Interactive);
}

QString PasswordHasher::hash(const QString& password) const {
    const QByteArray secret = password.toUtf8();
    // Zero-filled, so the string libsodium writes ends at a NUL that fromLatin1 stops at.
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str(out.data(), secret.constData(),
                          static_cast<unsigned long long>(secret.size()), m_opsLimit,
                          m_memLimit) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out.data());
}

bool PasswordHasher::verify(const QString& storedHash, const QString& password) const {
    // libsodium reads a NUL-terminated string of at most STRBYTES bytes.
    const QByteArray stored = storedHash.toLatin1();
    // The upper bound leaves room for the terminator: a stored string of exactly STRBYTES bytes is
    // refused without calling libsodium.
    if (stored.isEmpty() || stored.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES))
        return false;
    std::array<char, crypto_pwhash_STRBYTES> buffer{};
    std::copy(stored.cbegin(), stored.cend(), buffer.begin());

    const QByteArray secret = password.toUtf8();
    return crypto_pwhash_str_verify(buffer.data(), secret.constData(),
                                    static_cast<unsigned long long>(secret.size())) == 0;
}

void PasswordHasher::verifyWithoutAccount(const QString& password) const {
    // The result is dropped; only the time spent matters.
    verify(m_placeholderHash, password);
}

} // namespace tarvo::cloud
