/*
 * Maps the server's settings object onto the columns of the local setting row, then writes it.
 * Text and plain columns take the first present, non-null key among their aliases, or a fallback.
 * Flags become 1 or 0. Numeric columns must hold JSON numbers, and a single bad numeric key makes
 * fromServer return nothing, so the caller has no partial row to store. store then updates the
 * first row it finds, or inserts one when the table is empty.
 */
#include "core/sync/setting_row.h"

#include "core/database/sql.h"
#include "core/utils/whole_number.h"

#include <QJsonValue>

#include <initializer_list>

namespace setting_row {

namespace {

// An explicit null and a missing key are treated the same, so both take the fallback.
bool isBlank(const QJsonValue& value) {
    return value.isNull() || value.isUndefined();
}

// The first of `keys` that is present and not null.
QJsonValue firstOf(const QJsonObject& data, std::initializer_list<const char*> keys) {
    // Aliases are tried in order. Example: {"nama_perusahaan": null, "nama_toko": "A"} gives "A".
    // When no alias has a value, Undefined is returned, which plain treats as blank.
    for (const char* key : keys) {
        const QJsonValue value = data.value(QLatin1String(key));
        if (!isBlank(value))
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// The default fallback is a null QVariant, which is stored as NULL. Booleans become 1 or 0 for the
// database, and other values go through toVariant.
QVariant plain(const QJsonValue& value, const QVariant& fallback = {}) {
    if (isBlank(value))
        return fallback;
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return value.toVariant();
}

QVariant flag(const QJsonValue& value) {
    // Only JSON true or the number 1 turn a flag on. The string "1", the number 2, null and a
    // missing key all give 0.
    const bool on =
        (value.isBool() && value.toBool()) || (value.isDouble() && value.toDouble() == 1);
    return on ? 1 : 0;
}

enum class Number { Integer, Real };

// A numeric key: its value as a whole or real number, the fallback when absent or null.
// Anything but a JSON number fails the whole row.
bool number(const QJsonValue& value, Number kind, const QVariant& fallback, QVariant& out) {
    if (isBlank(value)) {
        out = fallback;
        return true;
    }
    // A string such as "10", or a boolean, is not a JSON number, so the whole row fails.
    if (!value.isDouble())
        return false;
    const QVariant stored = value.toVariant();
    // A Real key keeps the double. For an Integer key, an integral number that Qt already holds as
    // a 64-bit integer is kept exactly. Any other number goes through truncatedToInt64, and the
    // row fails when that yields nothing.
    if (kind == Number::Real)
        out = value.toDouble();
    else if (stored.typeId() == QMetaType::LongLong)
        out = stored.toLongLong();
    else if (const std::optional<qint64> whole = truncatedToInt64(value.toDouble()))
        out = *whole;
    else
        return false;
    return true;
}

} // namespace

std::optional<QVariantMap> fromServer(const QJsonObject& data) {
    QVariantMap row;
    // The company name falls back to the "nama_toko" key, then to a fixed default text.
    row.insert(QStringLiteral("nama_perusahaan"),
               plain(firstOf(data, {"nama_perusahaan", "nama_toko"}), QStringLiteral("Tarvo POS")));
    row.insert(QStringLiteral("alamat"), plain(firstOf(data, {"alamat"}), QStringLiteral("")));
    row.insert(QStringLiteral("telepon"), plain(firstOf(data, {"telepon"}), QStringLiteral("")));
    // The logo path comes from the first of three aliases; it is NULL when none is present.
    row.insert(QStringLiteral("path_logo"),
               plain(firstOf(data, {"logo", "path_logo", "logo_url"})));
    // The receipt type defaults to 1 when the key is missing or null.
    row.insert(QStringLiteral("tipe_nota"), plain(firstOf(data, {"tipe_nota"}), 1));
    row.insert(QStringLiteral("ppn_aktif"), flag(data.value(QStringLiteral("ppn_aktif"))));
    row.insert(QStringLiteral("promo_aktif"), flag(data.value(QStringLiteral("promo_aktif"))));
    // These promo keys are copied under their own names, and each is NULL when missing.
    for (const char* key : {"promo_tipe", "promo_scope", "promo_kode", "promo_mulai",
                            "promo_selesai", "promo_jam_mulai", "promo_jam_selesai"})
        row.insert(QLatin1String(key), plain(data.value(QLatin1String(key))));

    struct Numeric {
        const char* key;
        Number kind;
        QVariant fallback;
    };
    // The two percentage and value keys default to 0.0 as reals. The product and category ids
    // default to NULL, meaning no target, and every other count defaults to 0.
    const Numeric numerics[] = {
        {"ppn_persen", Number::Real, 0.0},          {"promo_nilai", Number::Real, 0.0},
        {"promo_min_belanja", Number::Integer, 0},  {"promo_kuota", Number::Integer, 0},
        {"promo_terpakai", Number::Integer, 0},     {"promo_produk_id", Number::Integer, {}},
        {"promo_kategori_id", Number::Integer, {}}, {"promo_buy_qty", Number::Integer, 0},
        {"promo_get_qty", Number::Integer, 0},
    };
    // The first numeric key that fails stops the loop, and the row built so far is discarded.
    for (const Numeric& numeric : numerics) {
        QVariant value;
        if (!number(data.value(QLatin1String(numeric.key)), numeric.kind, numeric.fallback, value))
            return std::nullopt;
        row.insert(QLatin1String(numeric.key), value);
    }
    return row;
}

void store(const QSqlDatabase& db, const QVariantMap& row) {
    // Only the id of the first row is read; the update below matches that id alone, so the row
    // keeps it.
    const std::optional<sql::Row> first =
        sql::selectOne(db, QStringLiteral("SELECT id_setting FROM setting LIMIT 1"));
    if (!first) {
        sql::insert(db, QStringLiteral("setting"), row);
        return;
    }
    sql::update(db, QStringLiteral("setting"), row, QStringLiteral("id_setting = ?"),
                {first->value(QStringLiteral("id_setting"))});
}

} // namespace setting_row
