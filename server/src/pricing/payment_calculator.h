#pragma once

#include "catalog/store_records.h"
#include "common/api_error.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <variant>

namespace tarvo::cloud {

struct PricingItem {
    qint64 idProduk = 0;
    qint64 jumlah = 0;
    qint64 hargaJual = 0; // the price the till charges, before the product's per-unit discount
};

// The body of POST /sync/calculate-payment.
struct PricingRequest {
    static constexpr qint64 maxJumlah = 1'000'000;
    static constexpr qint64 maxHarga = 1'000'000'000'000;
    static constexpr qint64 maxDiterima = 1'000'000'000'000;
    // Far above any till's cart; more lines are refused before anything is looked up.
    static constexpr qsizetype maxItems = 1000;

    qint64 diskonPersen = 0;
    qint64 diterima = 0;
    QList<PricingItem> items;
    QString kodePromo; // trimmed; empty: none

    // A malformed body gives the 400/422 refusal to send back.
    static std::variant<PricingRequest, ApiError> fromJson(const QJsonObject& body);
};

// The priced cart, in the reply fields the program reads.
struct PricingResult {
    qint64 subtotal = 0;
    qint64 diskonNominal = 0;
    qint64 setelahDiskon = 0;
    bool promoTerpakai = false;
    QString promoKode;
    QString promoTipe;
    double promoNilai = 0.0;
    qint64 promoNominal = 0;
    QString promoError; // why a code that was sent does not apply
    bool ppnAktif = false;
    double ppnPersen = 0.0;
    qint64 ppnNominal = 0;
    qint64 totalBayar = 0;
    qint64 diterima = 0;
    qint64 kembalian = 0;

    QJsonObject toJson() const;
};

// The store's pricing rules, in this order:
//  1. subtotal: per line, quantity times (the charged price less the product's per-unit
//     discount, within 0..price);
//  2. the sale discount: diskon % of the subtotal;
//  3. the promotion code, on what the lines it covers cost after the sale discount (percentage,
//     fixed amount, or buy X get Y free), never more than the amount after the discount;
//  4. PPN at the store's rate on the amount after discount and promotion.
// Every amount is whole Rupiah, halves rounded away from zero. `now` is in the store's zone.
class PaymentCalculator final {
public:
    static std::variant<PricingResult, ApiError>
    calculate(const PricingRequest& request, const StoreSettings& settings,
              const QHash<qint64, ProductRecord>& products, const QDateTime& now);

    // `percent` % of `amount` (the percentage taken to two decimals), rounded as above.
    static qint64 percentOf(qint64 amount, double percent);
    // "Rp 50.000"
    static QString rupiah(qint64 amount);
};

// The refusal of a request whose content cannot be priced (unknown product, bad quantity).
ApiError pricingRefusal(const QString& message);

} // namespace tarvo::cloud
