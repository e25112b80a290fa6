#pragma once

#include "shop_plan.h"

#include <QString>
#include <QTemporaryDir>

// The data files the benchmarks run on. They live in the folder named by TARVO_BENCH_DATA, where
// they are kept and reused by later runs, or else in a temporary folder removed at exit.
class BenchData final {
public:
    static QString folder();
    // The file for the plan, generated on the first request of the run (or found in the
    // TARVO_BENCH_DATA folder). Throws std::runtime_error when it cannot be generated.
    static QString shopFile(const ShopPlan& plan);
    // The full-size shop of a style with the given schema version (12 or 1).
    static QString fullShop(int schemaVersion, ShopStyle style = ShopStyle::Kelontong);
};

// A working copy of a generated shop (the cached file stays as generated), in the benchmark data
// folder so that it sits on the same disk. Throws std::runtime_error when it cannot be made.
class ShopCopy final {
public:
    explicit ShopCopy(const ShopPlan& plan);
    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
