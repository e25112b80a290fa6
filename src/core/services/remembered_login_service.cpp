/*
 * Loads, saves and clears what the login screen pre-fills. Each method looks up Preferences and
 * SecureStore from the registry before it first suspends, and skips a store that is not
 * registered. The e-mail address and the "Ingat Saya" flag go to the preferences, and the password
 * goes to the secure store. load moves a password found in the preferences into the secure store.
 * Failures of the secure store are logged under "[Login]" and never rethrown.
 */
#include "core/services/remembered_login_service.h"

#include "core/exceptions/app_exceptions.h"
#include "core/platform/preferences.h"
#include "core/platform/secure_store.h"
#include "core/registry/service_registry.h"

#include <QDebug>

QCoro::Task<RememberedLogin> RememberedLoginService::load() const {
    Preferences* preferences = m_registry->find<Preferences>();
    SecureStore* secure = m_registry->find<SecureStore>();
    RememberedLogin login;
    if (preferences) {
        login.email = preferences->value(savedEmailKey()).toString();
        // A missing flag reads as false, so a fresh install shows the box unticked.
        login.ingatSaya = preferences->value(ingatSayaKey(), false).toBool();
        if (preferences->contains(savedPasswordKey())) {
            login.password = preferences->value(savedPasswordKey()).toString();
            // The plain copy is dropped before the secure write is tried. The value already read
            // stays in the returned login whatever the write does.
            preferences->remove(savedPasswordKey());
            if (secure) {
                try {
                    co_await secure->write(savedPasswordKey(), login.password);
                } catch (const std::exception& error) {
                    qDebug().noquote() << "[Login] saved password not moved:" << errorText(error);
                }
            }
        }
    }
    // The secure store is asked only when the preferences gave no non-empty password. An empty
    // string left in the preferences still falls through to the secure store.
    if (login.password.isEmpty() && secure) {
        try {
            // When nothing is stored, value_or yields an empty password, which the screen shows as
            // an empty field.
            login.password = (co_await secure->read(savedPasswordKey())).value_or(QString());
        } catch (const std::exception& error) {
            qDebug().noquote() << "[Login] saved password unreadable:" << errorText(error);
        }
    }
    co_return login;
}

// When the preference write comes before the secure write and the secure store fails, the e-mail
// stays saved while the password does not.
QCoro::Task<void> RememberedLoginService::save(QString email, QString password,
                                               bool remember) const {
    Preferences* preferences = m_registry->find<Preferences>();
    SecureStore* secure = m_registry->find<SecureStore>();
    try {
        if (remember) {
            if (preferences)
                preferences->setValue(savedEmailKey(), email);
            if (secure)
                co_await secure->write(savedPasswordKey(), password);
        } else {
            if (preferences)
                preferences->remove(savedEmailKey());
            if (secure)
                co_await secure->remove(savedPasswordKey());
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Login] remembering the login failed:" << errorText(error);
    }
    // This is outside the try, so the choice is recorded even when the secure store failed.
    if (preferences)
        preferences->setValue(ingatSayaKey(), remember);
}

QCoro::Task<void> RememberedLoginService::clear() const {
    Preferences* preferences = m_registry->find<Preferences>();
    SecureStore* secure = m_registry->find<SecureStore>();
    // The preferences change synchronously before the first suspension, so the e-mail and tick are
    // gone even if the secure removal later fails.
    if (preferences) {
        preferences->remove(savedEmailKey());
        preferences->setValue(ingatSayaKey(), false);
    }
    if (secure) {
        try {
            co_await secure->remove(savedPasswordKey());
        } catch (const std::exception& error) {
            qDebug().noquote() << "[Login] forgetting the saved password failed:"
                               << errorText(error);
        }
    }
}
