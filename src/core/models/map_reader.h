#pragma once

#include <QLatin1String>
#include <QString>
#include <QVariantMap>

#include <optional>

// One value as the record rules see it: missing (NULL or no such key), a whole number, a text,
// or anything else.
struct FieldValue {
    enum class Kind { Missing, Integer, Text, Other };
    Kind kind = Kind::Missing;
    qint64 integer = 0;
    QString text;

    static FieldValue of(const QVariant& value);
};

// One row's values by column name, read straight from a query without building a map first.
// NULL and a missing column both come back as an invalid QVariant.
class FieldSource {
public:
    virtual ~FieldSource() = default;
    virtual QVariant field(QLatin1String key) const = 0;
    // The same value for the record rules; a source may give it without boxing it first.
    virtual FieldValue typedField(QLatin1String key) const { return FieldValue::of(field(key)); }
};

// Strict reading of a row map for the record models: a value must already have the field's
// type (no coercion of reals or digit texts to integers); NULL and a missing key are treated the
// same. Every violation throws RecordError naming the record and the key.
class MapReader final {
public:
    MapReader(const QVariantMap& map, const char* record) : m_map(&map), m_record(record) {}
    MapReader(const FieldSource& source, const char* record)
        : m_source(&source), m_record(record) {}

    qint64 requiredInt(const char* key) const;
    std::optional<qint64> optionalInt(const char* key) const;
    qint64 intOr(const char* key, qint64 fallback) const;

    QString requiredText(const char* key) const;
    std::optional<QString> optionalText(const char* key) const;
    QString textOr(const char* key, const QString& fallback) const;

    static bool isInteger(const QVariant& value);
    static bool isText(const QVariant& value);

private:
    FieldValue raw(const char* key) const;
    [[noreturn]] void fail(const char* key, const char* problem) const;

    const QVariantMap* m_map = nullptr;
    const FieldSource* m_source = nullptr;
    const char* m_record;
};

// Map values for the nullable fields of a record in toMap().
inline QVariant toVariant(const std::optional<qint64>& value) {
    return value ? QVariant(*value) : QVariant();
}
inline QVariant toVariant(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}
