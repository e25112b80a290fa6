#pragma once

#include <QCoroTask>
#include <QString>

class ServiceRegistry;

// What the login screen finds filled in when "Ingat Saya" was ticked at the last login.
struct RememberedLogin {
    QString email;
    QString password;
    bool ingatSaya = false;
};

// The login remembered for the login screen: the e-mail address and the "Ingat Saya" choice in
// the preferences, the password in the secure store only. Older versions kept the password in
// the plain preferences; reading moves it to the secure store.
//
// Like SecureStorageService it holds nothing but the registry, so a temporary object does, and
// every operation takes the stores before its first suspension. A failing secure store never
// reaches the caller: the login screen works without a remembered password.
class RememberedLoginService final {
public:
    static QString savedEmailKey() { return QStringLiteral("saved_email"); }
    static QString savedPasswordKey() { return QStringLiteral("saved_password"); }
    static QString ingatSayaKey() { return QStringLiteral("ingat_saya"); }

    explicit RememberedLoginService(ServiceRegistry& registry) : m_registry(&registry) {}

    // The remembered login. A password left in the preferences leaves them whether or not the
    // secure store takes it.
    QCoro::Task<RememberedLogin> load() const;
    // After a successful login: remembers the e-mail address and the password when `remember`
    // is set, else forgets them; records the choice either way.
    QCoro::Task<void> save(QString email, QString password, bool remember) const;
    // After a refused login: forgets the e-mail address and the password and unticks the choice.
    QCoro::Task<void> clear() const;

private:
    ServiceRegistry* m_registry;
};
