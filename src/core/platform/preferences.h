/*
 * Abstract interface for plain key-value settings: implementations look a key up with a fallback,
 * store it, delete it and test for it.
 */
#pragma once

#include <QString>
#include <QVariant>

// Plain (non-secret) key-value preferences.
class Preferences {
public:
    virtual ~Preferences() = default;
    virtual QVariant value(const QString& key, const QVariant& fallback = {}) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual bool contains(const QString& key) const = 0;
};
