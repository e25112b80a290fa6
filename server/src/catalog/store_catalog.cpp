/*
 * Reads and writes a store's settings, categories and products through CloudDatabase with bound
 * values, each row keyed by store_id plus its own id. Writes choose between OnConflict::Update,
 * which replaces the row with the same key, and OnConflict::Ignore, which keeps that row and
 * reports through numRowsAffected() whether a row was added. Empty texts and absent ids are bound
 * as SQL NULL, and reads turn NULL back into empty text or nullopt. Every product read selects
 * productColumns and decodes the row by position with productFromRow().
 */
#include "catalog/store_catalog.h"

#include "storage/cloud_database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

namespace tarvo::cloud {

namespace {

// The column order here is the index order productFromRow() reads, from 0 for id_produk to 9 for
// stok, so changing one means changing the other.
const QString productColumns =
    QStringLiteral("id_produk, id_kategori, kode_produk, barcode, nama_produk, merk, harga_beli, "
                   "diskon, harga_jual, stok");

const QStringList productKey{QStringLiteral("store_id"), QStringLiteral("id_produk")};
const QStringList categoryKey{QStringLiteral("store_id"), QStringLiteral("id_kategori")};
// The four columns that saveCategory() and addCategoryIfMissing() bind, in the order of their
// values.
const QStringList categoryColumns =
    categoryKey + QStringList{QStringLiteral("nama_kategori"), QStringLiteral("updated_at")};

// The columns productValues() fills, in its order.
QStringList productInsertColumns() {
    // store_id, the ten names split from productColumns, then updated_at: twelve names for
    // productValues()' twelve values.
    return QStringList{QStringLiteral("store_id")} + productColumns.split(QStringLiteral(", ")) +
           QStringList{QStringLiteral("updated_at")};
}

// Twenty-three columns in the order saveSettings() binds its values; a column added here needs a
// value at the same position there.
const QStringList settingsColumns{
    QStringLiteral("store_id"),          QStringLiteral("alamat"),
    QStringLiteral("telepon"),           QStringLiteral("ppn_aktif"),
    QStringLiteral("ppn_persen"),        QStringLiteral("promo_aktif"),
    QStringLiteral("promo_kode"),        QStringLiteral("promo_tipe"),
    QStringLiteral("promo_nilai"),       QStringLiteral("promo_min_belanja"),
    QStringLiteral("promo_scope"),       QStringLiteral("promo_kuota"),
    QStringLiteral("promo_terpakai"),    QStringLiteral("promo_produk_id"),
    QStringLiteral("promo_kategori_id"), QStringLiteral("promo_buy_qty"),
    QStringLiteral("promo_get_qty"),     QStringLiteral("promo_mulai"),
    QStringLiteral("promo_selesai"),     QStringLiteral("promo_jam_mulai"),
    QStringLiteral("promo_jam_selesai"), QStringLiteral("zona_waktu"),
    QStringLiteral("updated_at")};

QVariant optionalId(const std::optional<qint64>& id) {
    // A null QVariant of LongLong type binds as SQL NULL, so an unset id is stored as NULL rather
    // than 0.
    return id ? QVariant(*id) : QVariant(QMetaType(QMetaType::LongLong));
}

QVariant textOrNull(const QString& text) {
    // Empty text is bound as a typed null, so the column holds NULL instead of an empty string.
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

std::optional<qint64> optionalInteger(const QVariant& value) {
    // The reverse of optionalId(): NULL becomes nullopt, and any other value becomes its integer.
    return value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong());
}

ProductRecord productFromRow(const QSqlQuery& q) {
    ProductRecord p;
    p.idProduk = q.value(0).toLongLong();
    p.idKategori = q.value(1).toLongLong();
    p.kodeProduk = q.value(2).toString();
    p.barcode = q.value(3).toString();
    p.namaProduk = q.value(4).toString();
    p.merk = q.value(5).toString();
    p.hargaBeli = q.value(6).toLongLong();
    p.diskon = q.value(7).toLongLong();
    p.hargaJual = q.value(8).toLongLong();
    p.stok = q.value(9).toLongLong();
    return p;
}

// namaProduk is bound as it is, so an empty name is stored as empty text, while the other three
// texts become NULL when empty.
QVariantList productValues(qint64 storeId, const ProductRecord& p, const QDateTime& now) {
    return {storeId,
            p.idProduk,
            p.idKategori,
            textOrNull(p.kodeProduk),
            textOrNull(p.barcode),
            p.namaProduk,
            textOrNull(p.merk),
            p.hargaBeli,
            p.diskon,
            p.hargaJual,
            p.stok,
            CloudDatabase::timestamp(now)};
}

} // namespace

StoreCatalog::StoreCatalog(CloudDatabase& database) : m_db(database) {}

bool StoreCatalog::hasSettings(qint64 storeId) const {
    QSqlQuery query =
        m_db.exec(QStringLiteral("SELECT 1 FROM store_settings WHERE store_id = ?"), {storeId});
    // A row exists exactly when next() finds one; the selected 1 is never read.
    return query.next();
}

StoreSettings StoreCatalog::settings(qint64 storeId) const {
    StoreSettings s;
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT alamat, telepon, ppn_aktif, ppn_persen, promo_aktif, promo_kode,"
                       " promo_tipe, promo_nilai, promo_min_belanja, promo_scope, promo_kuota,"
                       " promo_terpakai, promo_produk_id, promo_kategori_id, promo_buy_qty,"
                       " promo_get_qty, promo_mulai, promo_selesai, promo_jam_mulai,"
                       " promo_jam_selesai, zona_waktu FROM store_settings WHERE store_id = ?"),
        {storeId});
    if (!q.next())
        return s;
    s.alamat = q.value(0).toString();
    s.telepon = q.value(1).toString();
    // Flags are stored as integers, so any non-zero value reads as true.
    s.ppnAktif = q.value(2).toLongLong() != 0;
    s.ppnPersen = q.value(3).toDouble();
    s.promoAktif = q.value(4).toLongLong() != 0;
    s.promoKode = q.value(5).toString();
    s.promoTipe = q.value(6).toString();
    s.promoNilai = q.value(7).toDouble();
    s.promoMinBelanja = q.value(8).toLongLong();
    // A NULL scope reads as promo::semua, while other NULL texts read as empty strings through
    // toString().
    s.promoScope = q.value(9).isNull() ? promo::semua : q.value(9).toString();
    s.promoKuota = q.value(10).toLongLong();
    s.promoTerpakai = q.value(11).toLongLong();
    // Ids stored as NULL come back as nullopt rather than 0.
    s.promoProdukId = optionalInteger(q.value(12));
    s.promoKategoriId = optionalInteger(q.value(13));
    s.promoBuyQty = q.value(14).toLongLong();
    s.promoGetQty = q.value(15).toLongLong();
    s.promoMulai = q.value(16).toString();
    s.promoSelesai = q.value(17).toString();
    s.promoJamMulai = q.value(18).toString();
    s.promoJamSelesai = q.value(19).toString();
    s.zonaWaktu = q.value(20).toString();
    return s;
}

void StoreCatalog::saveSettings(qint64 storeId, const StoreSettings& s, const QDateTime& now) {
    // The conflict key is store_id alone, so a store has at most one settings row and saving again
    // updates it. Flags are bound as 1 or 0. zona_waktu is bound without textOrNull(), so an empty
    // zone is stored as empty text.
    m_db.exec(CloudDatabase::insertStatement(QStringLiteral("store_settings"), settingsColumns,
                                             {QStringLiteral("store_id")},
                                             CloudDatabase::OnConflict::Update),
              {storeId,
               textOrNull(s.alamat),
               textOrNull(s.telepon),
               s.ppnAktif ? 1 : 0,
               s.ppnPersen,
               s.promoAktif ? 1 : 0,
               textOrNull(s.promoKode),
               textOrNull(s.promoTipe),
               s.promoNilai,
               s.promoMinBelanja,
               textOrNull(s.promoScope),
               s.promoKuota,
               s.promoTerpakai,
               optionalId(s.promoProdukId),
               optionalId(s.promoKategoriId),
               s.promoBuyQty,
               s.promoGetQty,
               textOrNull(s.promoMulai),
               textOrNull(s.promoSelesai),
               textOrNull(s.promoJamMulai),
               textOrNull(s.promoJamSelesai),
               s.zonaWaktu,
               CloudDatabase::timestamp(now)});
}

void StoreCatalog::saveCategory(qint64 storeId, const CategoryRecord& c, const QDateTime& now) {
    m_db.exec(CloudDatabase::insertStatement(QStringLiteral("store_categories"), categoryColumns,
                                             categoryKey, CloudDatabase::OnConflict::Update),
              {storeId, c.idKategori, c.namaKategori, CloudDatabase::timestamp(now)});
}

bool StoreCatalog::addCategoryIfMissing(qint64 storeId, const CategoryRecord& c,
                                        const QDateTime& now) {
    QSqlQuery q = m_db.exec(CloudDatabase::insertStatement(QStringLiteral("store_categories"),
                                                           categoryColumns, categoryKey,
                                                           CloudDatabase::OnConflict::Ignore),
                            {storeId, c.idKategori, c.namaKategori, CloudDatabase::timestamp(now)});
    // An insert skipped by the conflict affects no row, so the count tells a new category from one
    // whose id was taken.
    return q.numRowsAffected() > 0;
}

void StoreCatalog::saveProduct(qint64 storeId, const ProductRecord& p, const QDateTime& now) {
    m_db.exec(CloudDatabase::insertStatement(QStringLiteral("store_products"),
                                             productInsertColumns(), productKey,
                                             CloudDatabase::OnConflict::Update),
              productValues(storeId, p, now));
}

bool StoreCatalog::addProductIfMissing(qint64 storeId, const ProductRecord& p,
                                       const QDateTime& now) {
    QSqlQuery q = m_db.exec(CloudDatabase::insertStatement(QStringLiteral("store_products"),
                                                           productInsertColumns(), productKey,
                                                           CloudDatabase::OnConflict::Ignore),
                            productValues(storeId, p, now));
    // As with categories, zero affected rows means the id was already taken and the stored product
    // is unchanged.
    return q.numRowsAffected() > 0;
}

std::optional<ProductRecord> StoreCatalog::findProduct(qint64 storeId, qint64 idProduk) const {
    // Bound store_id and id_produk match the conflict key used when writing products.
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT %1 FROM store_products WHERE store_id = ? AND id_produk = ?")
            .arg(productColumns),
        {storeId, idProduk});
    if (!q.next())
        return std::nullopt;
    return productFromRow(q);
}

QHash<qint64, ProductRecord> StoreCatalog::findProducts(qint64 storeId,
                                                        const QList<qint64>& ids) const {
    // One statement for the whole cart, however many lines it has.
    QList<qint64> distinct = ids;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    QHash<qint64, ProductRecord> found;
    // An empty list returns an empty map without running any statement.
    if (distinct.isEmpty())
        return found;

    // store_id is bound first for the first ?, then the ids in the order of their placeholders.
    QVariantList values{storeId};
    QStringList placeholders;
    for (const qint64 id : distinct) {
        values.append(id);
        placeholders.append(QStringLiteral("?"));
    }
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT %1 FROM store_products WHERE store_id = ? AND id_produk IN (%2)")
            .arg(productColumns, placeholders.join(u',')),
        values);
    // Ids with no product in the store are absent from the map.
    while (q.next()) {
        ProductRecord product = productFromRow(q);
        found.insert(product.idProduk, std::move(product));
    }
    return found;
}

QList<ProductRecord> StoreCatalog::products(qint64 storeId) const {
    QList<ProductRecord> list;
    // Ordered by id, so the list comes out in a stable order.
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT %1 FROM store_products WHERE store_id = ? ORDER BY id_produk")
            .arg(productColumns),
        {storeId});
    while (q.next())
        list.append(productFromRow(q));
    return list;
}

QList<CategoryRecord> StoreCatalog::categories(qint64 storeId) const {
    QList<CategoryRecord> list;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT id_kategori, nama_kategori FROM store_categories"
                                           " WHERE store_id = ? ORDER BY id_kategori"),
                            {storeId});
    // Columns are read by position: 0 is the id and 1 the name.
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString()});
    return list;
}

} // namespace tarvo::cloud
