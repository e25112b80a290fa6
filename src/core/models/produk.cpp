/*
 * Reads and writes a product record. fromMap, fromFields and readFields all wrap their source in a
 * MapReader named "Produk" and hand it to read, so a map and a query row follow the same rules.
 * toMap and keys list the same eleven keys in the same order, so a column added to one must be
 * added to the other.
 */
#include "core/models/produk.h"

#include "core/models/map_reader.h"

Produk Produk::fromMap(const QVariantMap& map) {
    Produk p;
    read(p, MapReader(map, "Produk"));
    return p;
}

Produk Produk::fromFields(const FieldSource& fields) {
    Produk p;
    read(p, MapReader(fields, "Produk"));
    return p;
}

void Produk::readFields(Produk& into, const FieldSource& fields) {
    read(into, MapReader(fields, "Produk"));
}

// Assigns every member, so a reused slot from readFields keeps nothing of its earlier record.
// id_kategori, nama_produk, harga_beli, harga_jual and stok are required, diskon and is_synced
// fall back to 0, and the rest stay optional.
void Produk::read(Produk& p, const MapReader& r) {
    p.id_produk = r.optionalInt("id_produk");
    p.id_kategori = r.requiredInt("id_kategori");
    p.kode_produk = r.optionalText("kode_produk");
    p.barcode = r.optionalText("barcode");
    p.nama_produk = r.requiredText("nama_produk");
    p.merk = r.optionalText("merk");
    p.harga_beli = r.requiredInt("harga_beli");
    p.diskon = r.intOr("diskon", 0);
    p.harga_jual = r.requiredInt("harga_jual");
    p.stok = r.requiredInt("stok");
    p.is_synced = r.intOr("is_synced", 0);
}

// Optional members go through toVariant; the others are stored as they are.
QVariantMap Produk::toMap() const {
    return {
        {QStringLiteral("id_produk"), toVariant(id_produk)},
        {QStringLiteral("id_kategori"), id_kategori},
        {QStringLiteral("kode_produk"), toVariant(kode_produk)},
        {QStringLiteral("barcode"), toVariant(barcode)},
        {QStringLiteral("nama_produk"), nama_produk},
        {QStringLiteral("merk"), toVariant(merk)},
        {QStringLiteral("harga_beli"), harga_beli},
        {QStringLiteral("diskon"), diskon},
        {QStringLiteral("harga_jual"), harga_jual},
        {QStringLiteral("stok"), stok},
        {QStringLiteral("is_synced"), is_synced},
    };
}

// Built once on the first call; C++ makes that first initialisation of a function-local static
// thread-safe.
const QStringList& Produk::keys() {
    static const QStringList k{
        QStringLiteral("id_produk"),  QStringLiteral("id_kategori"), QStringLiteral("kode_produk"),
        QStringLiteral("barcode"),    QStringLiteral("nama_produk"), QStringLiteral("merk"),
        QStringLiteral("harga_beli"), QStringLiteral("diskon"),      QStringLiteral("harga_jual"),
        QStringLiteral("stok"),       QStringLiteral("is_synced")};
    return k;
}
