#pragma once

#include "core/models/setting.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <algorithm>
#include <optional>

// What the success dialog and the receipt of a completed sale need, kept by the till when the
// sale has been stored. `items` are the receipt's line maps: "nama", "qty", "harga", "diskon"
// (per unit) and "subtotal". The amounts are those of the stored sale row, so the receipt
// printed now and a reprint from the history are the same.
struct NotaTransaksi {
    qint64 idPenjualan = 0;
    QList<QVariantMap> items;
    qint64 subtotal = 0; // total_harga
    qint64 diskon = 0;   // as stored: 0 for a percentage discount priced at the till
    qint64 promo = 0;    // promo_nominal
    qint64 ppn = 0;      // ppn_nominal
    qint64 total = 0;    // diterima
    qint64 bayar = 0;
    // As stored; may be negative in principle, the dialog and the receipt show 0 then.
    qint64 kembalian = 0;
    std::optional<QString> namaMember;
    // The store settings when SettingController was registered at the time of the sale.
    std::optional<Setting> setting;
    // The logged-in user's name when AuthController was registered at the time of the sale.
    std::optional<QString> namaKasir;

    // "TRX-" + sale number, as the dialog and the receipt show it.
    QString nomor() const { return QStringLiteral("TRX-%1").arg(idPenjualan); }
    qint64 kembalianDitampilkan() const { return std::max<qint64>(kembalian, 0); }
    // The store name for the receipt header: the settings' name, "TOKO" without settings.
    QString namaToko() const { return setting ? setting->nama_perusahaan : QStringLiteral("TOKO"); }
};
