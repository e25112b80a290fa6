#pragma once

#include <QDate>
#include <QtGlobal>

// The size and shape of a generated shop. The defaults are the full-size shop of the benchmarks.
struct ShopPlan {
    quint64 seed = 20261130;
    int products = 100000;
    int categories = 200;
    int members = 2000;
    int suppliers = 100;
    // Sales run for `days` days ending with `lastDay`; a fixed end keeps the file the same
    // whenever it is generated.
    int days = 365;
    int salesPerDay = 300;
    QDate lastDay = QDate(2026, 11, 30);
    // 12: the program's current schema. 1: the oldest layout, which an open must upgrade.
    int schemaVersion = 12;
};
