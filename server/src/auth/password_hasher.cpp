#include "auth/password_hasher.h"

#include "auth/sodium_runtime.h"

#include <QByteArray>
#include <QtGlobal>

#include <sodium.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tarvo::cloud {

PasswordHasher::PasswordHasher(Strength strength)
    : m_strength(strength),
      m_opsLimit(strength == Strength::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE
                                                   : crypto_pwhash_OPSLIMIT_MIN),
      m_memLimit(strength == Strength::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE
                                                   : crypto_pwhash_MEMLIMIT_MIN) {
    ensureSodiumReady();
}

PasswordHasher PasswordHasher::fromEnvironment() {
    const bool fast = qEnvironmentVariable("TARVO_CLOUD_FAST_HASH") == QLatin1String("1");
    return PasswordHasher(fast ? Strength::Minimal : Strength::Interactive);
}

QString PasswordHasher::hash(const QString& password) const {
    const QByteArray secret = password.toUtf8();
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
    if (stored.isEmpty() || stored.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES))
        return false;
    std::array<char, crypto_pwhash_STRBYTES> buffer{};
    std::copy(stored.cbegin(), stored.cend(), buffer.begin());

    const QByteArray secret = password.toUtf8();
    return crypto_pwhash_str_verify(buffer.data(), secret.constData(),
                                    static_cast<unsigned long long>(secret.size())) == 0;
}

void PasswordHasher::verifyWithoutAccount(const QString& password) const {
    if (m_placeholderHash.isEmpty()) {
        std::array<unsigned char, 32> random{};
        randombytes_buf(random.data(), random.size());
        m_placeholderHash = hash(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(random.data()), random.size()).toHex()));
    }
    verify(m_placeholderHash, password);
}

} // namespace tarvo::cloud
