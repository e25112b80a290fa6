/*
 * Finds or builds the databases the benchmarks run on. folder() returns the kept folder named by
 * TARVO_BENCH_DATA, or else a temporary folder made once per process. shopFile() names a file
 * after every setting of the plan and runs ShopGenerator only when no file of that name exists
 * yet. fullShop() and ShopCopy both reach their files through shopFile(). A ShopCopy copies the
 * cached file into its own temporary subfolder, so a benchmark that writes never changes the
 * cached file.
 */
#include "bench_data.h"

#include "shop_generator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <stdexcept>

QString BenchData::folder() {
    const QString configured = qEnvironmentVariable("TARVO_BENCH_DATA");
    if (!configured.isEmpty()) {
        if (!QDir().mkpath(configured))
            throw std::runtime_error("cannot create TARVO_BENCH_DATA folder " +
                                     configured.toStdString());
        return QDir(configured).absolutePath();
    }
    // The static is made on the first call that finds no TARVO_BENCH_DATA and lives until the
    // program ends, so every later call returns the same folder; the XXXXXX is replaced with
    // random characters.
    static QTemporaryDir temporary(QDir::temp().filePath(QStringLiteral("tarvo-bench-XXXXXX")));
    if (!temporary.isValid())
        throw std::runtime_error("cannot create a temporary folder for the benchmark data");
    return temporary.path();
}

QString BenchData::shopFile(const ShopPlan& plan) {
    // Every input of the content is in the name, so a file made for other settings or by an
    // older generator is never picked up.
    const QString style =
        plan.style == ShopStyle::Bangunan ? QStringLiteral("bangunan-") : QString();
    // Each .arg fills the lowest placeholder still left, so the values go to %1 through %11 in
    // call order and %11 takes the style prefix: a Bangunan plan gives "shop-bangunan-v12-…" and
    // the grocery gives "shop-v12-…".
    const QString name = QStringLiteral("shop-%11v%1-seed%2-p%3-c%4-m%5-s%6-d%7-n%8-%9-f%10.db")
                             .arg(plan.schemaVersion)
                             .arg(plan.seed)
                             .arg(plan.products)
                             .arg(plan.categories)
                             .arg(plan.members)
                             .arg(plan.suppliers)
                             .arg(plan.days)
                             .arg(plan.salesPerDay)
                             .arg(plan.lastDay.toString(QStringLiteral("yyyyMMdd")))
                             .arg(ShopGenerator::kFormat)
                             .arg(style);
    const QString path = QDir(folder()).filePath(name);
    // An existing file counts as finished, since only the rename below gives a file this name.
    if (QFileInfo::exists(path))
        return path;

    // Written under another name first, so an interrupted run leaves no file that looks finished.
    const QString partial = path + QStringLiteral(".part");
    // Clears what a run stopped before its rename left behind, so the generator starts with no
    // file.
    ShopGenerator::removeDatabaseFiles(partial);
    std::fprintf(stderr, "Generating %s ...\n", qPrintable(QDir::toNativeSeparators(path)));
    const ShopGenerator::Summary summary = ShopGenerator(plan).write(partial);
    // When the rename fails the partial file is removed too, so nothing is left under either name.
    if (!QFile::rename(partial, path)) {
        ShopGenerator::removeDatabaseFiles(partial);
        throw std::runtime_error("cannot rename the generated file to " + path.toStdString());
    }
    std::fprintf(stderr, "Generated in %.1f s, %.1f MB\n", summary.seconds,
                 double(summary.fileBytes) / (1024.0 * 1024.0));
    return path;
}

QString BenchData::fullShop(int schemaVersion, ShopStyle style) {
    ShopPlan plan = ShopPlan::forStyle(style);
    plan.schemaVersion = schemaVersion;
    return shopFile(plan);
}

ShopCopy::ShopCopy(const ShopPlan& plan)
    : m_dir(QDir(BenchData::folder()).filePath(QStringLiteral("copy-XXXXXX"))) {
    const QString source = BenchData::shopFile(plan);
    m_path = m_dir.filePath(QStringLiteral("pos_database.db"));
    // The copy is made only into a folder that was created; QFile::copy does not overwrite, and a
    // fresh temporary folder holds no file of that name.
    if (!m_dir.isValid() || !QFile::copy(source, m_path))
        throw std::runtime_error("cannot copy the shop");
}
