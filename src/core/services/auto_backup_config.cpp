/*
 * Turns an AutoBackupConfig to and from JSON. toJson builds the object, toJsonText writes the same
 * values as compact text with the keys in declaration order, and fromJson reads an object back,
 * taking each absent or null key from a default-constructed config and throwing AppError on any
 * key of the wrong type. copyWith builds a changed copy from whichever optional fields of Changes
 * are set.
 */
#include "core/services/auto_backup_config.h"

#include "core/backup/backup_format.h"
#include "core/exceptions/app_exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

// Every type check below ends here, so the AppError text names the offending key.
[[noreturn]] void wrongType(const char* key) {
    throw AppError(QStringLiteral("auto_backup_config: \"%1\" salah tipe").arg(QLatin1String(key)));
}

// A null value counts as absent, so {"hour": null} takes the default just like a missing key.
bool present(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    return !value.isUndefined() && !value.isNull();
}

// Accepts only a JSON number that is whole and within ±1e9, so the int conversion cannot overflow:
// 3 gives 3, while 2.5, "3" or 2e9 throw.
int intOf(const QJsonObject& json, const char* key, int fallback) {
    if (!present(json, key))
        return fallback;
    const double value = json.value(QLatin1String(key)).toDouble(std::nan(""));
    if (!json.value(QLatin1String(key)).isDouble() || std::floor(value) != value ||
        std::abs(value) > 1e9)
        wrongType(key);
    return int(value);
}

QString textOf(const QJsonObject& json, const char* key, const QString& fallback) {
    if (!present(json, key))
        return fallback;
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString())
        wrongType(key);
    return value.toString();
}

} // namespace

// A fresh config backs up the tables listed by backup_format::restoreTables(), in that order.
AutoBackupConfig::AutoBackupConfig() : tables(backup_format::restoreTables()) {}

// Each unset optional keeps this config's value; a set tables list replaces the old one whole
// instead of merging with it.
AutoBackupConfig AutoBackupConfig::copyWith(const Changes& changes) const {
    AutoBackupConfig copy = *this;
    copy.enabled = changes.enabled.value_or(enabled);
    copy.frequency = changes.frequency.value_or(frequency);
    copy.hour = changes.hour.value_or(hour);
    copy.minute = changes.minute.value_or(minute);
    copy.weekday = changes.weekday.value_or(weekday);
    copy.dayOfMonth = changes.dayOfMonth.value_or(dayOfMonth);
    copy.format = changes.format.value_or(format);
    copy.tables = changes.tables.value_or(tables);
    return copy;
}

QJsonObject AutoBackupConfig::toJson() const {
    // QJsonObject sorts its keys; the text is written in this order by the service.
    QJsonObject json;
    json.insert(QStringLiteral("enabled"), enabled);
    json.insert(QStringLiteral("frequency"), frequency);
    json.insert(QStringLiteral("hour"), hour);
    json.insert(QStringLiteral("minute"), minute);
    json.insert(QStringLiteral("weekday"), weekday);
    json.insert(QStringLiteral("dayOfMonth"), dayOfMonth);
    json.insert(QStringLiteral("format"), format);
    json.insert(QStringLiteral("tables"), QJsonArray::fromStringList(tables));
    return json;
}

// Each value's text comes from QJsonDocument, which escapes strings as JSON requires; only keys
// and separators are joined here. Example: hour 22 wraps to "[22]", mid(1, 4 - 2) gives "22", and
// the member becomes "hour":22.
QByteArray AutoBackupConfig::toJsonText() const {
    const QJsonObject json = toJson();
    QByteArrayList members;
    for (const char* key :
         {"enabled", "frequency", "hour", "minute", "weekday", "dayOfMonth", "format", "tables"}) {
        // A one-element array gives the value's JSON text between brackets.
        const QByteArray wrapped = QJsonDocument(QJsonArray{json.value(QLatin1String(key))})
                                       .toJson(QJsonDocument::Compact);
        members << '"' + QByteArray(key) + "\":" + wrapped.mid(1, wrapped.size() - 2);
    }
    return '{' + members.join(',') + '}';
}

AutoBackupConfig AutoBackupConfig::fromJson(const QJsonObject& json) {
    // defaults supplies every fallback; config starts equal to it, so an absent "enabled" stays
    // false.
    const AutoBackupConfig defaults;
    AutoBackupConfig config;
    if (present(json, "enabled")) {
        if (!json.value(QStringLiteral("enabled")).isBool())
            wrongType("enabled");
        config.enabled = json.value(QStringLiteral("enabled")).toBool();
    }
    config.frequency = textOf(json, "frequency", defaults.frequency);
    config.hour = intOf(json, "hour", defaults.hour);
    config.minute = intOf(json, "minute", defaults.minute);
    config.weekday = intOf(json, "weekday", defaults.weekday);
    config.dayOfMonth = intOf(json, "dayOfMonth", defaults.dayOfMonth);
    config.format = textOf(json, "format", defaults.format);
    // A present tables array replaces the default list entirely, even when it is empty; any
    // non-string element throws, so no partly read list is ever returned.
    if (present(json, "tables")) {
        const QJsonValue value = json.value(QStringLiteral("tables"));
        if (!value.isArray())
            wrongType("tables");
        QStringList tables;
        for (const QJsonValue& table : value.toArray()) {
            if (!table.isString())
                wrongType("tables");
            tables << table.toString();
        }
        config.tables = tables;
    }
    return config;
}
