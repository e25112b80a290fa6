#pragma once

#include <QJsonObject>
#include <QString>

// The figures of a pricing reply from the cloud service ("/sync/calculate-payment"): what the
// till shows and stores while it trusts the service's calculation.
struct PaymentFigures {
    qint64 serverSubtotal = 0;
    qint64 diskonNominal = 0;
    qint64 setelahDiskon = 0;
    bool promoTerpakai = false;
    QString promoKode;
    QString promoTipe;
    double promoNilai = 0.0;
    qint64 promoNominal = 0;
    bool ppnAktif = false;
    double ppnPersen = 0.0;
    qint64 ppnNominal = 0;
    qint64 totalBayar = 0;
    qint64 serverKembalian = 0;
    // "promo_error" of the reply: why a promotion code did not apply.
    QString promoError;

    // Reads the reply's "data" object. Missing (or null) keys take the fallbacks of the till:
    // the cart's own subtotal, the local amount due and the change from the money handed over.
    // Integer figures may come as reals and are truncated toward zero; "promo_terpakai" and
    // "ppn_aktif" are true for true or 1. A value of the wrong type throws AppError naming it, as
    // does a "total_bayar" whose change from `uangBayar` is beyond a 64-bit amount.
    static PaymentFigures fromReply(const QJsonObject& data, qint64 totalHarga,
                                    qint64 fallbackTotalAkhir, qint64 uangBayar);

    bool operator==(const PaymentFigures&) const = default;
};
