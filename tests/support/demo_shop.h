/*
 * Builds a demo shop in a test database. runText runs an outside program and captures what it
 * prints; loadDemoProducts uses it to get the server's demo catalogue as SQL and pipes that to the
 * sqlite3 tool; loadDemoTrade then writes a month of sales, deliveries and expenses from the
 * produk rows it finds. loadDemoTrade reads the products back from the table, so products must be
 * loaded before it is called. Every trade row is written with is_synced 0, and a fixed-seed
 * generator makes the rows depend only on `now` and the products present.
 */
#pragma once

#include "cloud_server_process.h"
#include "core/database/sql.h"
#include "test_env.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QProcess>

#include <algorithm>
#include <utility>

// Runs a program to its end and returns what it printed; empty when it failed.
inline QString runText(const QString& program, const QStringList& arguments,
                       const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    // A program that does not start within 10 seconds gives the same empty string as one that
    // fails, so callers cannot tell the two apart.
    if (!process.waitForStarted(10000))
        return {};
    // The write channel is closed even when there is no input, so a program that reads stdin sees
    // end of file instead of waiting for more.
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    // A crash or a non-zero exit logs the program's stderr and returns empty, so the caller's
    // check for expected content fails.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << "failed:" << process.readAllStandardError();
        return {};
    }
    // Only standard output is returned, decoded as UTF-8; stderr is dropped on success.
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Puts tarvo-cloud's demo catalogue into the test environment's database, as
// scripts/load_demo_data.sh does for the program; returns how many products it then holds.
inline qint64 loadDemoProducts(TestEnv& env) {
    env.db(); // creates the file with its tables
    // The server executable prints the demo catalogue as SQL when given these arguments; output
    // with no INSERT in it counts as a failure and yields 0.
    const QString script = runText(CloudServerProcess::executablePath(),
                                   {QStringLiteral("demo-products"), QStringLiteral("--sql")});
    if (!script.contains(QStringLiteral("INSERT")))
        return 0;
    // The script goes to the sqlite3 tool on the same file the environment uses, and -bail stops
    // it at the first failing statement. Its output is ignored: success is judged by the product
    // count read back next.
    runText(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), env.databaseHelper().filePath()},
            script.toUtf8());
    return sql::selectOne(env.db(), QStringLiteral("SELECT COUNT(*) AS n FROM produk"))
        ->value(QStringLiteral("n"))
        .toLongLong();
}

// A month of the demo shop's trade before `now`, written as the till writes it (not yet sent to
// the cloud account): 12 to 30 sales a day between 07:00 and 21:00 (more at the weekend), one to
// four lines each with the product's discount, paid with the notes a customer hands over, some
// to a member; the deliveries that replaced what was sold and the month's expenses beside them.
// The same `now` always gives the same rows. Needs the demo products; returns how many sales
// it wrote.
inline int loadDemoTrade(TestEnv& env, const QDateTime& now) {
    const QSqlDatabase db = env.db();
    struct Item {
        qint64 id;
        QString nama;
        qint64 harga;
        qint64 diskon;
        qint64 hargaBeli;
        qint64 kategori;
        int weight;
    };
    QList<Item> items;
    int totalWeight = 0;
    for (const QVariantMap& row : sql::select(
             db, QStringLiteral(
                     "SELECT id_produk, id_kategori, nama_produk, harga_beli, harga_jual, diskon, "
                     "stok FROM produk ORDER BY id_produk"))) {
        // What a shop keeps many of, it sells often; what is sold out, it does not sell.
        const int stok = row.value(QStringLiteral("stok")).toInt();
        // Weight follows stock: stok 0 gives 0, so the product is never picked; stok 14 gives 1;
        // stok 45 gives 1 + 3 = 4.
        const int weight = stok > 0 ? 1 + stok / 15 : 0;
        items.append({row.value(QStringLiteral("id_produk")).toLongLong(),
                      row.value(QStringLiteral("nama_produk")).toString(),
                      row.value(QStringLiteral("harga_jual")).toLongLong(),
                      row.value(QStringLiteral("diskon")).toLongLong(),
                      row.value(QStringLiteral("harga_beli")).toLongLong(),
                      row.value(QStringLiteral("id_kategori")).toLongLong(), weight});
        totalWeight += weight;
    }
    // With no stocked product pick() has nothing to draw from, so nothing is written and 0 is
    // returned.
    if (totalWeight == 0)
        return 0;

    quint32 seed = 20240105;
    // A linear congruential step in unsigned 32-bit arithmetic, wrapping mod 2^32; the low 8 bits,
    // which repeat with short periods in such generators, are dropped before the remainder. Every
    // call advances the shared seed, so adding, removing or reordering any next() call changes all
    // the rows after it.
    const auto next = [&seed](int bound) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<quint32>(bound));
    };
    // Weighted draw: a number in [0, totalWeight) is reduced by each item's weight until it goes
    // negative. With weights 1, 0, 4 and at = 3: 3-1 = 2, 2-0 = 2, 2-4 = -2, so the third item is
    // chosen; a zero-weight item can never be the one that crosses zero.
    const auto pick = [&]() -> const Item& {
        int at = next(totalWeight);
        for (const Item& item : items) {
            if ((at -= item.weight) < 0)
                return item;
        }
        return items.constLast();
    };
    const auto stamp = [](const QDateTime& at) {
        // Milliseconds followed by three literal zeros, giving six fractional digits.
        return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000"));
    };

    sql::Transaction transaction(db);
    int sales = 0;
    // Units sold per product id over the whole month; the deliveries below restock exactly these
    // amounts.
    QHash<qint64, qint64> sold;
    for (int daysBack = 30; daysBack >= 0; --daysBack) {
        const QDate day = now.date().addDays(-daysBack);
        const bool weekend = day.dayOfWeek() >= 6;
        // next(11) adds 0 to 10, so weekdays get 12 to 22 sales and Saturday and Sunday (dayOfWeek
        // 6 and 7) get 20 to 30.
        const int count = (weekend ? 20 : 12) + next(11);
        const int openMinutes = 14 * 60;
        for (int i = 0; i < count; ++i) {
            // Sales are spread evenly over 14 hours from 07:00, each with a random offset smaller
            // than its slot. For count 20 a slot is 840 / 20 = 42 minutes, so sale 5 falls at
            // 07:00 + 210 + 0..41 minutes, between 10:30 and 11:11, and times rise with i.
            const QDateTime at(day, QTime(7, 0).addSecs(60 * ((openMinutes * i) / count +
                                                              next(openMinutes / count))));
            // On today's date a sale at or after `now` ends the day; since times rise with i, no
            // later sale could fit either.
            if (at >= now)
                break;
            QList<std::pair<const Item*, qint64>> lines;
            // One to four picks; a product picked twice raises its quantity instead of adding a
            // line, so a sale has at most four distinct lines.
            const int lineCount = 1 + next(4);
            for (int l = 0; l < lineCount; ++l) {
                const Item& item = pick();
                const auto same = std::find_if(lines.begin(), lines.end(), [&](const auto& line) {
                    return line.first == &item;
                });
                if (same != lines.end())
                    ++same->second;
                else
                    lines.append({&item, 1 + (next(5) == 0 ? next(3) : 0)});
            }
            qint64 total = 0;
            qint64 units = 0;
            for (const auto& [item, jumlah] : lines) {
                // A line is charged harga less diskon per unit, times its quantity.
                total += (item->harga - item->diskon) * jumlah;
                units += jumlah;
                sold[item->id] += jumlah;
            }
            // The smallest of the usual notes that covers the total, or the exact sum.
            qint64 handed = total;
            // With total 37000, the notes 5000, 10000 and 20000 are too small and 50000 covers it,
            // so handed is 50000 two times in three and 37000 otherwise. A total above 100000
            // matches no note and is paid exactly, with no draw made.
            for (const qint64 note : {5000, 10000, 20000, 50000, 100000}) {
                if (note >= total) {
                    handed = next(3) == 0 ? total : note;
                    break;
                }
            }
            const QString createdAt = stamp(at);
            const qint64 id =
                sql::insert(db, QStringLiteral("penjualan"),
                            {{QStringLiteral("id_member"),
                              next(6) == 0 ? QVariant(qint64(1 + next(3))) : QVariant()},
                             {QStringLiteral("total_item"), units},
                             {QStringLiteral("total_harga"), total},
                             {QStringLiteral("bayar"), handed},
                             {QStringLiteral("diterima"), total},
                             {QStringLiteral("kembalian"), handed - total},
                             {QStringLiteral("created_at"), createdAt},
                             {QStringLiteral("is_synced"), 0}});
            // Each detail row takes the new sale's id returned by the insert and repeats the
            // sale's created_at.
            for (const auto& [item, jumlah] : lines)
                sql::insert(db, QStringLiteral("penjualan_detail"),
                            {{QStringLiteral("id_penjualan"), id},
                             {QStringLiteral("id_produk"), item->id},
                             {QStringLiteral("nama_produk"), item->nama},
                             {QStringLiteral("harga_jual"), item->harga},
                             {QStringLiteral("diskon"), item->diskon},
                             {QStringLiteral("jumlah"), jumlah},
                             {QStringLiteral("subtotal"), (item->harga - item->diskon) * jumlah},
                             {QStringLiteral("created_at"), createdAt},
                             {QStringLiteral("is_synced"), 0}});
            ++sales;
        }
    }
    // Expenses fall on fixed days of the current calendar month at 08:30, not across the 30-day
    // window; those not yet reached at `now` are skipped, so on the 3rd after 08:30 only the first
    // three are written.
    const QDate first(now.date().year(), now.date().month(), 1);
    const struct {
        int day;
        const char* deskripsi;
        qint64 nominal;
    } expenses[] = {{1, "Sewa kios", 750000},
                    {2, "Listrik dan air", 385000},
                    {3, "Iuran kebersihan dan keamanan", 50000},
                    {5, "Kantong plastik dan kertas struk", 120000},
                    {14, "Bensin antar barang", 60000}};
    for (const auto& expense : expenses) {
        const QDateTime at(first.addDays(expense.day - 1), QTime(8, 30));
        if (at >= now)
            continue;
        sql::insert(db, QStringLiteral("pengeluaran"),
                    {{QStringLiteral("deskripsi"), QString::fromUtf8(expense.deskripsi)},
                     {QStringLiteral("nominal"), expense.nominal},
                     {QStringLiteral("created_at"), stamp(at)},
                     {QStringLiteral("is_synced"), 0}});
    }
    // What was sold came in from the suppliers in two deliveries (the last one still owed), so
    // the stock ends where the demo catalogue has it.
    const auto supplierOf = [](qint64 kategori) -> qint64 {
        // Category 1 goes to supplier 1, categories 2 and 3 to supplier 2, and every other
        // category to supplier 3.
        return kategori == 1 ? 1 : kategori <= 3 ? 2 : 3;
    };
    // Two deliveries, 30 and 15 days back, split each product's sold units, the earlier one taking
    // the larger half. With 7 sold, half is 3, so 4 arrive on day 30 and 3 on day 15; with 1 sold,
    // the single unit comes in the first delivery and none in the second.
    for (const int daysBack : {30, 15}) {
        for (const qint64 idSupplier : {1, 2, 3}) {
            const QString createdAt =
                stamp(QDateTime(now.date().addDays(-daysBack), QTime(9, 10 * int(idSupplier))));
            QList<std::pair<const Item*, qint64>> lines;
            qint64 units = 0;
            qint64 total = 0;
            for (const Item& item : items) {
                const qint64 half = sold.value(item.id) / 2;
                const qint64 jumlah = daysBack == 30 ? sold.value(item.id) - half : half;
                if (supplierOf(item.kategori) != idSupplier || jumlah == 0)
                    continue;
                lines.append({&item, jumlah});
                units += jumlah;
                total += item.hargaBeli * jumlah;
            }
            // A supplier with nothing to deliver on that day gets no purchase row.
            if (lines.isEmpty())
                continue;
            // Only supplier 1's second delivery is marked hutang, though bayar is still the full
            // total; every other delivery is lunas.
            const bool owed = daysBack == 15 && idSupplier == 1;
            const qint64 id =
                sql::insert(db, QStringLiteral("pembelian"),
                            {{QStringLiteral("id_supplier"), idSupplier},
                             {QStringLiteral("total_item"), units},
                             {QStringLiteral("total_harga"), total},
                             {QStringLiteral("bayar"), total},
                             {QStringLiteral("status_bayar"),
                              owed ? QStringLiteral("hutang") : QStringLiteral("lunas")},
                             {QStringLiteral("created_at"), createdAt},
                             {QStringLiteral("is_synced"), 0}});
            for (const auto& [item, jumlah] : lines)
                sql::insert(db, QStringLiteral("pembelian_detail"),
                            {{QStringLiteral("id_pembelian"), id},
                             {QStringLiteral("id_produk"), item->id},
                             {QStringLiteral("nama_produk"), item->nama},
                             {QStringLiteral("harga_beli"), item->hargaBeli},
                             {QStringLiteral("jumlah"), jumlah},
                             {QStringLiteral("subtotal"), item->hargaBeli * jumlah},
                             {QStringLiteral("created_at"), createdAt},
                             {QStringLiteral("is_synced"), 0}});
        }
    }
    // All sales, expenses and purchases are committed together; the count returned covers sales
    // only.
    transaction.commit();
    return sales;
}
