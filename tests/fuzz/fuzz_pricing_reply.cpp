// A reply of POST /sync/calculate-payment as the till reads it: decoded, then its "data" turned
// into the figures the till shows and stores, with the fallbacks of carts from empty to the
// largest amounts. Whatever the reply, the reading ends in figures or in AppError.
#include "core/exceptions/app_exceptions.h"
#include "core/kasir/payment_figures.h"
#include "fuzz_support.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    struct Cart {
        qint64 totalHarga, fallbackTotalAkhir, uangBayar;
    };
    static const Cart carts[] = {
        {0, 0, 0}, {15000, 16650, 20000}, {max, max, min}, {min, min, max}};
    const std::optional<QJsonObject> decoded = fuzz::replyData(data, size);
    if (!decoded)
        return 0;
    const QJsonObject& figures = *decoded;
    for (const Cart& cart : carts) {
        try {
            const PaymentFigures read = PaymentFigures::fromReply(
                figures, cart.totalHarga, cart.fallbackTotalAkhir, cart.uangBayar);
            // The same reply reads the same way twice.
            fuzz::expect(read == PaymentFigures::fromReply(figures, cart.totalHarga,
                                                           cart.fallbackTotalAkhir, cart.uangBayar),
                         "pricing figures differ between two readings");
        } catch (const AppError&) {
        }
    }
    return 0;
}
