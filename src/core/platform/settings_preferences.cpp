/*
 * Implements Preferences over one owned QSettings, forwarding each call and flushing every change
 * to storage straight away.
 */
#include "core/platform/settings_preferences.h"

// The default store is picked by organisation and application name; the other constructor names an
// ini file instead.
SettingsPreferences::SettingsPreferences()
    : m_settings(
          std::make_unique<QSettings>(QStringLiteral("Tarvo"), QStringLiteral("Tarvo POS"))) {}

SettingsPreferences::SettingsPreferences(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

QVariant SettingsPreferences::value(const QString& key, const QVariant& fallback) const {
    return m_settings->value(key, fallback);
}

void SettingsPreferences::setValue(const QString& key, const QVariant& value) {
    m_settings->setValue(key, value);
    m_settings->sync();
}

void SettingsPreferences::remove(const QString& key) {
    m_settings->remove(key);
    m_settings->sync();
}

bool SettingsPreferences::contains(const QString& key) const {
    return m_settings->contains(key);
}
