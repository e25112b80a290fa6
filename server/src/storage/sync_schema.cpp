/*
 * Describes, field by field, the rows a till synchronises for each table, and converts between the
 * till's JSON objects and the value lists the service stores. Small builders (integer, money, id,
 * text, real, createdAt, updatedAt) fill in the SyncField defaults for each kind of value.
 * SyncTable::read first refuses unknown keys, then walks the fields in order, applying fallbacks
 * and per-value checks through readValue. SyncTable::toJson reverses that for pulls and leaves out
 * unpulled fields. Errors come back as Indonesian messages in the variant rather than as
 * exceptions, and each table is a function-local static built on its first call.
 */
#include "storage/sync_schema.h"

#include <QDate>
#include <QJsonValue>
#include <QMetaType>

namespace tarvo::cloud {

namespace {

using Type = SyncField::Type;

// Upper bound on the text length of time stamps, checked by readValue like any other text limit.
constexpr qsizetype timestampLength = 40;
constexpr qsizetype longTextLength = 2000;

// A default-constructed and therefore invalid QVariant. read treats an invalid fallback as "none"
// and stores a typed null instead, so noValue is never itself stored.
const QVariant noValue;

// Wire key and column are the same here; maxLength is left at 0 because readValue never checks
// length for integers.
SyncField integer(const QString& key, bool required, qint64 minimum,
                  const QVariant& fallback = noValue) {
    return {key, key, Type::Integer, required, fallback, minimum, 0};
}

SyncField money(const QString& key, bool required = true) {
    // Money is never negative. A required amount gets no fallback, so leaving it out is an error;
    // an optional one stores 0 when absent or null, e.g. a missing "diskon" becomes 0 rather than
    // NULL.
    return integer(key, required, 0, required ? noValue : QVariant(qint64{0}));
}

SyncField id(const QString& key, bool required = true) {
    // Ids start at 1, so a sent id of 0 or below is refused with the "tidak boleh kurang dari 1"
    // message.
    return integer(key, required, 1);
}

SyncField text(const QString& key, bool required = false, qsizetype maxLength = 255) {
    // No fallback, so an absent optional text is stored as a null QString from nullOf.
    return {key, key, Type::Text, required, noValue, 0, maxLength};
}

SyncField real(const QString& key) {
    // The only builder with a non-null fallback for optional values: an absent real stores 0.0. No
    // range is checked for reals.
    return {key, key, Type::Real, false, 0.0, 0, 0};
}

SyncField createdAt(bool required) {
    return {QStringLiteral("created_at"),
            QStringLiteral("created_at"),
            Type::Timestamp,
            required,
            noValue,
            0,
            timestampLength};
}

// The till's own time stamp of its last change; the service keeps its own "updated_at".
SyncField updatedAt(const QString& column = QStringLiteral("local_updated_at")) {
    // The wire key stays "updated_at" while the column defaults to "local_updated_at", keeping the
    // till's time apart from the service's own.
    return {
        QStringLiteral("updated_at"), column, Type::Timestamp, false, noValue, 0, timestampLength};
}

// Returns a null of the field's own type rather than an untyped null, so the value still carries
// the column's type when it is later used for storage.
QVariant nullOf(Type type) {
    switch (type) {
    case Type::Integer:
        return QVariant(QMetaType(QMetaType::LongLong));
    case Type::Real:
        return QVariant(QMetaType(QMetaType::Double));
    case Type::Text:
    case Type::Timestamp:
        break;
    }
    return QVariant(QMetaType(QMetaType::QString));
}

// A time stamp the program wrote: local ISO 8601 text that starts with its date.
bool startsWithDate(const QString& text) {
    // The size test runs first, so first(10) is never called on a shorter string; "12:00" fails on
    // size alone.
    return text.size() >= 10 && QDate::fromString(text.first(10), Qt::ISODate).isValid();
}

std::variant<QVariant, QString> readValue(const SyncField& field, const QJsonValue& value) {
    // Quoted key used as the prefix of every error message below.
    const QString key = QLatin1Char('"') + field.key + QLatin1Char('"');
    switch (field.type) {
    case Type::Integer: {
        // Sentinel for "not a whole number". toInteger returns it when the double has a fraction
        // or lies outside qint64, so 2.5 is refused as well as non-numbers.
        const qint64 none = std::numeric_limits<qint64>::min();
        // A numeric string such as "5" is not a double in JSON and is refused too.
        const qint64 whole = value.isDouble() ? value.toInteger(none) : none;
        if (whole == none)
            return key + QStringLiteral(" harus bilangan bulat");
        // Example: "jumlah" 0 against minimum 1 yields "\"jumlah\" tidak boleh kurang dari 1".
        if (whole < field.minimum)
            return key + QStringLiteral(" tidak boleh kurang dari %1").arg(field.minimum);
        return QVariant(whole);
    }
    case Type::Real:
        if (!value.isDouble())
            return key + QStringLiteral(" harus angka");
        return QVariant(value.toDouble());
    case Type::Text:
    case Type::Timestamp:
        break;
    }
    // Text and Timestamp share these checks, in order: string type, length, allowed choices, then
    // the date prefix for time stamps only.
    if (!value.isString())
        return key + QStringLiteral(" harus teks");
    const QString text = value.toString();
    // Length counts QString units, so a character outside the Basic Multilingual Plane counts as
    // two.
    if (text.size() > field.maxLength)
        return key +
               QStringLiteral(" terlalu panjang (paling banyak %1 karakter)").arg(field.maxLength);
    // An empty choices list means any text is accepted; only status_bayar sets choices in this
    // file.
    if (!field.choices.isEmpty() && !field.choices.contains(text))
        return key + QStringLiteral(" harus salah satu dari: ") +
               field.choices.join(QStringLiteral(", "));
    if (field.type == Type::Timestamp && !startsWithDate(text))
        return key + QStringLiteral(" harus waktu yang diawali tanggal yyyy-MM-dd");
    return QVariant(text);
}

} // namespace

QStringList SyncTable::columns() const {
    QStringList list;
    for (const SyncField& field : fields)
        list.append(field.column);
    return list;
}

int SyncTable::indexOf(const QString& key) const {
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).key == key)
            return i;
    }
    return -1;
}

std::variant<QVariantList, QString> SyncTable::read(const QJsonObject& object,
                                                    const QStringList& allowed) const {
    // All keys are checked before any field is read, so one unknown key refuses the whole row even
    // when every field is valid. The message shows at most 64 characters of the key.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (indexOf(it.key()) < 0 && !allowed.contains(it.key()) &&
            it.key() != QLatin1String("is_synced"))
            return QStringLiteral("kolom \"%1\" tidak dikenal").arg(it.key().left(64));
    }
    QVariantList values;
    values.reserve(fields.size());
    for (const SyncField& field : fields) {
        const QJsonValue value = object.value(field.key);
        // An absent key and an explicit JSON null are treated alike.
        if (value.isUndefined() || value.isNull()) {
            if (field.required)
                return QStringLiteral("\"%1\" wajib diisi").arg(field.key);
            // A valid fallback wins; otherwise a typed null is stored.
            values.append(field.fallback.isValid() ? field.fallback : nullOf(field.type));
            continue;
        }
        auto read = readValue(field, value);
        // The first failing field ends the read, and only its message is returned.
        if (const QString* problem = std::get_if<QString>(&read))
            return *problem;
        values.append(std::get<QVariant>(std::move(read)));
    }
    // On success the list holds exactly one value per field, in the same order as columns().
    return values;
}

QJsonObject SyncTable::toJson(const QVariantList& values) const {
    QJsonObject object;
    // Stops at the shorter of the two lists, so a short value list leaves the trailing keys out
    // instead of reading past its end.
    for (int i = 0; i < fields.size() && i < values.size(); ++i) {
        // Unpulled fields are left out entirely rather than sent as null.
        if (!fields.at(i).pulled)
            continue;
        const QVariant& value = values.at(i);
        // Null is checked before the type, so any null field becomes JSON null whatever its type.
        if (value.isNull()) {
            object.insert(fields.at(i).key, QJsonValue::Null);
            continue;
        }
        switch (fields.at(i).type) {
        case Type::Integer:
            object.insert(fields.at(i).key, value.toLongLong());
            break;
        case Type::Real:
            object.insert(fields.at(i).key, value.toDouble());
            break;
        case Type::Text:
        case Type::Timestamp:
            object.insert(fields.at(i).key, value.toString());
            break;
        }
    }
    return object;
}

namespace sync_schema {

// Each table is built once on the first call; the returned reference stays valid for the rest of
// the program.
const SyncTable& kategori() {
    static const SyncTable table{QStringLiteral("kategori"),
                                 QStringLiteral("store_categories"),
                                 {id(QStringLiteral("id_kategori")),
                                  text(QStringLiteral("nama_kategori"), true), createdAt(false),
                                  updatedAt()}};
    return table;
}

const SyncTable& produk() {
    static const SyncTable table{
        QStringLiteral("produk"),
        QStringLiteral("store_products"),
        {id(QStringLiteral("id_produk")), id(QStringLiteral("id_kategori")),
         text(QStringLiteral("kode_produk")), text(QStringLiteral("barcode")),
         text(QStringLiteral("nama_produk"), true), text(QStringLiteral("merk")),
         money(QStringLiteral("harga_beli")), money(QStringLiteral("diskon"), false),
         money(QStringLiteral("harga_jual")),
         // Stock may run below zero at a till that sells what it has not booked in.
         integer(QStringLiteral("stok"), true, std::numeric_limits<qint64>::min()),
         createdAt(false), updatedAt()}};
    return table;
}

const SyncTable& member() {
    static const SyncTable table{
        QStringLiteral("member"),
        QStringLiteral("store_members"),
        {id(QStringLiteral("id_member")), text(QStringLiteral("kode_member")),
         text(QStringLiteral("nama"), true), text(QStringLiteral("alamat"), false, longTextLength),
         text(QStringLiteral("telepon")), createdAt(false), updatedAt()}};
    return table;
}

const SyncTable& supplier() {
    static const SyncTable table{QStringLiteral("supplier"),
                                 QStringLiteral("store_suppliers"),
                                 {id(QStringLiteral("id_supplier")),
                                  text(QStringLiteral("nama"), true),
                                  text(QStringLiteral("alamat"), false, longTextLength),
                                  text(QStringLiteral("telepon")), createdAt(false), updatedAt()}};
    return table;
}

const SyncTable& penjualan() {
    static const SyncTable table{
        QStringLiteral("penjualan"),
        QStringLiteral("store_sales"),
        {id(QStringLiteral("id_member"), false), money(QStringLiteral("total_item")),
         money(QStringLiteral("total_harga")), money(QStringLiteral("diskon"), false),
         money(QStringLiteral("bayar")), money(QStringLiteral("diterima")), createdAt(true),
         text(QStringLiteral("promo_kode")), text(QStringLiteral("promo_tipe")),
         real(QStringLiteral("promo_nilai")), money(QStringLiteral("promo_nominal"), false),
         money(QStringLiteral("ppn_nominal"), false), updatedAt()}};
    return table;
}

const SyncTable& penjualanDetail() {
    // All detail tables share the wire name "detail"; only the service table tells them apart.
    static const SyncTable table{
        QStringLiteral("detail"),
        QStringLiteral("store_sale_lines"),
        {id(QStringLiteral("id_produk")), money(QStringLiteral("harga_jual")),
         integer(QStringLiteral("jumlah"), true, 1), money(QStringLiteral("diskon"), false),
         money(QStringLiteral("subtotal"))}};
    return table;
}

const SyncTable& pembelian() {
    // status_bayar is the one field spelled out in full, since it needs pulled set to false and a
    // list of choices that no builder provides.
    static const SyncTable table{
        QStringLiteral("pembelian"),
        QStringLiteral("store_purchases"),
        {id(QStringLiteral("id_supplier")),
         money(QStringLiteral("total_item"), false),
         money(QStringLiteral("total_harga"), false),
         money(QStringLiteral("diskon"), false),
         money(QStringLiteral("bayar"), false),
         createdAt(true),
         updatedAt(),
         // "lunas" (paid) or "hutang" (owed); a till that does not send it paid. Kept for the
         // assistant's answers on supplier debts; pulls leave it out, since each till keeps
         // its own payment status. A till pushes the purchase again when it pays the debt.
         {QStringLiteral("status_bayar"),
          QStringLiteral("status_bayar"),
          Type::Text,
          false,
          QVariant(QStringLiteral("lunas")),
          0,
          255,
          false,
          {QStringLiteral("lunas"), QStringLiteral("hutang")}}}};
    return table;
}

const SyncTable& pembelianDetail() {
    static const SyncTable table{
        QStringLiteral("detail"),
        QStringLiteral("store_purchase_lines"),
        {id(QStringLiteral("id_produk")), money(QStringLiteral("harga_beli")),
         integer(QStringLiteral("jumlah"), true, 1), money(QStringLiteral("subtotal"))}};
    return table;
}

const SyncTable& pengeluaran() {
    // Expenses have neither an id field nor a detail table; a description and an amount are
    // required.
    static const SyncTable table{QStringLiteral("pengeluaran"),
                                 QStringLiteral("store_expenses"),
                                 {text(QStringLiteral("deskripsi"), true, longTextLength),
                                  money(QStringLiteral("nominal")), createdAt(true), updatedAt()}};
    return table;
}

const SyncTable& penjualanReturn() {
    // Returns carry no updatedAt field, so neither updated_at nor local_updated_at is read or
    // stored for them.
    static const SyncTable table{QStringLiteral("penjualan_return"),
                                 QStringLiteral("store_returns"),
                                 {id(QStringLiteral("id_penjualan")),
                                  text(QStringLiteral("alasan"), false, longTextLength),
                                  money(QStringLiteral("total_item")),
                                  money(QStringLiteral("total_refund")), createdAt(true)}};
    return table;
}

const SyncTable& penjualanReturnDetail() {
    static const SyncTable table{
        QStringLiteral("detail"),
        QStringLiteral("store_return_lines"),
        {id(QStringLiteral("id_produk")), integer(QStringLiteral("jumlah"), true, 1),
         money(QStringLiteral("harga_jual")), money(QStringLiteral("subtotal"))}};
    return table;
}

} // namespace sync_schema

} // namespace tarvo::cloud
