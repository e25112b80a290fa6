// A till without a window for the crash tests: it completes sales (or saves purchases, or
// restores a backup) on a shop file, one after another, and prints each one on stdout the moment
// the program reports it done. The test kills it at random moments, or lets the power-loss VFS
// stop it, and then checks the file against what was printed.
//
//   crash_worker sale|purchase FILE [--count N] [--seed S] [power-loss options]
//   crash_worker restore FILE --backup JSON [power-loss options]
//
// Power-loss options: --power-loss-at W (stop at the W-th write to the database or its log)
// and --checkpoint-pages P (checkpoint the log every P pages, so cuts land in checkpoints too);
// --synchronous-off commits without flushing, to show that the cuts do lose what was not flushed.
//
// Lines printed: "ready" once the file is open; "done ID LINES QUANTITY" per sale or purchase;
// "restoring" and "restored" around a restore;
// with the power-loss VFS, "writes W" at a normal end.

#include "core/controllers/pembelian_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/models/produk.h"
#include "core/platform/clock.h"
#include "core/platform/notifier.h"
#include "core/registry/service_registry.h"
#include "core/services/database_restore.h"
#include "power_loss_vfs.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QSqlDriver>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>
#include <random>

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Toasts go to stderr, where the test shows them when a check fails.
class StderrNotifier final : public Notifier {
public:
    void show(Kind, const QString& message) override {
        std::fputs(qPrintable(QStringLiteral("[toast] ") + message + QLatin1Char('\n')), stderr);
    }
};

struct Options {
    QString mode;
    QString file;
    QString backup;
    qint64 count = 1000000;
    quint64 seed = 1;
    quint64 powerLossAt = 0;
    int checkpointPages = 0;
    bool synchronousOff = false;
};

QList<Produk> loadProducts(const QSqlDatabase& db) {
    return sql::selectRecords<Produk>(db, QStringLiteral("SELECT * FROM produk ORDER BY id_produk"),
                                      {});
}

QCoro::Task<int> sell(ServiceRegistry& registry, const Options& options) {
    auto& till = registry.put(std::make_unique<TransaksiController>(registry));
    const QList<Produk> products = loadProducts(registry.get<DatabaseHelper>().database());
    std::mt19937_64 random(options.seed);
    qint64 lines = 0;
    qint64 quantity = 0;
    QObject::connect(
        &till, &TransaksiController::transaksiBerhasil, [&](const NotaTransaksi& nota) {
            say(QStringLiteral("done %1 %2 %3").arg(nota.idPenjualan).arg(lines).arg(quantity));
        });
    for (qint64 n = 0; n < options.count; ++n) {
        const int kinds = 1 + int(random() % 4);
        for (int k = 0; k < kinds; ++k) {
            const Produk& produk = products.at(qsizetype(random() % products.size()));
            till.addToCart(produk);
        }
        if (random() % 2)
            till.ubahJumlah(till.cart().first().produk, 1 + qint64(random() % 5));
        lines = till.cart().size();
        quantity = till.totalItem();
        till.setUangBayar(TransaksiController::kMaxUangBayar);
        co_await till.prosesTransaksi();
        if (!till.cart().isEmpty())
            co_return 1; // the sale failed; its toast is on stderr
    }
    co_return 0;
}

int buy(ServiceRegistry& registry, const Options& options) {
    auto& purchases = registry.put(std::make_unique<PembelianController>(registry));
    QSqlDatabase db = registry.get<DatabaseHelper>().database();
    const QList<Produk> products = loadProducts(db);
    const qint64 idSupplier =
        sql::selectOne(db, QStringLiteral("SELECT MIN(id_supplier) AS id FROM supplier"))
            ->value(QStringLiteral("id"))
            .toLongLong();
    std::mt19937_64 random(options.seed);
    for (qint64 n = 0; n < options.count; ++n) {
        const int kinds = 1 + int(random() % 4);
        for (int k = 0; k < kinds; ++k)
            purchases.addToCart(products.at(qsizetype(random() % products.size())));
        const Produk& first = purchases.cartPembelian().first().produk;
        purchases.ubahJumlah(*first.id_produk, 1 + qint64(random() % 20));
        const qint64 lines = purchases.cartPembelian().size();
        const qint64 quantity = purchases.totalItem();
        if (!purchases.simpan(idSupplier, QStringLiteral("lunas")))
            return 1;
        // Only this process writes the file, so the newest purchase is the one just saved.
        const qint64 id =
            sql::selectOne(db, QStringLiteral("SELECT MAX(id_pembelian) AS id FROM pembelian"))
                ->value(QStringLiteral("id"))
                .toLongLong();
        say(QStringLiteral("done %1 %2 %3").arg(id).arg(lines).arg(quantity));
    }
    return 0;
}

QCoro::Task<int> restore(ServiceRegistry& registry, const Options& options) {
    auto& restorer = registry.put(std::make_unique<DatabaseRestore>(
        registry, UserFolders::of(QProcessEnvironment::systemEnvironment())));
    say(QStringLiteral("restoring"));
    try {
        const QString safety =
            QFileInfo(options.file).absolutePath() + QStringLiteral("/backup_sebelum_restore.json");
        co_await restorer.restoreFile(options.backup, safety);
    } catch (const std::exception& error) {
        std::fputs(qPrintable(errorText(error) + QLatin1Char('\n')), stderr);
        co_return 1;
    }
    say(QStringLiteral("restored"));
    co_return 0;
}

QCoro::Task<void> run(ServiceRegistry& registry, Options options) {
    int code = 0;
    try {
        QSqlDatabase db = registry.get<DatabaseHelper>().database();
        if (options.powerLossAt > 0) {
            auto* handle = *static_cast<sqlite3**>(db.driver()->handle().data());
            if (!power_loss::isUsedBy(handle)) {
                std::fputs("the SQLite driver does not use the power-loss VFS\n", stderr);
                QCoreApplication::exit(3);
                co_return;
            }
        }
        if (options.synchronousOff)
            sql::exec(db, QStringLiteral("PRAGMA synchronous=OFF"));
        if (options.checkpointPages > 0)
            sql::exec(db,
                      QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(options.checkpointPages));
        say(QStringLiteral("ready"));
        if (options.mode == QLatin1String("sale"))
            code = co_await sell(registry, options);
        else if (options.mode == QLatin1String("purchase"))
            code = buy(registry, options);
        else
            code = co_await restore(registry, options);
    } catch (const std::exception& error) {
        std::fputs(qPrintable(errorText(error) + QLatin1Char('\n')), stderr);
        code = 1;
    }
    // The test places its cuts within a run of this length.
    if (options.powerLossAt > 0)
        say(QStringLiteral("writes %1").arg(power_loss::writesSeen()));
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption count(QStringLiteral("count"), QString(), QStringLiteral("N"));
    const QCommandLineOption seed(QStringLiteral("seed"), QString(), QStringLiteral("S"));
    const QCommandLineOption backup(QStringLiteral("backup"), QString(), QStringLiteral("JSON"));
    const QCommandLineOption powerLossAt(QStringLiteral("power-loss-at"), QString(),
                                         QStringLiteral("W"));
    const QCommandLineOption checkpointPages(QStringLiteral("checkpoint-pages"), QString(),
                                             QStringLiteral("P"));
    const QCommandLineOption synchronousOff(QStringLiteral("synchronous-off"), QString());
    parser.addOptions({count, seed, backup, powerLossAt, checkpointPages, synchronousOff});
    parser.addPositionalArgument(QStringLiteral("mode"), QString());
    parser.addPositionalArgument(QStringLiteral("file"), QString());
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2) {
        std::fputs("usage: crash_worker sale|purchase|restore FILE [options]\n", stderr);
        return 2;
    }
    Options options;
    options.mode = positional.at(0);
    options.file = positional.at(1);
    options.backup = parser.value(backup);
    if (parser.isSet(count))
        options.count = parser.value(count).toLongLong();
    if (parser.isSet(seed))
        options.seed = parser.value(seed).toULongLong();
    options.powerLossAt = parser.value(powerLossAt).toULongLong();
    options.checkpointPages = parser.value(checkpointPages).toInt();
    options.synchronousOff = parser.isSet(synchronousOff);

    // Before the first connection: every file the program opens from here on goes through it.
    if (options.powerLossAt > 0 && !power_loss::install(options.powerLossAt, options.seed)) {
        std::fputs("the power-loss VFS could not be registered\n", stderr);
        return 3;
    }

    ServiceRegistry registry;
    registry.put<Notifier>(std::make_unique<StderrNotifier>());
    registry.put<Clock>(std::make_unique<SystemClock>());
    registry.put(std::make_unique<DatabaseHelper>(options.file));
    QTimer::singleShot(0, &app, [&registry, options] { run(registry, options); });
    return app.exec();
}
