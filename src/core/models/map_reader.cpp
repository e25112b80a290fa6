/*
 * Classifies each field as a FieldValue and reads it strictly. Optional getters accept only
 * Missing or the exact kind, and required and fallback getters build on them. Any mismatch throws
 * RecordError through fail().
 */
#include "core/models/map_reader.h"

#include "core/exceptions/app_exceptions.h"

bool MapReader::isInteger(const QVariant& value) {
    switch (value.typeId()) {
    // Only integral metatypes count, so a Double 3.0 or the text "3" is rejected by optionalInt.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool MapReader::isText(const QVariant& value) {
    return value.typeId() == QMetaType::QString;
}

FieldValue FieldValue::of(const QVariant& value) {
    FieldValue typed;
    // Invalid and null both become Missing, which is how NULL and an absent key are treated alike.
    if (!value.isValid() || value.isNull()) {
        typed.kind = Kind::Missing;
    } else if (MapReader::isInteger(value)) {
        typed.kind = Kind::Integer;
        typed.integer = value.toLongLong();
    } else if (MapReader::isText(value)) {
        typed.kind = Kind::Text;
        typed.text = value.toString();
    } else {
        // Reals, booleans and any other type land here and fail every getter instead of being
        // coerced.
        typed.kind = Kind::Other;
    }
    return typed;
}

FieldValue MapReader::raw(const char* key) const {
    // A FieldSource types the value itself through typedField; only the map path classifies here.
    return m_source ? m_source->typedField(QLatin1String(key))
                    : FieldValue::of(m_map->value(QLatin1String(key)));
}

void MapReader::fail(const char* key, const char* problem) const {
    throw RecordError(
        QStringLiteral("Data %1 tidak valid: \"%2\" %3")
            .arg(QLatin1String(m_record), QLatin1String(key), QString::fromUtf8(problem)));
}

qint64 MapReader::requiredInt(const char* key) const {
    const std::optional<qint64> value = optionalInt(key);
    // fail is [[noreturn]], so *value is reached only when the key held an integer.
    if (!value)
        fail(key, "wajib diisi");
    return *value;
}

std::optional<qint64> MapReader::optionalInt(const char* key) const {
    const FieldValue value = raw(key);
    if (value.kind == FieldValue::Kind::Missing)
        return std::nullopt;
    if (value.kind != FieldValue::Kind::Integer)
        fail(key, "harus bilangan bulat");
    return value.integer;
}

qint64 MapReader::intOr(const char* key, qint64 fallback) const {
    return optionalInt(key).value_or(fallback);
}

QString MapReader::requiredText(const char* key) const {
    std::optional<QString> value = optionalText(key);
    if (!value)
        fail(key, "wajib diisi");
    return std::move(*value);
}

std::optional<QString> MapReader::optionalText(const char* key) const {
    FieldValue value = raw(key);
    if (value.kind == FieldValue::Kind::Missing)
        return std::nullopt;
    if (value.kind != FieldValue::Kind::Text)
        fail(key, "harus teks");
    return std::move(value.text);
}

QString MapReader::textOr(const char* key, const QString& fallback) const {
    return optionalText(key).value_or(fallback);
}
