#pragma once

#include <QDate>
#include <QtGlobal>

// What kind of shop is generated. Each kind has its own names, codes, barcodes, categories and
// buying habits, so that a figure measured on both does not hang on one generator's patterns.
enum class ShopStyle {
    // A grocery: "<noun> <brand> <variant> <size>" names, codes P000001.., EAN-13 barcodes
    // starting with 899, 200 categories, sales spread over the catalogue.
    Kelontong,
    // A hardware and electrical shop: "<BRAND> <item> <spec> <size>" names with non-ASCII signs
    // (Ø, ×, ²), codes by category (TB012-00345), EAN-13/EAN-8/UPC-A/in-store/absent barcodes,
    // 60 categories of very different sizes, a few products that sell most, larger baskets.
    Bangunan,
};

// The size and shape of a generated shop. The defaults are the full-size shop of the benchmarks.
struct ShopPlan {
    ShopStyle style = ShopStyle::Kelontong;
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

    // The full-size shop of a style (a hardware shop has fewer categories).
    static ShopPlan forStyle(ShopStyle style) {
        ShopPlan plan;
        plan.style = style;
        if (style == ShopStyle::Bangunan)
            plan.categories = 60;
        return plan;
    }
};
