// A reply of GET /sync/pull written over the shop's master data, as a full pull and as the
// stock refresh do it. A reply that is refused must leave every row as it was; one that is
// taken must leave a sound database.
#include "core/exceptions/app_exceptions.h"
#include "core/sync/master_data.h"
#include "fuzz_shop.h"
#include "fuzz_support.h"

namespace {

template <class Write> void writeOrKeep(fuzz::ShopDatabase& shop, Write write) {
    const QByteArray before = shop.digest();
    try {
        write(shop.db());
    } catch (const AppError& error) {
        fuzz::expect(shop.digest() == before, "a refused pull changed the data:", error.message());
    }
    shop.expectSound();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ShopDatabase shop;
    const std::optional<QJsonObject> decoded = fuzz::replyData(data, size);
    if (!decoded)
        return 0;
    const QJsonObject& master = *decoded;
    shop.reset();
    writeOrKeep(shop, [&](const QSqlDatabase& db) {
        master_data::updateStok(db, master.value(QStringLiteral("produk")).toArray());
    });
    writeOrKeep(shop, [&](const QSqlDatabase& db) { master_data::replace(db, master); });
    return 0;
}
