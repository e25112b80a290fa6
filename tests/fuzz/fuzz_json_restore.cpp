// A JSON backup file as the restore reads it: the checks that run before anything changes,
// then, for a file that passed, the replacement of the ten tables inside a transaction that is
// rolled back. The stream reader also walks the bare text on its own. Every refusal is one of
// the reader's or the restore's exceptions; a rolled-back replacement leaves the data as it was.
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/services/database_restore.h"
#include "core/utils/json_stream_reader.h"
#include "fuzz_shop.h"
#include "fuzz_support.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ShopDatabase shop;
    static const database_restore::TableColumns columns = database_restore::tableColumns(shop.db());
    QByteArray text = fuzz::bytes(data, size);

    {
        QBuffer file(&text);
        file.open(QIODevice::ReadOnly);
        try {
            JsonStreamReader reader(file);
            reader.skipValue();
            reader.expectEnd();
        } catch (const AppError&) {
        }
    }

    QBuffer file(&text);
    file.open(QIODevice::ReadOnly);
    try {
        database_restore::checkBackup(file, columns);
    } catch (const AppError&) {
        return 0;
    }

    shop.reset();
    const QByteArray before = shop.digest();
    {
        QBuffer again(&text);
        again.open(QIODevice::ReadOnly);
        sql::Transaction transaction(shop.db());
        try {
            qint64 last = 0;
            database_restore::replaceTables(shop.db(), again, columns, [&](qint64 read) {
                fuzz::expect(read >= last && read <= text.size(), "restore progress out of order");
                last = read;
            });
        } catch (const AppError&) {
        }
    }
    fuzz::expect(shop.digest() == before, "a rolled-back restore changed the data");
    shop.expectSound();
    return 0;
}
