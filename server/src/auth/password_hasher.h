#pragma once

#include <QString>

#include <cstddef>

namespace tarvo::cloud {

// Argon2id password hashes in libsodium's self-describing string form ("$argon2id$...").
// The stored string carries its own cost, so hashes made at either strength verify later.
class PasswordHasher final {
public:
    enum class Strength {
        Interactive, // the production cost
        Minimal,     // the cheapest cost libsodium allows; for tests only
    };

    explicit PasswordHasher(Strength strength);

    // Interactive, unless TARVO_CLOUD_FAST_HASH=1 asks for the test cost.
    static PasswordHasher fromEnvironment();

    Strength strength() const { return m_strength; }

    // Throws std::runtime_error when libsodium cannot get the memory it needs.
    QString hash(const QString& password) const;
    bool verify(const QString& storedHash, const QString& password) const;

    // Does the work of one verification against a throw-away hash, so that a login for an
    // e-mail that has no account takes as long as one with a wrong password.
    void verifyWithoutAccount(const QString& password) const;

    // The throw-away hash: this strength's cost, random salt and digest. verify() and
    // verifyWithoutAccount() keep no other state, so worker threads may call them together.
    QString placeholderHash() const { return m_placeholderHash; }

private:
    Strength m_strength;
    unsigned long long m_opsLimit;
    std::size_t m_memLimit;
    QString m_placeholderHash;
};

} // namespace tarvo::cloud
