/*
 * Prices a cart in whole units. PricingRequest::fromJson checks and bounds the JSON body.
 * PaymentCalculator::calculate then sums each line at its discounted unit price, takes the sale
 * discount, asks evaluatePromo whether the sent code applies and for how much, and adds PPN on
 * what remains. Percentages go through 128-bit products and divideRounded, so bounded totals
 * cannot overflow. A code that does not apply only sets promoError; ApiError refusals are for
 * input that cannot be priced at all.
 */
#include "pricing/payment_calculator.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tarvo::cloud {

namespace {

// The total of a cart may not exceed this; beyond it the sums could overflow.
constexpr qint64 maxTotal = 1'000'000'000'000'000;

// A JSON number is accepted only when toInteger gives a whole value. Examples: 3 gives 3, while
// 2.5, "3" and qint64 min itself read as missing.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    const qint64 whole = value.isDouble() ? value.toInteger(none) : none;
    if (whole == none)
        return std::nullopt;
    return whole;
}

// numerator / denominator, halves away from zero; denominator > 0.
qint64 divideRounded(__int128 numerator, __int128 denominator) {
    // Division truncates toward zero, so the remainder takes the numerator's sign, and doubling
    // its size tests for at least one half. Example: 250/100 is 2 rem 50, twice 100 >= 100, giving
    // 3; -250/100 gives -3.
    __int128 quotient = numerator / denominator;
    const __int128 remainder = numerator % denominator;
    const __int128 twice = remainder < 0 ? -2 * remainder : 2 * remainder;
    if (twice >= denominator)
        quotient += numerator < 0 ? -1 : 1;
    return static_cast<qint64>(quotient);
}

// Example: 10 % of 12345 is 123450/100 = 1234.5, which rounds to 1235.
qint64 percentWhole(qint64 amount, qint64 percent) {
    return divideRounded(static_cast<__int128>(amount) * percent, 100);
}

// applied means a usable promotion worth nominal. An error means a sent code that does not apply.
// Neither means no code was sent.
struct PromoOutcome {
    bool applied = false;
    qint64 nominal = 0;
    QString error;
};

// Scope produk matches the line's product and kategori the product's category, and any other scope
// covers every line. With that id unset, the scope covers no line.
bool covers(const StoreSettings& s, const PricingItem& item, const ProductRecord& product) {
    if (s.promoScope == promo::produk)
        return s.promoProdukId && *s.promoProdukId == item.idProduk;
    if (s.promoScope == promo::kategori)
        return s.promoKategoriId && *s.promoKategoriId == product.idKategori;
    return true;
}

// Example: price 10000 with discount 2500 gives 7500. A discount of 12000 gives 0, and a negative
// discount never raises the price. fromJson keeps hargaJual >= 0, as clamp needs.
qint64 unitPrice(const PricingItem& item, const ProductRecord& product) {
    return std::clamp<qint64>(item.hargaJual - product.diskon, 0, item.hargaJual);
}

// Fills a missing end of the hour window in the refusal text.
QString hourText(const QString& text, const QString& fallback) {
    return text.isEmpty() ? fallback : text;
}

// The checks run in order: code match in any case, dates, hours, quota, minimum spend, covered
// lines. The first failure sets the error. The minimum is checked against subtotal, before any
// discount.
PromoOutcome evaluatePromo(const PricingRequest& request, const StoreSettings& s,
                           const QHash<qint64, ProductRecord>& products, qint64 subtotal,
                           qint64 setelahDiskon, const QDateTime& now) {
    PromoOutcome out;
    if (request.kodePromo.isEmpty())
        return out;
    // Each early return carries the message with applied still false.
    const auto refuse = [&](const QString& text) {
        out.error = text;
        return out;
    };

    if (!s.promoAktif || s.promoKode.isEmpty() ||
        request.kodePromo.compare(s.promoKode, Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("Kode promo tidak valid"));

    const QDate today = now.date();
    const QDate mulai = QDate::fromString(s.promoMulai, Qt::ISODate);
    const QDate selesai = QDate::fromString(s.promoSelesai, Qt::ISODate);
    // An empty or unparsable date leaves that side unbounded.
    if (mulai.isValid() && today < mulai)
        return refuse(QStringLiteral("Promo belum berlaku"));
    if (selesai.isValid() && today > selesai)
        return refuse(QStringLiteral("Promo sudah berakhir"));

    const QTime jamMulai = QTime::fromString(s.promoJamMulai, QStringLiteral("HH:mm"));
    const QTime jamSelesai = QTime::fromString(s.promoJamSelesai, QStringLiteral("HH:mm"));
    // The start is inclusive and the end exclusive. In 22:00-02:00, 23:30 passes by afterStart and
    // 01:00 by beforeEnd, while 12:00 fails both.
    if (jamMulai.isValid() || jamSelesai.isValid()) {
        const QTime time = now.time();
        const bool afterStart = !jamMulai.isValid() || time >= jamMulai;
        const bool beforeEnd = !jamSelesai.isValid() || time < jamSelesai;
        // A window such as 22:00-02:00 runs over midnight.
        const bool overnight = jamMulai.isValid() && jamSelesai.isValid() && jamSelesai < jamMulai;
        const bool inside = overnight ? (afterStart || beforeEnd) : (afterStart && beforeEnd);
        if (!inside)
            return refuse(QStringLiteral("Promo hanya berlaku pukul %1 - %2")
                              .arg(hourText(s.promoJamMulai, QStringLiteral("00:00")),
                                   hourText(s.promoJamSelesai, QStringLiteral("24:00"))));
    }

    // A quota of 0 or less means unlimited.
    if (s.promoKuota > 0 && s.promoTerpakai >= s.promoKuota)
        return refuse(QStringLiteral("Kuota promo sudah habis"));
    if (subtotal < s.promoMinBelanja)
        return refuse(QStringLiteral("Minimal belanja %1 untuk kode promo ini")
                          .arg(PaymentCalculator::rupiah(s.promoMinBelanja)));

    qint64 eligible = 0;
    qint64 freeValue = 0;
    bool anyLine = false;
    // Free units count per full group on each line separately. With buy 2 get 1 and 7 units, 7/3
    // gives 2 groups, so 2 free units.
    const qint64 group = s.promoBuyQty + s.promoGetQty;
    for (const PricingItem& item : request.items) {
        // calculate has already refused unknown ids, so each lookup here finds its product.
        const ProductRecord& product = products.value(item.idProduk);
        if (!covers(s, item, product))
            continue;
        anyLine = true;
        const qint64 unit = unitPrice(item, product);
        eligible += item.jumlah * unit;
        if (s.promoTipe == promo::beliXGratisY && group > 0)
            freeValue += (item.jumlah / group) * s.promoGetQty * unit;
    }
    if (!anyLine)
        return refuse(QStringLiteral("Kode promo tidak berlaku untuk produk di keranjang"));

    // The sale discount comes first; the promotion works on what the covered lines still cost.
    const auto afterSaleDiscount = [&](qint64 amount) {
        // Example: 10000 covered with diskon 10 leaves 9000 for the promotion.
        return amount - percentWhole(amount, request.diskonPersen);
    };
    qint64 nominal = 0;
    if (s.promoTipe == promo::persen) {
        // Example: promoNilai 15.5 on 9000 gives 9000*1550/10000 = 1395.
        nominal = PaymentCalculator::percentOf(afterSaleDiscount(eligible), s.promoNilai);
    } else if (s.promoTipe == promo::nominal) {
        // The fixed amount is rounded to whole units and never exceeds what the covered lines cost
        // after the sale discount.
        nominal =
            std::min(static_cast<qint64>(std::llround(s.promoNilai)), afterSaleDiscount(eligible));
    } else if (s.promoTipe == promo::beliXGratisY) {
        if (freeValue == 0)
            return refuse(QStringLiteral("Beli %1 gratis %2: jumlah produk belum mencukupi")
                              .arg(s.promoBuyQty)
                              .arg(s.promoGetQty));
        nominal = afterSaleDiscount(freeValue);
    } else {
        return refuse(QStringLiteral("Kode promo tidak valid"));
    }
    out.applied = true;
    // The clamp keeps the promotion within setelahDiskon, so the tax base is never negative.
    out.nominal = std::clamp<qint64>(nominal, 0, setelahDiskon);
    return out;
}

} // namespace

// A 422 with no code: the JSON was well-formed, but its content cannot be priced.
ApiError pricingRefusal(const QString& message) {
    return {422, {}, message};
}

qint64 PaymentCalculator::percentOf(qint64 amount, double percent) {
    // Example: 11 % becomes 1100 hundredths, and 150000*1100/10000 = 16500.
    const auto hundredths = static_cast<qint64>(std::llround(percent * 100.0));
    return divideRounded(static_cast<__int128>(amount) * hundredths, 10000);
}

QString PaymentCalculator::rupiah(qint64 amount) {
    QString digits = QString::number(amount < 0 ? -amount : amount);
    // Dots go in every three digits from the right, so 1234567 becomes "1.234.567".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char('.'));
    return (amount < 0 ? QStringLiteral("-Rp ") : QStringLiteral("Rp ")) + digits;
}

std::variant<PricingRequest, ApiError> PricingRequest::fromJson(const QJsonObject& body) {
    PricingRequest request;

    const QJsonValue diskon = body.value(QStringLiteral("diskon"));
    // An absent diskon stays 0. A present one must be a whole number from 0 to 100, so 12.5 is
    // refused.
    if (!diskon.isUndefined()) {
        const auto value = wholeNumber(diskon);
        if (!value)
            return pricingRefusal(QStringLiteral("Diskon tidak valid"));
        if (*value < 0 || *value > 100)
            return pricingRefusal(QStringLiteral("Diskon harus antara 0 dan 100"));
        request.diskonPersen = *value;
    }

    const QJsonValue diterima = body.value(QStringLiteral("diterima"));
    if (!diterima.isUndefined()) {
        const auto value = wholeNumber(diterima);
        if (!value || *value < 0 || *value > maxDiterima)
            return pricingRefusal(QStringLiteral("Uang diterima tidak valid"));
        request.diterima = *value;
    }

    const QJsonValue kode = body.value(QStringLiteral("kode_promo"));
    // null counts as no code. A non-string code is refused rather than ignored.
    if (!kode.isUndefined() && !kode.isNull()) {
        if (!kode.isString())
            return pricingRefusal(QStringLiteral("Kode promo tidak valid"));
        request.kodePromo = kode.toString().trimmed();
    }

    const QJsonValue items = body.value(QStringLiteral("items"));
    if (!items.isArray())
        return pricingRefusal(QStringLiteral("Daftar item tidak valid"));
    const QJsonArray list = items.toArray();
    if (list.isEmpty())
        return pricingRefusal(QStringLiteral("Keranjang kosong"));
    // Ties the message text to maxItems, so a change to one forces a change to the other.
    static_assert(maxItems == 1000, "the refusal below names the limit");
    if (list.size() > maxItems)
        return pricingRefusal(QStringLiteral("Keranjang melebihi 1.000 baris"));
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Item numbers in messages count from 1.
        const QJsonObject item = list.at(i).toObject();
        const auto idProduk = wholeNumber(item.value(QStringLiteral("id_produk")));
        const auto jumlah = wholeNumber(item.value(QStringLiteral("jumlah")));
        const auto harga = wholeNumber(item.value(QStringLiteral("harga_jual")));
        if (!list.at(i).isObject() || !idProduk || !jumlah || !harga)
            return pricingRefusal(QStringLiteral("Item ke-%1 tidak valid").arg(i + 1));
        if (*jumlah < 1)
            return pricingRefusal(
                QStringLiteral("Jumlah produk %1 harus lebih dari 0").arg(*idProduk));
        if (*jumlah > maxJumlah)
            return pricingRefusal(QStringLiteral("Jumlah produk %1 terlalu besar").arg(*idProduk));
        if (*harga < 0 || *harga > maxHarga)
            return pricingRefusal(
                QStringLiteral("Harga jual produk %1 tidak valid").arg(*idProduk));
        // Bounds keep each line at most 10^6 × 10^12 = 10^18, which fits in qint64.
        request.items.append({*idProduk, *jumlah, *harga});
    }
    return request;
}

std::variant<PricingResult, ApiError>
PaymentCalculator::calculate(const PricingRequest& request, const StoreSettings& settings,
                             const QHash<qint64, ProductRecord>& products, const QDateTime& now) {
    // The sum is kept in 128 bits and checked after each line, so it stops past maxTotal (10^15).
    // The first unknown product refuses the whole cart.
    __int128 sum = 0;
    for (const PricingItem& item : request.items) {
        const auto product = products.constFind(item.idProduk);
        if (product == products.cend())
            return pricingRefusal(
                QStringLiteral("Produk dengan id %1 tidak ditemukan").arg(item.idProduk));
        sum += static_cast<__int128>(item.jumlah) * unitPrice(item, *product);
        if (sum > maxTotal)
            return pricingRefusal(QStringLiteral("Total belanja terlalu besar"));
    }

    PricingResult r;
    r.subtotal = static_cast<qint64>(sum);
    // Example: subtotal 100000 with diskon 10 gives 10000 off, so setelahDiskon is 90000.
    r.diskonNominal = percentWhole(r.subtotal, request.diskonPersen);
    r.setelahDiskon = r.subtotal - r.diskonNominal;

    const PromoOutcome promo =
        evaluatePromo(request, settings, products, r.subtotal, r.setelahDiskon, now);
    r.promoTerpakai = promo.applied;
    r.promoError = promo.error;
    if (promo.applied) {
        r.promoKode = settings.promoKode;
        r.promoTipe = settings.promoTipe;
        r.promoNilai = settings.promoNilai;
        r.promoNominal = promo.nominal;
    }

    // Example: with promoNominal 5000 the base is 85000, and 11 % PPN adds 9350, so totalBayar is
    // 94350.
    const qint64 taxBase = r.setelahDiskon - r.promoNominal;
    r.ppnAktif = settings.ppnAktif;
    if (settings.ppnAktif) {
        r.ppnPersen = settings.ppnPersen;
        r.ppnNominal = percentOf(taxBase, settings.ppnPersen);
    }
    r.totalBayar = taxBase + r.ppnNominal;
    r.diterima = request.diterima;
    // This is negative when diterima falls short, including the default 0 when it was not sent.
    r.kembalian = request.diterima - r.totalBayar;
    return r;
}

QJsonObject PricingResult::toJson() const {
    QJsonObject data{
        {QStringLiteral("subtotal"), subtotal},
        {QStringLiteral("diskon_nominal"), diskonNominal},
        {QStringLiteral("setelah_diskon"), setelahDiskon},
        {QStringLiteral("promo_terpakai"), promoTerpakai},
        {QStringLiteral("promo_kode"), promoKode},
        {QStringLiteral("promo_tipe"), promoTipe},
        {QStringLiteral("promo_nilai"), promoNilai},
        {QStringLiteral("promo_nominal"), promoNominal},
        {QStringLiteral("ppn_aktif"), ppnAktif},
        {QStringLiteral("ppn_persen"), ppnPersen},
        {QStringLiteral("ppn_nominal"), ppnNominal},
        {QStringLiteral("total_bayar"), totalBayar},
        {QStringLiteral("diterima"), diterima},
        {QStringLiteral("kembalian"), kembalian},
    };
    // promo_error is added only when a sent code failed; the other fields are always present.
    if (!promoError.isEmpty())
        data.insert(QStringLiteral("promo_error"), promoError);
    return data;
}

} // namespace tarvo::cloud
