// Opening the shop's database: the first open of an old file, which runs every upgrade step and
// builds the secondary indexes, and the everyday open of a current file.

#include "bench_data.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "shop_generator.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <exception>
#include <memory>

namespace {

// The open under test, with the checks that it did its work. Returns false (after marking the
// benchmark as failed) when it did not.
bool openAndCheck(benchmark::State& state, DatabaseHelper& helper) {
    try {
        state.ResumeTiming();
        const QSqlDatabase db = helper.database();
        state.PauseTiming();
        const auto version = sql::selectOne(db, QStringLiteral("PRAGMA user_version"));
        if (!version || version->first().toInt() != DatabaseHelper::kVersion) {
            state.SkipWithError("the file did not reach the current schema version");
            return false;
        }
        return true;
    } catch (const AppError& error) {
        state.SkipWithError(error.what());
        return false;
    }
}

void addFileSize(benchmark::State& state, const QString& path) {
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

// A full-size version-1 file: the upgrades to versions 2 to 12 (with the change of every sale and
// a code for every member) and the creation of the indexes, all in one transaction. Each
// iteration starts from a fresh copy of the old file; the copy is not timed.
void BM_OpenUpgradeVersion1(benchmark::State& state) {
    QString source;
    try {
        source = BenchData::fullShop(1);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    QTemporaryDir work;
    const QString target = work.filePath(QStringLiteral("pos_database.db"));
    addFileSize(state, source);
    for (auto _ : state) {
        state.PauseTiming();
        ShopGenerator::removeDatabaseFiles(target);
        if (!QFile::copy(source, target)) {
            state.SkipWithError("cannot copy the version-1 file");
            break;
        }
        auto helper = std::make_unique<DatabaseHelper>(target);
        if (!openAndCheck(state, *helper))
            break;
        helper.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenUpgradeVersion1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A full-size version-12 file as the program finds it at every start: the pragmas, the version
// check and the index statements that find their indexes present.
void BM_OpenVersion12(benchmark::State& state) {
    QString source;
    try {
        source = BenchData::fullShop(12);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    // A copy, so the cached file stays exactly as generated.
    QTemporaryDir work;
    const QString target = work.filePath(QStringLiteral("pos_database.db"));
    if (!QFile::copy(source, target)) {
        state.SkipWithError("cannot copy the version-12 file");
        return;
    }
    addFileSize(state, source);
    for (auto _ : state) {
        state.PauseTiming();
        auto helper = std::make_unique<DatabaseHelper>(target);
        if (!openAndCheck(state, *helper))
            break;
        helper.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenVersion12)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
