// A reply of GET /sync/pull-transaksi written over the sync window. A refused reply leaves every
// row as it was; a taken one leaves a sound database, and the sale this till has not pushed yet
// keeps its figures and its line whatever the server sends under its id.
#include "core/exceptions/app_exceptions.h"
#include "core/sync/pull_window.h"
#include "fuzz_shop.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ShopDatabase shop;
    const std::optional<QJsonObject> decoded = fuzz::replyData(data, size);
    if (!decoded)
        return 0;
    const QJsonObject& window = *decoded;
    shop.reset();
    const QByteArray before = shop.digest();
    try {
        const PullSummary summary = pull_window::replace(
            shop.db(), window, fuzz::ShopDatabase::dari(), fuzz::ShopDatabase::sampai());
        fuzz::expect(summary.penjualan >= 0 && summary.pembelian >= 0 && summary.pengeluaran >= 0 &&
                         summary.failed >= 0,
                     "negative counts in the pull summary");
    } catch (const AppError& error) {
        fuzz::expect(shop.digest() == before, "a refused pull changed the data:", error.message());
    }
    shop.expectSound();
    shop.expectUnsyncedSaleKept();
    return 0;
}
