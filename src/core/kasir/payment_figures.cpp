/*
 * Turns the server's JSON reply to a payment into PaymentFigures. Each field is read from its key
 * or falls back to a default when the key is absent or null. The integer, real and text helpers
 * throw AppError naming the key when the value has the wrong JSON type, while the flag helper
 * never throws. When the server sends no change, it is worked out from the money handed over minus
 * the amount due.
 */
#include "core/kasir/payment_figures.h"

#include "core/exceptions/app_exceptions.h"
#include "core/utils/whole_number.h"

#include <QJsonValue>

#include <limits>
#include <optional>

namespace {

[[noreturn]] void wrongType(const QString& key) {
    throw AppError(QStringLiteral("Nilai \"%1\" pada balasan server tidak valid").arg(key));
}

QJsonValue present(const QJsonObject& data, const QString& key) {
    const QJsonValue value = data.value(key);
    // A JSON null is treated like a missing key, so the caller's fallback applies.
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

std::optional<qint64> integerFigure(const QJsonObject& data, const QString& key) {
    const QJsonValue value = present(data, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isDouble())
        wrongType(key);
    // Whole numbers keep every digit; only reals go through double arithmetic.
    constexpr qint64 notWhole = std::numeric_limits<qint64>::min();
    // toInteger returns the sentinel when the number is not whole or does not fit in qint64. For
    // example, 47500 comes back as is, while 47500.6 takes the double path below.
    const qint64 whole = value.toInteger(notWhole);
    if (whole != notWhole)
        return whole;
    const std::optional<qint64> truncated = truncatedToInt64(value.toDouble());
    if (!truncated)
        wrongType(key);
    return truncated;
}

std::optional<double> realFigure(const QJsonObject& data, const QString& key) {
    const QJsonValue value = present(data, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isDouble())
        wrongType(key);
    return value.toDouble();
}

std::optional<QString> textFigure(const QJsonObject& data, const QString& key) {
    const QJsonValue value = present(data, key);
    if (value.isUndefined())
        return std::nullopt;
    if (value.isArray() || value.isObject())
        wrongType(key);
    return value.toVariant().toString();
}

bool flagFigure(const QJsonObject& data, const QString& key) {
    const QJsonValue value = data.value(key);
    if (value.isBool())
        return value.toBool();
    // Only true or the number 1 count as set. A missing key, 0, or the string "1" all give false.
    return value.isDouble() && value.toDouble() == 1.0;
}

} // namespace

PaymentFigures PaymentFigures::fromReply(const QJsonObject& data, qint64 totalHarga,
                                         qint64 fallbackTotalAkhir, qint64 uangBayar) {
    PaymentFigures f;
    f.serverSubtotal = integerFigure(data, QStringLiteral("subtotal")).value_or(totalHarga);
    f.diskonNominal = integerFigure(data, QStringLiteral("diskon_nominal")).value_or(0);
    // This falls back to the already resolved subtotal, so it must be read after serverSubtotal.
    f.setelahDiskon =
        integerFigure(data, QStringLiteral("setelah_diskon")).value_or(f.serverSubtotal);
    f.promoTerpakai = flagFigure(data, QStringLiteral("promo_terpakai"));
    f.promoError = textFigure(data, QStringLiteral("promo_error")).value_or(QStringLiteral(""));
    f.promoKode = textFigure(data, QStringLiteral("promo_kode")).value_or(QStringLiteral(""));
    f.promoTipe = textFigure(data, QStringLiteral("promo_tipe")).value_or(QStringLiteral(""));
    f.promoNilai = realFigure(data, QStringLiteral("promo_nilai")).value_or(0.0);
    f.promoNominal = integerFigure(data, QStringLiteral("promo_nominal")).value_or(0);
    f.ppnAktif = flagFigure(data, QStringLiteral("ppn_aktif"));
    f.ppnPersen = realFigure(data, QStringLiteral("ppn_persen")).value_or(0.0);
    f.ppnNominal = integerFigure(data, QStringLiteral("ppn_nominal")).value_or(0);
    f.totalBayar = integerFigure(data, QStringLiteral("total_bayar")).value_or(fallbackTotalAkhir);
    // For example, with no "kembalian", uangBayar 50000 and totalBayar 47500 give a change of
    // 2500. An underpayment gives a negative value.
    if (const std::optional<qint64> kembalian = integerFigure(data, QStringLiteral("kembalian")))
        f.serverKembalian = *kembalian;
    else if (__builtin_sub_overflow(uangBayar, f.totalBayar, &f.serverKembalian))
        // No change can be worked out from an amount due this far from the money handed over.
        wrongType(QStringLiteral("total_bayar"));
    return f;
}
