/*
 * Preferences held in a QVariantMap for the life of the object, so each test starts empty and can
 * read every stored pair back through values(). value() returns the fallback only for absent keys.
 */
#pragma once

#include "core/platform/preferences.h"

#include <QVariantMap>

class MemoryPreferences final : public Preferences {
public:
    QVariant value(const QString& key, const QVariant& fallback = {}) const override {
        return m_values.value(key, fallback);
    }
    void setValue(const QString& key, const QVariant& value) override {
        m_values.insert(key, value);
    }
    void remove(const QString& key) override { m_values.remove(key); }
    bool contains(const QString& key) const override { return m_values.contains(key); }
    const QVariantMap& values() const { return m_values; }

private:
    QVariantMap m_values;
};
