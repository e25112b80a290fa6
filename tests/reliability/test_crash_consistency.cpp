// A sale, a purchase or a restore that the program reported done survives the process being
// killed at any moment and the machine losing power at any write; nothing half-written is ever
// found. The crash worker does the work; this test kills it (SIGKILL) or lets the power-loss VFS
// stop it, reopens the file through DatabaseHelper and checks it against what the worker printed.
//
// The default rounds keep the whole test well under a minute. TARVO_CRASH_SCALE=N runs N times as
// many (a fraction fewer); TARVO_CRASH_SEED=S repeats a run (each run prints its seed).

#include "core/backup/backup_export.h"
#include "core/backup/backup_format.h"
#include "core/database/background_read.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <random>

namespace {

// Every product starts with this stock, and checkShop expects each product's stock to be exactly
// this minus what its sale lines took plus what its purchase lines added.
constexpr qint64 kStartStock = 1000000;
// makeShop inserts products 1 to kProducts, and checkShop fails when the reopened file holds any
// other number of products.
constexpr int kProducts = 12;
// The same value as power_loss::kExitCode: a worker that ends with it was stopped by a power cut
// rather than by finishing its work.
constexpr int kPowerLossExit = 87;

// `count` times TARVO_CRASH_SCALE (1 where unset), at least one. A fraction is for slow
// builds: under the sanitizers every worker start costs far more, and what they look for
// shows in fewer rounds as well.
int rounds(int count) {
    // An unset or unparsable TARVO_CRASH_SCALE, or one not above zero, leaves `count` as it is;
    // otherwise 200 at scale 0.25 gives 50, and 3 at scale 0.1 rounds to 0 and is raised to 1.
    bool ok = false;
    const double scale = qEnvironmentVariable("TARVO_CRASH_SCALE").toDouble(&ok);
    return ok && scale > 0 ? std::max(1, qRound(count * scale)) : count;
}

// Any value that parses, 0 included, is used as given; otherwise the seed comes from the system
// generator, and seedFor prints it so the run can be repeated.
quint64 firstSeed() {
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("TARVO_CRASH_SEED").toULongLong(&ok);
    return ok ? seed : QRandomGenerator::system()->generate64();
}

// A shop with products of a known stock and one supplier.
void makeShop(const QString& path) {
    // The inserts below rely on the tables being there once database() returns.
    DatabaseHelper helper(path);
    QSqlDatabase db = helper.database();
    sql::exec(db, QStringLiteral("INSERT INTO kategori (id_kategori, nama_kategori) "
                                 "VALUES (1, 'Umum')"));
    // Prices grow with the id, so product 3 costs 3000 to buy and sells for 4500, and all start at
    // kStartStock.
    for (int i = 1; i <= kProducts; ++i)
        sql::exec(db,
                  QStringLiteral("INSERT INTO produk (id_produk, id_kategori, kode_produk, "
                                 "nama_produk, harga_beli, harga_jual, stok) "
                                 "VALUES (?, 1, ?, ?, ?, ?, ?)"),
                  {i, QStringLiteral("P%1").arg(i), QStringLiteral("Barang %1").arg(i), 1000 * i,
                   1500 * i, kStartStock});
    // A single supplier, the one a purchase can name.
    sql::exec(db, QStringLiteral("INSERT INTO supplier (nama) VALUES ('Pemasok')"));
}

// What the worker reported done: id → (lines, quantity).
using Printed = QHash<qint64, QPair<qint64, qint64>>;

// One worker run: its trimmed stdout lines, how it ended and the tail of its stderr.
struct Run {
    QStringList lines;
    int exitCode = 0;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString errors;
};

// Only whole lines are taken; a line the worker had not finished when it was killed has no
// newline, stays unread and so never counts as done.
void collect(QProcess& worker, Run& run) {
    while (worker.canReadLine())
        run.lines << QString::fromUtf8(worker.readLine()).trimmed();
}

// Counts the lines that report a record done; killAtRandom compares this with how many it waits
// for.
qsizetype doneCount(const Run& run) {
    return std::count_if(run.lines.cbegin(), run.lines.cend(),
                         [](const QString& line) { return line.startsWith(u"done "); });
}

// A done line reads "done <id> <lines> <quantity>"; lines of any other shape are ignored, and a
// repeated id replaces the earlier entry.
void addPrinted(const Run& run, Printed& printed) {
    for (const QString& line : run.lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 4 && parts[0] == QLatin1String("done"))
            printed.insert(parts[1].toLongLong(), {parts[2].toLongLong(), parts[3].toLongLong()});
    }
}

// The file's integrity, and every record of `table` whole: its lines there, adding up to its
// totals; no line without its record; every printed record there with its lines.
QString checkRecords(QSqlDatabase& db, const QString& table, const QString& detail,
                     const QString& key, const Printed& printed) {
    const sql::Rows headers =
        sql::select(db, QStringLiteral("SELECT h.%3 AS id, h.total_item, h.total_harga, "
                                       "COUNT(d.%3) AS lines, COALESCE(SUM(d.jumlah), 0) AS qty, "
                                       "COALESCE(SUM(d.subtotal), 0) AS subtotal "
                                       "FROM %1 h LEFT JOIN %2 d ON d.%3 = h.%3 GROUP BY h.%3")
                            .arg(table, detail, key));
    QHash<qint64, QPair<qint64, qint64>> stored;
    for (const sql::Row& row : headers) {
        const qint64 id = row.value("id").toLongLong();
        const qint64 lines = row.value("lines").toLongLong();
        const qint64 qty = row.value("qty").toLongLong();
        // A header without lines means a record was committed without its lines.
        if (lines == 0)
            return QStringLiteral("%1 %2 has no lines").arg(table).arg(id);
        // The header must agree with its lines: lines of quantity 2 and 3 at 1500 each need
        // total_item 5 and total_harga 7500.
        if (qty != row.value("total_item").toLongLong() ||
            row.value("subtotal").toLongLong() != row.value("total_harga").toLongLong())
            return QStringLiteral("%1 %2 does not add up to its lines").arg(table).arg(id);
        stored.insert(id, {lines, qty});
    }
    // COUNT always yields one row, so the result of selectOne is read without a check.
    const qint64 orphans =
        sql::selectOne(db, QStringLiteral("SELECT COUNT(*) AS n FROM %2 d WHERE NOT EXISTS "
                                          "(SELECT 1 FROM %1 h WHERE h.%3 = d.%3)")
                               .arg(table, detail, key))
            ->value("n")
            .toLongLong();
    if (orphans > 0)
        return QStringLiteral("%1 lines without their %2").arg(orphans).arg(table);
    // Each printed record must be stored with the same lines and quantity; stored records never
    // printed are allowed, since a kill can land after the commit and before the print.
    for (auto it = printed.cbegin(); it != printed.cend(); ++it) {
        if (!stored.contains(it.key()))
            return QStringLiteral("%1 %2 was reported done but is gone").arg(table).arg(it.key());
        if (stored.value(it.key()) != it.value())
            return QStringLiteral("%1 %2 lost lines").arg(table).arg(it.key());
    }
    return {};
}

// Reopens the file as the program does and checks it; empty when sound.
QString checkShop(const QString& path, const Printed& sales, const Printed& purchases) {
    // The helper opens the file the way the program does, so what it finds after a kill or cut is
    // what the program would see; database() may throw, and that counts as a failure.
    DatabaseHelper helper(path);
    QSqlDatabase db;
    try {
        db = helper.database();
    } catch (const std::exception& error) {
        return QStringLiteral("reopen failed: ") + QString::fromUtf8(error.what());
    }
    QStringList integrity;
    // integrity_check yields the single row "ok" for a sound file and one row per problem
    // otherwise.
    for (const sql::Row& row : sql::select(db, QStringLiteral("PRAGMA integrity_check")))
        integrity << row.first().toString();
    if (integrity != QStringList{QStringLiteral("ok")})
        return QStringLiteral("integrity_check: ") + integrity.join(u"; ");
    if (QString problem = checkRecords(db, "penjualan", "penjualan_detail", "id_penjualan", sales);
        !problem.isEmpty())
        return problem;
    if (QString problem =
            checkRecords(db, "pembelian", "pembelian_detail", "id_pembelian", purchases);
        !problem.isEmpty())
        return problem;
    // For each product, the total quantity of its sale lines and of its purchase lines.
    const sql::Rows stock = sql::select(
        db, QStringLiteral("SELECT p.id_produk, p.stok, "
                           "(SELECT COALESCE(SUM(jumlah), 0) FROM penjualan_detail d "
                           " WHERE d.id_produk = p.id_produk) AS sold, "
                           "(SELECT COALESCE(SUM(jumlah), 0) FROM pembelian_detail d "
                           " WHERE d.id_produk = p.id_produk) AS bought FROM produk p"));
    // Compared with kProducts, since makeShop inserted exactly that many products.
    if (stock.size() != kProducts)
        return QStringLiteral("%1 products instead of %2").arg(stock.size()).arg(kProducts);
    for (const sql::Row& row : stock) {
        // With 30 sold and 5 bought the stock must be 1000000 - 30 + 5 = 999975; a record whose
        // stock change was lost, or kept without its lines, breaks this.
        const qint64 expected =
            kStartStock - row.value("sold").toLongLong() + row.value("bought").toLongLong();
        if (row.value("stok").toLongLong() != expected)
            return QStringLiteral("product %1 has stock %2, its sales and purchases say %3")
                .arg(row.value("id_produk").toLongLong())
                .arg(row.value("stok").toLongLong())
                .arg(expected);
    }
    return {};
}

// The rows of the tables a restore replaces, as one fingerprint.
QByteArray fingerprint(const QString& path) {
    // Each row goes in as name=value; pairs followed by a newline, table after table, so two files
    // give the same hash only when these tables hold the same rows.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    background_read::withConnection(path, [&hash](const QSqlDatabase& db) {
        for (const QString& table : backup_format::restoreTables()) {
            for (const sql::Row& row :
                 sql::select(db, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table))) {
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    hash.addData((it.key() + u'=' + it.value().toString() + u';').toUtf8());
                hash.addData("\n");
            }
        }
    });
    return hash.result();
}

// QFile::copy does not overwrite an existing file, hence the remove first.
bool copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

class TestCrashConsistency final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir{workFolder()};
    // Seeded by seedFor at the start of each test; between draws from it, so one seed repeats a
    // test's random choices, though when a kill lands still depends on the machine's speed.
    std::mt19937_64 m_random;

    // A kill leaves the page cache as it was, and the power cuts are the VFS's, not the disk's:
    // neither needs the disk's own flush, so the files live in memory where one is at hand.
    static QString workFolder() {
        // /dev/shm is used only when it is a writable folder; otherwise the system's temporary
        // folder.
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        const QString base =
            shm.isDir() && shm.isWritable() ? shm.absoluteFilePath() : QDir::tempPath();
        return QDir(base).filePath(QStringLiteral("tarvo-crash-XXXXXX"));
    }

    // Prints the seed under the test's name in the form TARVO_CRASH_SEED takes.
    quint64 seedFor(const char* test) {
        const quint64 seed = firstSeed();
        qInfo("%s: TARVO_CRASH_SEED=%llu", test, static_cast<unsigned long long>(seed));
        m_random.seed(seed);
        return seed;
    }
    // Both ends included: between(0, 7) yields one of 8 values.
    qint64 between(qint64 low, qint64 high) {
        return low + qint64(m_random() % quint64(high - low + 1));
    }

    // Starts the worker and kills it at a random moment: sometimes while it starts and opens
    // the file, mostly after a random number of completed records and a few microseconds more,
    // so the kill lands anywhere in the next one.
    Run killAtRandom(const QStringList& arguments, qint64 meanDone) {
        // errors holds the reason when the worker cannot start, and the default status
        // (NormalExit) then makes killLoop fail.
        Run run;
        QProcess worker;
        worker.start(QStringLiteral(CRASH_WORKER_EXE), arguments);
        if (!worker.waitForStarted()) {
            run.errors = worker.errorString();
            return run;
        }
        // One round in eight, on average, is killed within 40 ms of starting, while the worker may
        // still be opening the file.
        if (between(0, 7) == 0) {
            QThread::usleep(between(0, 40000));
        } else {
            // The wait target is drawn from 0 to twice meanDone, so on average the kill follows
            // meanDone done records; the loop also ends when the worker exits on its own.
            const qint64 wanted = between(0, 2 * meanDone);
            while (doneCount(run) < wanted && worker.state() == QProcess::Running) {
                worker.waitForReadyRead(50);
                collect(worker, run);
            }
            // Up to 3 ms more, so the kill falls inside the record after the last one counted.
            QThread::usleep(between(0, 3000));
        }
        worker.kill(); // SIGKILL
        worker.waitForFinished();
        // Reads the lines still buffered after the kill; an unfinished last line stays unread.
        collect(worker, run);
        run.exitCode = worker.exitCode();
        run.status = worker.exitStatus();
        // Only the last 3000 characters of stderr are kept for failure messages.
        run.errors = QString::fromUtf8(worker.readAllStandardError()).right(3000);
        return run;
    }

    // Waits at most 120 s; a worker still running then is not killed here.
    Run runToEnd(const QStringList& arguments) {
        Run run;
        QProcess worker;
        worker.start(QStringLiteral(CRASH_WORKER_EXE), arguments);
        worker.waitForFinished(120000);
        collect(worker, run);
        run.exitCode = worker.exitCode();
        run.status = worker.exitStatus();
        run.errors = QString::fromUtf8(worker.readAllStandardError()).right(3000);
        return run;
    }

    // Each round uses seed + round, so every run does different work yet can be repeated from the
    // printed seed.
    void killLoop(const QString& mode, int kills, int records) {
        const quint64 seed = seedFor(qPrintable(mode));
        const QString path = m_dir.filePath(mode + QStringLiteral(".db"));
        makeShop(path);
        Printed printed;
        const Printed none;
        int killed = 0;
        // Goes on until both counts are met: at least `kills` kills and at least `records`
        // distinct records reported done; records / kills (2000 / 200 = 10 for sales) sets how
        // many done records each kill waits for on average.
        for (int round = 0; killed < kills || printed.size() < records; ++round) {
            const Run run = killAtRandom(
                {mode, path, QStringLiteral("--seed"), QString::number(seed + quint64(round))},
                records / kills);
            // Only a SIGKILL gives CrashExit; a worker that finished first means the kill missed
            // the work.
            QVERIFY2(run.status == QProcess::CrashExit,
                     qPrintable(QStringLiteral("the worker ended by itself (%1): %2")
                                    .arg(run.exitCode)
                                    .arg(run.errors)));
            ++killed;
            addPrinted(run, printed);
            // The file is kept from round to round, so every check covers all records printed so
            // far; the table not under test gets no printed records and is checked only for
            // consistency.
            const QString problem = mode == QLatin1String("sale") ? checkShop(path, printed, none)
                                                                  : checkShop(path, none, printed);
            QVERIFY2(
                problem.isEmpty(),
                qPrintable(
                    QStringLiteral("after kill %1: %2\n%3").arg(killed).arg(problem, run.errors)));
        }
        qInfo("%d kills, %lld records reported done, all found whole", killed,
              static_cast<long long>(printed.size()));
    }

    // Counts rounds ending in a cut, not rounds: a cut point past the writes a run makes lets it
    // end with 0.
    void powerLossLoop(const QString& mode, int cuts) {
        const quint64 seed = seedFor(qPrintable(mode));
        const QString path = m_dir.filePath(mode + QStringLiteral("-power.db"));
        makeShop(path);
        // Given to the probe and to every run alike, so the probe's write count applies to each
        // run.
        const QStringList common{QStringLiteral("--count"), QStringLiteral("30"),
                                 QStringLiteral("--checkpoint-pages"), QStringLiteral("16")};
        // How many writes a whole run makes, so the cuts can fall anywhere in one.
        const QString probe = m_dir.filePath(mode + QStringLiteral("-probe.db"));
        makeShop(probe);
        // A cut point far beyond any run's writes lets the probe finish; its last line carries the
        // write count as its second word.
        const Run full = runToEnd(QStringList{mode, probe, QStringLiteral("--power-loss-at"),
                                              QStringLiteral("999999999")} +
                                  common);
        QVERIFY2(full.exitCode == 0, qPrintable(full.errors));
        const qint64 writes = full.lines.last().section(u' ', 1).toLongLong();
        // More writes than the 30 records is expected of a whole run.
        QVERIFY2(writes > 30, qPrintable(full.lines.join(u'\n')));

        Printed printed;
        const Printed none;
        int cut = 0;
        for (int round = 0; cut < cuts; ++round) {
            const Run run = runToEnd(QStringList{mode, path, QStringLiteral("--seed"),
                                                 QString::number(seed + quint64(round)),
                                                 QStringLiteral("--power-loss-at"),
                                                 QString::number(between(1, writes))} +
                                     common);
            // The VFS ends the process with _exit, a normal exit, so a cut shows as NormalExit
            // with code 87.
            QVERIFY2(run.status == QProcess::NormalExit &&
                         (run.exitCode == kPowerLossExit || run.exitCode == 0),
                     qPrintable(run.errors));
            if (run.exitCode == kPowerLossExit)
                ++cut;
            addPrinted(run, printed);
            const QString problem = mode == QLatin1String("sale") ? checkShop(path, printed, none)
                                                                  : checkShop(path, none, printed);
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("after power cut %1: %2\n%3")
                                                       .arg(cut)
                                                       .arg(problem, run.errors)));
        }
        qInfo("%d power cuts, %lld records reported done, all found whole", cut,
              static_cast<long long>(printed.size()));
    }

private slots:
    void salesSurviveKills() { killLoop(QStringLiteral("sale"), rounds(200), rounds(2000)); }

    void purchasesSurviveKills() { killLoop(QStringLiteral("purchase"), rounds(40), rounds(400)); }

    void salesSurvivePowerLoss() { powerLossLoop(QStringLiteral("sale"), rounds(60)); }

    void purchasesSurvivePowerLoss() { powerLossLoop(QStringLiteral("purchase"), rounds(20)); }

    // The cuts are no placebo: commits that are not flushed (synchronous=OFF) are lost by them,
    // and the checks above notice.
    void powerLossWithoutFlushLosesSales() {
        // Stops at the first problem found, or after 20 rounds; cut points between 40 and 100
        // writes.
        const quint64 seed = seedFor("unflushed");
        const QString path = m_dir.filePath(QStringLiteral("unflushed.db"));
        makeShop(path);
        Printed printed;
        QString problem;
        for (int round = 0; round < 20 && problem.isEmpty(); ++round) {
            const Run run =
                runToEnd({QStringLiteral("sale"), path, QStringLiteral("--seed"),
                          QString::number(seed + quint64(round)), QStringLiteral("--count"),
                          QStringLiteral("30"), QStringLiteral("--synchronous-off"),
                          QStringLiteral("--power-loss-at"), QString::number(between(40, 100))});
            QVERIFY2(run.exitCode == kPowerLossExit || run.exitCode == 0, qPrintable(run.errors));
            addPrinted(run, printed);
            problem = checkShop(path, printed, {});
        }
        // If no cut broke the checks, the power-loss cuts would not be shown to lose anything.
        QVERIFY2(!problem.isEmpty(), "no power cut lost an unflushed sale");
        qInfo("found: %s", qPrintable(problem));
    }

    // A restore replaces the ten tables in one transaction: killed at any moment, the shop holds
    // either its old data, untouched, or the whole backup; never a mix.
    void interruptedRestoreKeepsOldDataOrAll() {
        // The seed here only drives when each kill lands.
        seedFor("restore");
        const QString old = m_dir.filePath(QStringLiteral("restore-old.db"));
        makeShop(old);
        // 40 sales in the old data, so its fingerprint differs from the backup's.
        const Run sales = runToEnd(
            {QStringLiteral("sale"), old, QStringLiteral("--count"), QStringLiteral("40")});
        QVERIFY2(sales.exitCode == 0 && doneCount(sales) == 40, qPrintable(sales.errors));

        // The backup: a bigger shop of the same products, so the restore takes a while.
        const QString other = m_dir.filePath(QStringLiteral("restore-other.db"));
        makeShop(other);
        {
            DatabaseHelper helper(other);
            QSqlDatabase db = helper.database();
            sql::Transaction transaction(db);
            // Each sale has two lines of one unit of product 1 at 1500, matching total_item 2 and
            // total_harga 3000, so checkRecords accepts them.
            for (int i = 1; i <= 6000; ++i) {
                sql::exec(db,
                          QStringLiteral("INSERT INTO penjualan (id_penjualan, total_item, "
                                         "total_harga, bayar, diterima, created_at) "
                                         "VALUES (?, 2, 3000, 3000, 3000, "
                                         "'2026-12-01T10:00:00.000000')"),
                          {i});
                for (int line = 0; line < 2; ++line)
                    sql::exec(db,
                              QStringLiteral("INSERT INTO penjualan_detail (id_penjualan, "
                                             "id_produk, nama_produk, harga_jual, jumlah, "
                                             "subtotal) VALUES (?, 1, 'Barang 1', 1500, 1, 1500)"),
                              {i});
            }
            // 6000 sales of two units each take 12000 from product 1, keeping its stock equal to
            // what checkShop derives.
            sql::exec(db, QStringLiteral("UPDATE produk SET stok = stok - 12000 "
                                         "WHERE id_produk = 1"));
            transaction.commit();
            // The backup covers exactly the tables a restore replaces, the ones fingerprint reads.
            BackupRequest request;
            request.tables = backup_format::restoreTables();
            request.at = QDateTime::currentDateTime();
            request.folder = m_dir.path();
            request.fileName = QStringLiteral("backup_lain.json");
            backup_export::writeBackup(db, request);
        }
        const QString backup = m_dir.filePath(QStringLiteral("backup_lain.json"));

        // The data after a whole restore, and how long one takes.
        const QString whole = m_dir.filePath(QStringLiteral("restore-whole.db"));
        // A full restore on a copy gives the fingerprint a finished restore must leave, and the
        // time one takes.
        QVERIFY(copyFile(old, whole));
        QElapsedTimer clock;
        clock.start();
        const Run complete =
            runToEnd({QStringLiteral("restore"), whole, QStringLiteral("--backup"), backup});
        const qint64 restoreMs = clock.elapsed();
        QVERIFY2(complete.exitCode == 0 && complete.lines.contains("restored"),
                 qPrintable(complete.errors));
        const QByteArray before = fingerprint(old);
        const QByteArray after = fingerprint(whole);
        // Old and restored data must differ, or the rounds below could not tell a kept file from a
        // replaced one.
        QVERIFY(before != after);

        const QString path = m_dir.filePath(QStringLiteral("restore.db"));
        int kept = 0;
        int replaced = 0;
        const int kills = rounds(12);
        for (int round = 0; round < kills; ++round) {
            // Each round starts from a fresh copy of the old data.
            QVERIFY(copyFile(old, path));
            Run run;
            QProcess worker;
            worker.start(QStringLiteral(CRASH_WORKER_EXE),
                         {QStringLiteral("restore"), path, QStringLiteral("--backup"), backup});
            QVERIFY(worker.waitForStarted());
            // The timing starts once the worker reports it is restoring, so opening the file does
            // not eat into the window.
            while (!run.lines.contains("restoring") && worker.state() == QProcess::Running) {
                worker.waitForReadyRead(50);
                collect(worker, run);
            }
            // restoreMs is in milliseconds and usleep takes microseconds: a restore of 800 ms
            // gives a kill anywhere in the first 800000 µs.
            QThread::usleep(between(0, restoreMs * 1000));
            worker.kill();
            worker.waitForFinished();
            collect(worker, run);
            const QString errors = QString::fromUtf8(worker.readAllStandardError());

            const QString problem = checkShop(path, {}, {});
            QVERIFY2(problem.isEmpty(), qPrintable(problem + u'\n' + errors));
            const QByteArray now = fingerprint(path);
            QVERIFY2(
                now == before || now == after,
                qPrintable(
                    QStringLiteral("kill %1 left a mix of old and restored data").arg(round + 1)));
            // A worker that printed "restored" had committed, so only the restored data may be
            // found.
            if (run.lines.contains("restored"))
                QCOMPARE(now, after);
            (now == before ? kept : replaced) += 1;
        }
        qInfo("%d kills during a restore: %d left the old data, %d the restored", kills, kept,
              replaced);
        // Kills that all land after the commit would not show the old data kept; no count of
        // replaced files is required.
        QVERIFY2(kept > 0, "no kill landed before the restore's commit");
    }
};

QTEST_GUILESS_MAIN(TestCrashConsistency)
#include "test_crash_consistency.moc"
