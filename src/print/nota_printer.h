#pragma once

#include "core/kasir/nota_transaksi.h"
#include "core/platform/print_sink.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class QPagedPaintDevice;
class ServiceRegistry;

// Everything the 46 mm sales receipt shows. Amounts are whole Rupiah.
struct NotaInput {
    QString namaToko;               // printed in capitals
    std::optional<QString> alamat;  // a line when present and not empty
    std::optional<QString> telepon; // "Telp: " + telepon when present and not empty
    QString nomor;                  // sale number as text; shown "TRX-" + nomor
    QDateTime waktu;                // "Tgl:" dd/MM/yyyy HH:mm
    std::optional<QString> namaKasir;
    std::optional<QString> namaMember;
    QList<QVariantMap> items; // "nama", "qty", "harga", "subtotal", "diskon" (per unit)
    // The sale's figures as stored. The receipt's rows always add up to the total: the
    // "Diskon" row shows whatever of the subtotal promotion and tax do not explain, which is
    // how a percentage discount priced at the till (stored as diskon 0) gets onto the receipt.
    qint64 subtotal = 0, diskon = 0, promo = 0, ppn = 0, total = 0, bayar = 0, kembalian = 0;
};

// The sales receipt for a 46 mm roll printer, as a one-page PDF whose height fits its content.
class NotaPrinter final {
public:
    NotaPrinter() = delete;

    // The roll's paper: 46 mm wide, as tall as the receipt, and its margins.
    static constexpr qreal kPageWidthMm = 46;
    static constexpr qreal kMarginTopMm = 2;
    static constexpr qreal kMarginBottomMm = 2;
    static constexpr qreal kMarginLeftMm = 2.5;
    static constexpr qreal kMarginRightMm = 1;

    // Builds the receipt and hands it to the registry's PrintSink under jobName(nomor); the
    // task ends with the sink's answer (printed, cancelled, or failed with the reason). Throws
    // AppError with a readable text at once, before anything is offered, when a value has the
    // wrong type, the document cannot be produced or there is no PrintSink.
    static QCoro::Task<PrintResult> cetakNota(ServiceRegistry& registry, const NotaInput& nota);

    // Reprint of a stored sale: `penjualan` is a row map of penjualan (with "nama_member"),
    // `details` its detail rows as maps.
    static QCoro::Task<PrintResult>
    cetakDariRiwayat(ServiceRegistry& registry, const std::optional<QString>& alamat,
                     const std::optional<QString>& telepon, const QString& namaToko,
                     const std::optional<QString>& namaKasir, const QVariantMap& penjualan,
                     const QList<QVariantMap>& details);

    // The receipt of a sale just completed at the till, printed at `waktu`.
    static NotaInput fromTransaksi(const NotaTransaksi& nota, const QDateTime& waktu);

    // The PDF bytes: one page as tall as the receipt. Throws AppError when a value has the wrong
    // type or the PDF fails.
    static QByteArray buildDocument(const NotaInput& nota);

    // The receipt on a printer's paper (any QPagedPaintDevice: its page size, margins and
    // resolution stay as chosen): drawn at its own size from the paper's corner, moved in where
    // the device cannot print, continued on further sheets when the paper is shorter. Throws
    // AppError when the device refuses.
    static void paint(QPagedPaintDevice& device, const NotaInput& nota);

    // "Nota-TRX-" + nomor.
    static QString jobName(const QString& nomor);

    // "#,###" with dots: 12500 -> "12.500", 0 -> "0", -1500 -> "-1.500".
    static QString formatAngka(qint64 amount);

    // Receipt amount from a map value: integers and doubles truncated toward zero; missing or
    // null -> fallback; any other type, or a number beyond qint64, throws AppError.
    static qint64 angka(const QVariant& value, qint64 fallback = 0);

    // The page width the PDF really gets: page sizes are kept in whole points (130 pt).
    static qreal pageWidthPoints();
};
