/*
 * Keeps the HMAC key for failed-login records and turns e-mails and network addresses into keyed
 * hex digests. besideDatabase() loads the key file next to the database or creates it, and the
 * constructor refuses any key that is not 32 bytes. forEmail() and forAddress() then pass a kind
 * tag and the text to keyed().
 */
#include "auth/throttle_keys.h"

#include "auth/sodium_runtime.h"

#include <QFile>

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace tarvo::cloud {

namespace {

// Any file length other than secretBytes throws, so a truncated or unrelated file is never used as
// a key.
QByteArray readSecret(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray secret = file.readAll();
    if (secret.size() != ThrottleKeys::secretBytes)
        throw std::runtime_error(path.toStdString() + " is not a throttle key");
    return secret;
}

} // namespace

ThrottleKeys::ThrottleKeys(QByteArray secret) : m_secret(std::move(secret)) {
    ensureSodiumReady();
    if (m_secret.size() != secretBytes)
        throw std::invalid_argument("a throttle key has 32 bytes");
}

QByteArray ThrottleKeys::newSecret() {
    ensureSodiumReady();
    // Qt::Uninitialized skips zero-filling, because randombytes_buf overwrites all secretBytes
    // bytes.
    QByteArray secret(secretBytes, Qt::Uninitialized);
    randombytes_buf(secret.data(), static_cast<size_t>(secret.size()));
    return secret;
}

// Appends the suffix to the given path, e.g. cloud.db becomes cloud.db.throttle-key.
QString ThrottleKeys::secretPath(const QString& databasePath) {
    return databasePath + QStringLiteral(".throttle-key");
}

ThrottleKeys ThrottleKeys::besideDatabase(const QString& databasePath) {
    const QString path = secretPath(databasePath);
    if (QFile::exists(path))
        return ThrottleKeys(readSecret(path));

    // Written whole under a temporary name and then moved into place without replacing, so a
    // second process starting at the same moment reads the one key that won.
    const QByteArray secret = newSecret();
    // The temporary name takes the first 12 hex digits (6 random bytes) of a second fresh key, and
    // NewOnly below refuses to open a file that already exists.
    const QString temporary =
        path + QStringLiteral(".") + QString::fromLatin1(newSecret().toHex().left(12));
    {
        QFile file(temporary);
        // Permissions are narrowed before the secret is written, and the inner scope closes the
        // file before the rename.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file.write(secret) != secret.size() || !file.flush())
            throw std::runtime_error("cannot write " + path.toStdString());
    }
    if (QFile::rename(temporary, path))
        return ThrottleKeys(secret);
    // A failed rename means the key file already exists, so the leftover temporary file is deleted
    // and the existing key is read.
    QFile::remove(temporary);
    return ThrottleKeys(readSecret(path));
}

QString ThrottleKeys::forEmail(const QString& email) const {
    return keyed("email", email.trimmed().toLower().toUtf8());
}

QString ThrottleKeys::forAddress(const QHostAddress& address) const {
    return keyed("address", address.toString().toLatin1());
}

QString ThrottleKeys::keyed(QByteArrayView kind, const QByteArray& text) const {
    // The kind keeps an e-mail and an address from ever sharing a key.
    const QByteArray message = kind.toByteArray() + '\n' + text;
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac{};
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state,
                                reinterpret_cast<const unsigned char*>(m_secret.constData()),
                                static_cast<size_t>(m_secret.size()));
    crypto_auth_hmacsha256_update(&state,
                                  reinterpret_cast<const unsigned char*>(message.constData()),
                                  static_cast<unsigned long long>(message.size()));
    // The 32-byte MAC is returned as 64 lowercase hex characters.
    crypto_auth_hmacsha256_final(&state, mac.data());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(mac.data()), mac.size()).toHex());
}

} // namespace tarvo::cloud
