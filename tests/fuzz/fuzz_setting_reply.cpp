// A reply of GET /sync/setting stored as the shop's settings row: either nothing happens or the
// one row is replaced; a failed write leaves the data as it was.
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/sync/setting_row.h"
#include "fuzz_shop.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ShopDatabase shop;
    const std::optional<QJsonObject> decoded = fuzz::replyData(data, size);
    if (!decoded)
        return 0;
    const QJsonObject& settings = *decoded;
    const std::optional<QVariantMap> row = setting_row::fromServer(settings);
    if (!row)
        return 0;
    shop.reset();
    const QByteArray before = shop.digest();
    try {
        setting_row::store(shop.db(), *row);
    } catch (const AppError& error) {
        fuzz::expect(shop.digest() == before,
                     "a refused setting changed the data:", error.message());
    }
    shop.expectSound();
    const auto count =
        sql::selectOne(shop.db(), QStringLiteral("SELECT COUNT(*) AS n FROM setting"));
    fuzz::expect(count && count->value(QStringLiteral("n")).toLongLong() == 1,
                 "the settings are no longer one row");
    return 0;
}
