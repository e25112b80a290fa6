/*
 * Converts store settings, categories and products between JSON and their records, and checks
 * settings for consistency. FieldReader reads one JSON value into a typed field. It returns
 * nullopt when the value was taken, or a message naming the key when the value has the wrong type.
 * StoreSettings::apply() updates settings from a partial object through a map of per-key readers,
 * and problem() then checks ranges and combinations. fromJson() builds a category or a product and
 * stops at the first bad field. toJson() writes several empty texts and absent ids as JSON null.
 */
#include "catalog/store_records.h"

#include <QDate>
#include <QJsonValue>
#include <QTime>
#include <QTimeZone>

#include <functional>
#include <limits>
#include <map>

namespace tarvo::cloud {

namespace {

// Reading one JSON value into a field; a message when the value does not fit.
class FieldReader {
public:
    explicit FieldReader(QString key) : m_key(std::move(key)) {}

    // JSON numbers arrive as doubles, and toInteger() falls back to the minimum qint64 unless the
    // value is a whole number that fits. So 3 is taken, while 2.5, a string or null gives "key"
    // must be a whole number.
    std::optional<QString> integer(const QJsonValue& value, qint64& out) const {
        const qint64 none = std::numeric_limits<qint64>::min();
        const qint64 whole = value.isDouble() ? value.toInteger(none) : none;
        if (whole == none)
            return wrong(QStringLiteral("a whole number"));
        out = whole;
        return std::nullopt;
    }
    std::optional<QString> optionalInteger(const QJsonValue& value,
                                           std::optional<qint64>& out) const {
        // JSON null clears the id; any other value must be a whole number.
        if (value.isNull()) {
            out.reset();
            return std::nullopt;
        }
        qint64 number = 0;
        if (auto problem = integer(value, number))
            return problem;
        out = number;
        return std::nullopt;
    }
    std::optional<QString> real(const QJsonValue& value, double& out) const {
        // Any number is taken here; ranges such as ppn_persen's 0 to 100 are left to problem().
        if (!value.isDouble())
            return wrong(QStringLiteral("a number"));
        out = value.toDouble();
        return std::nullopt;
    }
    std::optional<QString> text(const QJsonValue& value, QString& out) const {
        // A missing or null value clears the text, and a string is stored trimmed, so "  abc "
        // becomes "abc".
        if (value.isNull() || value.isUndefined()) {
            out.clear();
            return std::nullopt;
        }
        if (!value.isString())
            return wrong(QStringLiteral("a text"));
        out = value.toString().trimmed();
        return std::nullopt;
    }
    std::optional<QString> flag(const QJsonValue& value, bool& out) const {
        if (value.isBool()) {
            out = value.toBool();
            return std::nullopt;
        }
        qint64 number = 0;
        // A number is accepted only when it is whole and 0 or 1. integer() returns nullopt on
        // success, hence the negation. A value of 2 or 0.5 falls through to the message.
        if (value.isDouble() && !integer(value, number) && (number == 0 || number == 1)) {
            out = number == 1;
            return std::nullopt;
        }
        return wrong(QStringLiteral("true, false, 1 or 0"));
    }

private:
    QString wrong(const QString& expected) const {
        // For example, key ppn_aktif gives: "ppn_aktif" must be true, false, 1 or 0.
        return QStringLiteral("\"%1\" must be %2").arg(m_key, expected);
    }
    QString m_key;
};

QJsonValue optionalJson(const std::optional<qint64>& value) {
    // An absent id becomes JSON null rather than being left out of the object.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

bool validDate(const QString& text) {
    // Both checks must hold: the text parses as an ISO date and has exactly the ten characters of
    // yyyy-MM-dd.
    return QDate::fromString(text, Qt::ISODate).isValid() && text.size() == 10;
}

bool validHour(const QString& text) {
    // Parses with the HH:mm format; an hour or minute out of range makes the time invalid.
    return QTime::fromString(text, QStringLiteral("HH:mm")).isValid();
}

} // namespace

QString StoreSettings::normalisedScope(const QString& scope) {
    // English scope words are mapped to the promo constants. Any other text is returned trimmed
    // and lowercased, for problem() to accept or refuse.
    const QString lowered = scope.trimmed().toLower();
    if (lowered == QLatin1String("all"))
        return promo::semua;
    if (lowered == QLatin1String("product"))
        return promo::produk;
    if (lowered == QLatin1String("category"))
        return promo::kategori;
    return lowered;
}

QJsonObject StoreSettings::toJson() const {
    // alamat, telepon and zona_waktu are written as they are, even when empty; the other texts
    // become null when empty.
    return QJsonObject{
        {QStringLiteral("alamat"), alamat},
        {QStringLiteral("telepon"), telepon},
        {QStringLiteral("ppn_aktif"), ppnAktif},
        {QStringLiteral("ppn_persen"), ppnPersen},
        {QStringLiteral("promo_aktif"), promoAktif},
        {QStringLiteral("promo_kode"), textOrNull(promoKode)},
        {QStringLiteral("promo_tipe"), textOrNull(promoTipe)},
        {QStringLiteral("promo_nilai"), promoNilai},
        {QStringLiteral("promo_min_belanja"), promoMinBelanja},
        {QStringLiteral("promo_scope"), textOrNull(promoScope)},
        {QStringLiteral("promo_kuota"), promoKuota},
        {QStringLiteral("promo_terpakai"), promoTerpakai},
        {QStringLiteral("promo_produk_id"), optionalJson(promoProdukId)},
        {QStringLiteral("promo_kategori_id"), optionalJson(promoKategoriId)},
        {QStringLiteral("promo_buy_qty"), promoBuyQty},
        {QStringLiteral("promo_get_qty"), promoGetQty},
        {QStringLiteral("promo_mulai"), textOrNull(promoMulai)},
        {QStringLiteral("promo_selesai"), textOrNull(promoSelesai)},
        {QStringLiteral("promo_jam_mulai"), textOrNull(promoJamMulai)},
        {QStringLiteral("promo_jam_selesai"), textOrNull(promoJamSelesai)},
        {QStringLiteral("zona_waktu"), zonaWaktu},
    };
}

std::optional<QString> StoreSettings::apply(const QJsonObject& object) {
    // Works on a copy and assigns it back only at the end, so an unknown key or a bad value leaves
    // the settings unchanged.
    StoreSettings s = *this;
    using Read = std::function<std::optional<QString>(const FieldReader&, const QJsonValue&)>;
    // Each key maps to a reader that writes into the copy. Keys absent from the object keep their
    // current values, so a partial object changes only the settings it names.
    const std::map<QString, Read> fields = {
        {QStringLiteral("alamat"), [&](auto& r, auto& v) { return r.text(v, s.alamat); }},
        {QStringLiteral("telepon"), [&](auto& r, auto& v) { return r.text(v, s.telepon); }},
        {QStringLiteral("ppn_aktif"), [&](auto& r, auto& v) { return r.flag(v, s.ppnAktif); }},
        {QStringLiteral("ppn_persen"), [&](auto& r, auto& v) { return r.real(v, s.ppnPersen); }},
        {QStringLiteral("promo_aktif"), [&](auto& r, auto& v) { return r.flag(v, s.promoAktif); }},
        {QStringLiteral("promo_kode"), [&](auto& r, auto& v) { return r.text(v, s.promoKode); }},
        {QStringLiteral("promo_tipe"), [&](auto& r, auto& v) { return r.text(v, s.promoTipe); }},
        {QStringLiteral("promo_nilai"), [&](auto& r, auto& v) { return r.real(v, s.promoNilai); }},
        {QStringLiteral("promo_min_belanja"),
         [&](auto& r, auto& v) { return r.integer(v, s.promoMinBelanja); }},
        {QStringLiteral("promo_scope"), [&](auto& r, auto& v) { return r.text(v, s.promoScope); }},
        {QStringLiteral("promo_kuota"),
         [&](auto& r, auto& v) { return r.integer(v, s.promoKuota); }},
        {QStringLiteral("promo_terpakai"),
         [&](auto& r, auto& v) { return r.integer(v, s.promoTerpakai); }},
        {QStringLiteral("promo_produk_id"),
         [&](auto& r, auto& v) { return r.optionalInteger(v, s.promoProdukId); }},
        {QStringLiteral("promo_kategori_id"),
         [&](auto& r, auto& v) { return r.optionalInteger(v, s.promoKategoriId); }},
        {QStringLiteral("promo_buy_qty"),
         [&](auto& r, auto& v) { return r.integer(v, s.promoBuyQty); }},
        {QStringLiteral("promo_get_qty"),
         [&](auto& r, auto& v) { return r.integer(v, s.promoGetQty); }},
        {QStringLiteral("promo_mulai"), [&](auto& r, auto& v) { return r.text(v, s.promoMulai); }},
        {QStringLiteral("promo_selesai"),
         [&](auto& r, auto& v) { return r.text(v, s.promoSelesai); }},
        {QStringLiteral("promo_jam_mulai"),
         [&](auto& r, auto& v) { return r.text(v, s.promoJamMulai); }},
        {QStringLiteral("promo_jam_selesai"),
         [&](auto& r, auto& v) { return r.text(v, s.promoJamSelesai); }},
        {QStringLiteral("zona_waktu"), [&](auto& r, auto& v) { return r.text(v, s.zonaWaktu); }},
    };
    // QJsonObject iterates its keys in sorted order, so when several keys are bad, the message is
    // about the first of them in that order.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto field = fields.find(it.key());
        if (field == fields.end())
            return QStringLiteral("unknown setting \"%1\"").arg(it.key());
        if (auto problem = field->second(FieldReader(it.key()), it.value()))
            return problem;
    }
    // Normalisation runs after all keys are read, so a scope or type given in any letter case is
    // stored in lower case. apply() checks no ranges; that is left to problem().
    s.promoScope = normalisedScope(s.promoScope);
    s.promoTipe = s.promoTipe.toLower();
    *this = s;
    return std::nullopt;
}

std::optional<QString> StoreSettings::problem() const {
    // The tax rate and the time zone are checked even when no promotion is active, and an empty or
    // unknown zona_waktu fails here.
    if (ppnPersen < 0 || ppnPersen > 100)
        return QStringLiteral("ppn_persen must be from 0 to 100");
    if (!QTimeZone(zonaWaktu.toUtf8()).isValid())
        return QStringLiteral("zona_waktu is not a known time zone: %1").arg(zonaWaktu);
    // With the promotion off, its fields may hold anything.
    if (!promoAktif)
        return std::nullopt;

    if (promoKode.isEmpty())
        return QStringLiteral("an active promotion needs promo_kode");
    if (promoTipe != promo::persen && promoTipe != promo::nominal &&
        promoTipe != promo::beliXGratisY)
        return QStringLiteral("promo_tipe must be persen, nominal or beli_x_gratis_y");
    // Only a percentage promotion has an upper bound of 100; the other two types need just a value
    // of 0 or more.
    if (promoNilai < 0 || (promoTipe == promo::persen && promoNilai > 100))
        return QStringLiteral("promo_nilai is out of range for promo_tipe %1").arg(promoTipe);
    if (promoTipe == promo::beliXGratisY && (promoBuyQty < 1 || promoGetQty < 1))
        return QStringLiteral("beli_x_gratis_y needs promo_buy_qty and promo_get_qty of 1 or more");
    if (promoScope != promo::semua && promoScope != promo::produk && promoScope != promo::kategori)
        return QStringLiteral("promo_scope must be semua, produk or kategori");
    // A scope naming a product or category needs the matching id, but the id is not checked
    // against existing rows here.
    if (promoScope == promo::produk && !promoProdukId)
        return QStringLiteral("promo_scope produk needs promo_produk_id");
    if (promoScope == promo::kategori && !promoKategoriId)
        return QStringLiteral("promo_scope kategori needs promo_kategori_id");
    if (promoMinBelanja < 0 || promoKuota < 0 || promoTerpakai < 0)
        return QStringLiteral(
            "promo_min_belanja, promo_kuota and promo_terpakai cannot be negative");
    // Empty dates and hours skip their checks; only a filled-in value must have the right form.
    if (!promoMulai.isEmpty() && !validDate(promoMulai))
        return QStringLiteral("promo_mulai must be a date yyyy-MM-dd");
    if (!promoSelesai.isEmpty() && !validDate(promoSelesai))
        return QStringLiteral("promo_selesai must be a date yyyy-MM-dd");
    if (!promoJamMulai.isEmpty() && !validHour(promoJamMulai))
        return QStringLiteral("promo_jam_mulai must be an hour HH:mm");
    if (!promoJamSelesai.isEmpty() && !validHour(promoJamSelesai))
        return QStringLiteral("promo_jam_selesai must be an hour HH:mm");
    return std::nullopt;
}

QJsonObject CategoryRecord::toJson() const {
    return QJsonObject{{QStringLiteral("id_kategori"), idKategori},
                       {QStringLiteral("nama_kategori"), namaKategori}};
}

std::optional<CategoryRecord> CategoryRecord::fromJson(const QJsonObject& object,
                                                       QString* problem) {
    CategoryRecord c;
    // Steps run in order, and each runs only if the earlier ones succeeded, so the first problem
    // is the one reported.
    std::optional<QString> failure =
        FieldReader(QStringLiteral("id_kategori"))
            .integer(object.value(QStringLiteral("id_kategori")), c.idKategori);
    if (!failure)
        failure = FieldReader(QStringLiteral("nama_kategori"))
                      .text(object.value(QStringLiteral("nama_kategori")), c.namaKategori);
    // A missing name reads as empty text and is refused here, as is an id below 1.
    if (!failure && (c.idKategori < 1 || c.namaKategori.isEmpty()))
        failure = QStringLiteral("a category needs id_kategori of 1 or more and nama_kategori");
    // problem must point to a QString whenever the input can fail; it is written only on failure.
    if (failure) {
        *problem = *failure;
        return std::nullopt;
    }
    return c;
}

QJsonObject ProductRecord::toJson() const {
    return QJsonObject{
        {QStringLiteral("id_produk"), idProduk},
        {QStringLiteral("id_kategori"), idKategori},
        {QStringLiteral("kode_produk"), textOrNull(kodeProduk)},
        {QStringLiteral("barcode"), textOrNull(barcode)},
        {QStringLiteral("nama_produk"), namaProduk},
        {QStringLiteral("merk"), textOrNull(merk)},
        {QStringLiteral("harga_beli"), hargaBeli},
        {QStringLiteral("diskon"), diskon},
        {QStringLiteral("harga_jual"), hargaJual},
        {QStringLiteral("stok"), stok},
    };
}

std::optional<ProductRecord> ProductRecord::fromJson(const QJsonObject& object, QString* problem) {
    ProductRecord p;
    // Optional keys that are absent keep the record's starting value, but an explicit null still
    // fails as not a whole number. Required keys fail when absent.
    const auto integerKey = [&](const char* key, qint64& out,
                                bool required) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() && !required)
            return std::nullopt;
        return FieldReader(QLatin1String(key)).integer(value, out);
    };
    const auto textKey = [&](const char* key, QString& out) {
        return FieldReader(QLatin1String(key)).text(object.value(QLatin1String(key)), out);
    };
    std::optional<QString> failure;
    // The steps run in the listed order, and the loop stops at the first failure, so later fields
    // are not read.
    for (auto step : std::initializer_list<std::function<std::optional<QString>()>>{
             [&] { return integerKey("id_produk", p.idProduk, true); },
             [&] { return integerKey("id_kategori", p.idKategori, true); },
             [&] { return textKey("kode_produk", p.kodeProduk); },
             [&] { return textKey("barcode", p.barcode); },
             [&] { return textKey("nama_produk", p.namaProduk); },
             [&] { return textKey("merk", p.merk); },
             [&] { return integerKey("harga_beli", p.hargaBeli, false); },
             [&] { return integerKey("diskon", p.diskon, false); },
             [&] { return integerKey("harga_jual", p.hargaJual, true); },
             [&] { return integerKey("stok", p.stok, false); },
         }) {
        if ((failure = step()))
            break;
    }
    // Range checks run only after every field was read successfully.
    if (!failure && p.idProduk < 1)
        failure = QStringLiteral("\"id_produk\" must be 1 or more");
    if (!failure && p.namaProduk.isEmpty())
        failure = QStringLiteral("\"nama_produk\" is required");
    if (!failure && (p.hargaJual < 0 || p.hargaBeli < 0 || p.diskon < 0))
        failure = QStringLiteral("prices and discounts cannot be negative");
    // Each message names the product, e.g. id_produk 7 with a harga_jual of -1 gives: product 7:
    // prices and discounts cannot be negative.
    if (failure) {
        *problem = QStringLiteral("product %1: %2").arg(p.idProduk).arg(*failure);
        return std::nullopt;
    }
    return p;
}

} // namespace tarvo::cloud
