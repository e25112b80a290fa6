#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tarvo::cloud {

// The promotion types and scopes a store can set.
namespace promo {
inline const QString persen = QStringLiteral("persen");
inline const QString nominal = QStringLiteral("nominal");
inline const QString beliXGratisY = QStringLiteral("beli_x_gratis_y");
inline const QString semua = QStringLiteral("semua");
inline const QString produk = QStringLiteral("produk");
inline const QString kategori = QStringLiteral("kategori");
} // namespace promo

// A store's settings on the service: tax, its one promotion and the time zone its promotion
// dates and hours are read in. JSON keys are the column names of the program's `setting` table
// (plus "alamat", "telepon" and "zona_waktu").
struct StoreSettings {
    QString alamat;
    QString telepon;
    bool ppnAktif = false;
    double ppnPersen = 0.0;
    bool promoAktif = false;
    QString promoKode;
    QString promoTipe;
    double promoNilai = 0.0;
    qint64 promoMinBelanja = 0;
    QString promoScope = promo::semua;
    qint64 promoKuota = 0; // 0: no limit
    qint64 promoTerpakai = 0;
    std::optional<qint64> promoProdukId;
    std::optional<qint64> promoKategoriId;
    qint64 promoBuyQty = 0;
    qint64 promoGetQty = 0;
    QString promoMulai;      // yyyy-MM-dd, first day (empty: no limit)
    QString promoSelesai;    // yyyy-MM-dd, last day
    QString promoJamMulai;   // HH:mm, from
    QString promoJamSelesai; // HH:mm, until (before)
    QString zonaWaktu = QStringLiteral("Asia/Jakarta");

    QJsonObject toJson() const;
    // Takes every known key present in `object`; an unknown key or a value of the wrong type is
    // refused with a message (and nothing is changed).
    std::optional<QString> apply(const QJsonObject& object);
    // Why the settings cannot work, or nothing when they can.
    std::optional<QString> problem() const;

    // "all", "product" and "category" are accepted for the scopes; stored in the forms above.
    static QString normalisedScope(const QString& scope);
};

struct CategoryRecord {
    qint64 idKategori = 0;
    QString namaKategori;

    QJsonObject toJson() const;
    static std::optional<CategoryRecord> fromJson(const QJsonObject& object, QString* problem);
};

// A product of a store, with the program's own id and column names.
struct ProductRecord {
    qint64 idProduk = 0;
    qint64 idKategori = 0;
    QString kodeProduk;
    QString barcode;
    QString namaProduk;
    QString merk;
    qint64 hargaBeli = 0;
    qint64 diskon = 0;
    qint64 hargaJual = 0;
    qint64 stok = 0;

    QJsonObject toJson() const;
    static std::optional<ProductRecord> fromJson(const QJsonObject& object, QString* problem);
};

} // namespace tarvo::cloud
