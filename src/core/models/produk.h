#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class FieldSource;
class MapReader;

// A product row. Prices and stock are whole Rupiah and whole units.
struct Produk {
    std::optional<qint64> id_produk;
    qint64 id_kategori = 0;
    std::optional<QString> kode_produk;
    std::optional<QString> barcode;
    QString nama_produk;
    std::optional<QString> merk;
    qint64 harga_beli = 0;
    qint64 diskon = 0;
    qint64 harga_jual = 0;
    qint64 stok = 0;
    qint64 is_synced = 0;

    static Produk fromMap(const QVariantMap& map);
    // The same strict rules, reading the columns of a query row directly.
    static Produk fromFields(const FieldSource& fields);
    // The same into a record already in its place (a slot of the catalogue's list), so that a
    // whole catalogue is not made record by record and then moved. Every field is written.
    static void readFields(Produk& into, const FieldSource& fields);
    QVariantMap toMap() const;
    // The keys of toMap() in their column order.
    static const QStringList& keys();

private:
    static void read(Produk& p, const MapReader& r);
};
