#include "core/models/map_reader.h"

#include "core/exceptions/app_exceptions.h"

bool MapReader::isInteger(const QVariant& value) {
    switch (value.typeId()) {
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

QVariant MapReader::raw(const char* key) const {
    const QVariant value =
        m_source ? m_source->field(QLatin1String(key)) : m_map->value(QLatin1String(key));
    return value.isNull() ? QVariant() : value;
}

void MapReader::fail(const char* key, const char* problem) const {
    throw RecordError(
        QStringLiteral("Data %1 tidak valid: \"%2\" %3")
            .arg(QLatin1String(m_record), QLatin1String(key), QString::fromUtf8(problem)));
}

qint64 MapReader::requiredInt(const char* key) const {
    const QVariant value = raw(key);
    if (!value.isValid())
        fail(key, "wajib diisi");
    if (!isInteger(value))
        fail(key, "harus bilangan bulat");
    return value.toLongLong();
}

std::optional<qint64> MapReader::optionalInt(const char* key) const {
    const QVariant value = raw(key);
    if (!value.isValid())
        return std::nullopt;
    if (!isInteger(value))
        fail(key, "harus bilangan bulat");
    return value.toLongLong();
}

qint64 MapReader::intOr(const char* key, qint64 fallback) const {
    return optionalInt(key).value_or(fallback);
}

QString MapReader::requiredText(const char* key) const {
    const QVariant value = raw(key);
    if (!value.isValid())
        fail(key, "wajib diisi");
    if (!isText(value))
        fail(key, "harus teks");
    return value.toString();
}

std::optional<QString> MapReader::optionalText(const char* key) const {
    const QVariant value = raw(key);
    if (!value.isValid())
        return std::nullopt;
    if (!isText(value))
        fail(key, "harus teks");
    return value.toString();
}

QString MapReader::textOr(const char* key, const QString& fallback) const {
    return optionalText(key).value_or(fallback);
}
