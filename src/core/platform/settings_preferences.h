/*
 * Declares the QSettings-backed Preferences: the default constructor uses the platform's native
 * store for the application, the string one reads and writes the given ini file.
 */
#pragma once

#include "core/platform/preferences.h"

#include <QSettings>

#include <memory>

// Preferences on QSettings: the registry on Windows, an ini file elsewhere.
class SettingsPreferences final : public Preferences {
public:
    SettingsPreferences();
    explicit SettingsPreferences(const QString& iniFile);

    QVariant value(const QString& key, const QVariant& fallback = {}) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    bool contains(const QString& key) const override;

private:
    std::unique_ptr<QSettings> m_settings;
};
