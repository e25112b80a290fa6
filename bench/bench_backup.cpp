// Backups and the JSON restore on the one-year grocery (100,000 products, 109,500 sales with
// 492,499 lines): time and the resident memory they add at their peak.

#include "bench_data.h"
#include "bench_stats.h"
#include "core/backup/backup_export.h"
#include "core/backup/backup_format.h"
#include "core/database/background_read.h"
#include "core/database/sql.h"
#include "core/services/database_restore.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

// A value of /proc/self/status in KiB (Linux), 0 where unknown.
long statusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Starts a new peak: the kernel sets the high-water mark back to the current resident size.
long resetPeakKiB() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKiB("VmRSS:");
}

// One working copy of the shop for the whole run; the backups only read it.
const ShopCopy& shop() {
    static const ShopCopy copy(ShopPlan::forStyle(ShopStyle::Kelontong));
    return copy;
}

QString backupOf(const QString& databaseFile, BackupFormat format, const QString& folder) {
    BackupRequest request;
    request.tables = backup_format::restoreTables();
    request.format = format;
    request.at = QDateTime(QDate(2026, 11, 30), QTime(22, 0));
    request.folder = folder;
    request.fileName = backup_format::fileName(request.at, format);
    QString path;
    background_read::withConnection(databaseFile, [&](const QSqlDatabase& db) {
        sql::Transaction snapshot(db);
        path = backup_export::writeBackup(db, request);
    });
    return path;
}

void BM_Backup(benchmark::State& state) {
    const auto format = BackupFormat(state.range(0));
    QTemporaryDir folder;
    const long before = resetPeakKiB();
    QString path;
    for (auto _ : state)
        path = backupOf(shop().path(), format, folder.path());
    state.counters["file_MiB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_growth_MiB"] = double(statusKiB("VmHWM:") - before) / 1024.0;
}
BENCHMARK(BM_Backup)
    ->ArgName("json0_sql1_csv2")
    ->Arg(int(BackupFormat::Json))
    ->Arg(int(BackupFormat::Sql))
    ->Arg(int(BackupFormat::Csv))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// What DatabaseRestore::restoreFile does after the confirmation, step by step on this thread: the
// checks of the file, the safety backup of the current data, then the ten tables replaced in one
// transaction on a write connection of its own.
void BM_RestoreJson(benchmark::State& state) {
    static QTemporaryDir source;
    static const QString file = backupOf(shop().path(), BackupFormat::Json, source.path());
    const ShopCopy target(ShopPlan::forStyle(ShopStyle::Kelontong));
    QTemporaryDir safety;
    database_restore::TableColumns columns;
    background_read::withConnection(target.path(), [&](const QSqlDatabase& db) {
        columns = database_restore::tableColumns(db);
    });
    const long before = resetPeakKiB();
    std::vector<double> check, safetyMs, replace, checkCpu, safetyCpu, replaceCpu;
    // Wall and CPU time of one step.
    auto timed = [](std::vector<double>& wall, std::vector<double>& cpu, const auto& step) {
        const auto start = bench_stats::SteadyClock::now();
        const double cpuStart = bench_stats::threadCpuMilliseconds();
        step();
        cpu.push_back(bench_stats::threadCpuMilliseconds() - cpuStart);
        wall.push_back(bench_stats::millisecondsSince(start));
    };
    for (auto _ : state) {
        timed(check, checkCpu, [&] {
            QFile checked(file);
            checked.open(QIODevice::ReadOnly);
            database_restore::checkBackup(checked, columns);
        });
        timed(safetyMs, safetyCpu,
              [&] { backupOf(target.path(), BackupFormat::Json, safety.path()); });
        timed(replace, replaceCpu, [&] {
            background_read::withConnection(
                target.path(),
                [&](const QSqlDatabase& db) {
                    QFile input(file);
                    input.open(QIODevice::ReadOnly);
                    sql::Transaction transaction(db);
                    database_restore::replaceTables(db, input, columns);
                    transaction.commit();
                },
                background_read::Access::ReadWrite);
        });
    }
    state.counters["check_ms"] = bench_stats::median(check);
    state.counters["safety_backup_ms"] = bench_stats::median(safetyMs);
    state.counters["replace_ms"] = bench_stats::median(replace);
    state.counters["check_cpu_ms"] = bench_stats::median(checkCpu);
    state.counters["safety_backup_cpu_ms"] = bench_stats::median(safetyCpu);
    state.counters["replace_cpu_ms"] = bench_stats::median(replaceCpu);
    state.counters["file_MiB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_growth_MiB"] = double(statusKiB("VmHWM:") - before) / 1024.0;
}
BENCHMARK(BM_RestoreJson)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
