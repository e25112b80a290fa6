/*
 * Holds a fixed demo shop of five categories, thirty products, three members and three suppliers,
 * and delivers it three ways. ensure() inserts it into a store's cloud tables, toJson() returns it
 * as JSON, and toLocalSql() writes it as an SQL script for the program's local database.
 * products() derives every product id, product code and barcode from the row's position in
 * demoProducts, so reordering that array or inserting into it changes the ids of the products
 * after that point. Neither ensure() nor the script overwrites rows that already exist.
 */
#include "catalog/demo_catalog.h"

#include "catalog/store_catalog.h"
#include "storage/cloud_database.h"

#include <QJsonArray>
#include <QStringList>

namespace tarvo::cloud {

namespace {

// kategori refers to an id from categories(); the product's own id is not stored here but comes
// from the row's position.
struct DemoProduct {
    qint64 kategori;
    const char* nama;
    qint64 hargaBeli;
    qint64 hargaJual;
    qint64 diskon;
    qint64 stok;
};

// Prices in whole Rupiah. A few carry a per-unit discount, a few are nearly or fully sold out,
// so the till's warnings can be seen.
const DemoProduct demoProducts[] = {
    {1, "Air Mineral 600ml", 2500, 3500, 0, 120},
    {1, "Teh Manis Botol 350ml", 3200, 4500, 0, 80},
    {1, "Kopi Susu Kaleng 240ml", 5500, 7500, 500, 48},
    {1, "Jus Jeruk Kotak 250ml", 4200, 6000, 0, 36},
    {1, "Susu UHT Cokelat 200ml", 4500, 6500, 0, 60},
    {1, "Minuman Isotonik 500ml", 5000, 7000, 0, 3},
    {2, "Keripik Singkong Balado 80g", 7000, 10000, 0, 40},
    {2, "Kacang Atom 100g", 5500, 8000, 0, 30},
    {2, "Biskuit Kelapa 200g", 8000, 11500, 1000, 25},
    {2, "Wafer Cokelat 150g", 6500, 9000, 0, 45},
    {2, "Kerupuk Udang 250g", 14000, 19000, 0, 15},
    {2, "Roti Tawar Gandum", 12500, 16000, 0, 0},
    {3, "Beras Premium 5kg", 62000, 72000, 0, 20},
    {3, "Gula Pasir 1kg", 14500, 17000, 0, 50},
    {3, "Minyak Goreng 2L", 31000, 36000, 2000, 24},
    {3, "Tepung Terigu 1kg", 10500, 13000, 0, 30},
    {3, "Telur Ayam 1kg", 25000, 29000, 0, 18},
    {3, "Mi Instan Goreng", 2600, 3500, 0, 200},
    {4, "Sabun Mandi Batang 85g", 3000, 4500, 0, 70},
    {4, "Sampo Botol 170ml", 18000, 23500, 0, 22},
    {4, "Pasta Gigi 190g", 11000, 14500, 0, 35},
    {4, "Sikat Gigi Lembut", 6000, 9000, 0, 40},
    {4, "Sabun Cair Isi Ulang 450ml", 17000, 22000, 1500, 16},
    {4, "Deodoran Roll-On 50ml", 15000, 20000, 0, 2},
    {5, "Deterjen Bubuk 800g", 17500, 22000, 0, 28},
    {5, "Sabun Cuci Piring 780ml", 12000, 15500, 0, 33},
    {5, "Pewangi Pakaian 900ml", 13000, 17000, 0, 21},
    {5, "Tisu Wajah 250 Lembar", 10000, 13500, 0, 26},
    {5, "Obat Nyamuk Bakar", 5000, 7000, 0, 44},
    {5, "Pembersih Lantai 800ml", 11500, 15000, 0, 19},
};

// Regular customers and the shop's suppliers, so that a new till has someone to sell to and
// buy from. Time stamps in the program's stored form.
struct DemoContact {
    qint64 id;
    const char* kode; // members only
    const char* nama;
    const char* alamat;
    const char* telepon;
    const char* createdAt;
};

// Ids 1 to 3 are fixed, so ensure() and the local script skip any member whose id the store
// already uses, even when that member holds other data.
const DemoContact demoMembers[] = {
    {1, "MBR-20240102-0001", "Siti Rahayu", "Jl. Dago No. 21, Bandung", "081234560001",
     "2024-01-02T09:15:00.000000"},
    {2, "MBR-20240105-0002", "Budi Santoso", "Jl. Riau No. 8, Bandung", "081234560002",
     "2024-01-05T10:40:00.000000"},
    {3, "MBR-20240111-0003", "Dewi Lestari", "Jl. Cihampelas No. 55, Bandung", "081234560003",
     "2024-01-11T16:05:00.000000"},
};

// Suppliers have no code: kode is nullptr, and neither supplier insert reads it.
const DemoContact demoSuppliers[] = {
    {1, nullptr, "PT Sumber Minuman Nusantara", "Jl. Soekarno-Hatta No. 120, Bandung",
     "022-7301001", "2024-01-02T08:00:00.000000"},
    {2, nullptr, "CV Makmur Sembako", "Jl. Kiaracondong No. 77, Bandung", "022-7301002",
     "2024-01-02T08:05:00.000000"},
    {3, nullptr, "UD Bersih Jaya", "Jl. Cibaduyut No. 9, Bandung", "022-7301003",
     "2024-01-02T08:10:00.000000"},
};

// Makes an SQL string literal by doubling each single quote, e.g. it's becomes 'it''s'.
QString sqlText(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

// Weights the twelve digits 1,3,1,3,... from the left and picks the digit that lifts the sum to a
// multiple of ten. For stem 899123400001 the sum is 65, so the check digit is 5. The outer % 10
// turns a sum already ending in 0 into 0 rather than 10. The stem must have at least twelve
// characters, and only the first twelve are read.
int DemoCatalog::ean13CheckDigit(const QString& stem) {
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += stem.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

QList<CategoryRecord> DemoCatalog::categories() {
    return {{1, QStringLiteral("Minuman")},
            {2, QStringLiteral("Makanan Ringan")},
            {3, QStringLiteral("Sembako")},
            {4, QStringLiteral("Perlengkapan Mandi")},
            {5, QStringLiteral("Kebutuhan Rumah Tangga")}};
}

QList<ProductRecord> DemoCatalog::products() {
    QList<ProductRecord> list;
    // Ids run from 1 in array order, so the first product gets id 1, code P000001, stem
    // 899123400001 and barcode 8991234000015.
    qint64 id = 0;
    for (const DemoProduct& demo : demoProducts) {
        ++id;
        ProductRecord p;
        p.idProduk = id;
        p.idKategori = demo.kategori;
        p.kodeProduk = QStringLiteral("P%1").arg(id, 6, 10, QLatin1Char('0'));
        // The id, zero-padded to five digits after the seven-digit prefix, makes the twelve-digit
        // stem as long as ids stay below 100000.
        const QString stem = QStringLiteral("8991234%1").arg(id, 5, 10, QLatin1Char('0'));
        p.barcode = stem + QString::number(ean13CheckDigit(stem));
        p.namaProduk = QString::fromUtf8(demo.nama);
        p.hargaBeli = demo.hargaBeli;
        p.hargaJual = demo.hargaJual;
        p.diskon = demo.diskon;
        p.stok = demo.stok;
        list.append(p);
    }
    return list;
}

// These values are fixed here, and ensure() writes them only to a store that has no settings row.
StoreSettings DemoCatalog::settings() {
    StoreSettings s;
    s.alamat = QStringLiteral("Jl. Merdeka No. 10, Bandung");
    s.telepon = QStringLiteral("022-1234567");
    s.ppnAktif = true;
    s.ppnPersen = 11.0;
    s.promoAktif = true;
    s.promoKode = QStringLiteral("HEMAT10");
    s.promoTipe = promo::persen;
    s.promoNilai = 10.0;
    s.promoMinBelanja = 50000;
    s.promoScope = promo::semua;
    return s;
}

void DemoCatalog::ensure(StoreCatalog& catalog, qint64 storeId, const QDateTime& now) {
    // All demo rows for the store are written inside a single inTransaction() call.
    catalog.database().inTransaction([&] {
        // Settings are written only when absent, because saveSettings would update an existing
        // row.
        if (!catalog.hasSettings(storeId))
            catalog.saveSettings(storeId, settings(), now);
        for (const CategoryRecord& category : categories())
            catalog.addCategoryIfMissing(storeId, category, now);
        for (const ProductRecord& product : products())
            catalog.addProductIfMissing(storeId, product, now);
        // Each inserted member and supplier keeps its fixed created_at from the demo table, while
        // updated_at is the time passed in.
        const QString time = CloudDatabase::timestamp(now);
        for (const DemoContact& m : demoMembers)
            catalog.database().exec(
                QStringLiteral("INSERT INTO store_members (store_id, id_member, kode_member, nama,"
                               " alamat, telepon, created_at, updated_at)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"
                               " ON CONFLICT (store_id, id_member) DO NOTHING"),
                {storeId, m.id, QString::fromUtf8(m.kode), QString::fromUtf8(m.nama),
                 QString::fromUtf8(m.alamat), QString::fromUtf8(m.telepon),
                 QString::fromUtf8(m.createdAt), time});
        for (const DemoContact& s : demoSuppliers)
            catalog.database().exec(
                QStringLiteral("INSERT INTO store_suppliers (store_id, id_supplier, nama, alamat,"
                               " telepon, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"
                               " ON CONFLICT (store_id, id_supplier) DO NOTHING"),
                {storeId, s.id, QString::fromUtf8(s.nama), QString::fromUtf8(s.alamat),
                 QString::fromUtf8(s.telepon), QString::fromUtf8(s.createdAt), time});
    });
}

// Built from categories() and products() rather than from any store's tables, so it lists only the
// demo goods.
QJsonObject DemoCatalog::toJson() {
    QJsonArray kategori;
    for (const CategoryRecord& c : categories())
        kategori.append(c.toJson());
    QJsonArray produk;
    for (const ProductRecord& p : products())
        produk.append(p.toJson());
    return QJsonObject{{QStringLiteral("kategori"), kategori}, {QStringLiteral("produk"), produk}};
}

QString DemoCatalog::toLocalSql() {
    // Time stamps in the program's stored form: local time, ISO 8601 with microseconds.
    const QString now = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f000', 'now', 'localtime')");
    QStringList lines{QStringLiteral("BEGIN;")};
    // Each .arg() call fills the lowest remaining %n: the id fills %1, then the name literal and
    // the time expression fill %2 and %3.
    for (const CategoryRecord& c : categories())
        lines << QStringLiteral("INSERT OR IGNORE INTO kategori (id_kategori, nama_kategori, "
                                "created_at, is_synced) VALUES (%1, %2, %3, 1);")
                     .arg(c.idKategori)
                     .arg(sqlText(c.namaKategori), now);
    // Values follow the column list: the three text literals fill %3 to %5 in one call, merk is
    // always NULL, and diskon is written before harga_jual to match the column order.
    for (const ProductRecord& p : products())
        lines << QStringLiteral(
                     "INSERT OR IGNORE INTO produk (id_produk, id_kategori, kode_produk, "
                     "barcode, nama_produk, merk, harga_beli, diskon, harga_jual, stok, "
                     "created_at, is_synced) VALUES (%1, %2, %3, %4, %5, NULL, %6, %7, "
                     "%8, %9, %10, 1);")
                     .arg(p.idProduk)
                     .arg(p.idKategori)
                     .arg(sqlText(p.kodeProduk), sqlText(p.barcode), sqlText(p.namaProduk))
                     .arg(p.hargaBeli)
                     .arg(p.diskon)
                     .arg(p.hargaJual)
                     .arg(p.stok)
                     .arg(now);
    // The shop's regular customers and suppliers as well, so the till and the purchase form
    // have someone to pick before the first sync.
    const auto textOrNull = [](const char* text) {
        // A null pointer becomes the bare NULL keyword rather than a quoted string.
        return text ? sqlText(QString::fromUtf8(text)) : QStringLiteral("NULL");
    };
    // Members and suppliers keep their fixed created_at texts instead of the current time used for
    // goods.
    for (const DemoContact& m : demoMembers)
        lines << QStringLiteral("INSERT OR IGNORE INTO member (id_member, kode_member, nama, "
                                "alamat, telepon, created_at, is_synced) VALUES (%1, %2, %3, %4, "
                                "%5, %6, 1);")
                     .arg(m.id)
                     .arg(textOrNull(m.kode), textOrNull(m.nama), textOrNull(m.alamat),
                          textOrNull(m.telepon), textOrNull(m.createdAt));
    for (const DemoContact& s : demoSuppliers)
        lines << QStringLiteral("INSERT OR IGNORE INTO supplier (id_supplier, nama, alamat, "
                                "telepon, created_at, is_synced) VALUES (%1, %2, %3, %4, %5, 1);")
                     .arg(s.id)
                     .arg(textOrNull(s.nama), textOrNull(s.alamat), textOrNull(s.telepon),
                          textOrNull(s.createdAt));
    lines << QStringLiteral("COMMIT;");
    // Statements are joined one per line, with a final newline after COMMIT.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tarvo::cloud
