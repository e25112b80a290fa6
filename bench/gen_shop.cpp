// gen_shop: writes a large, made-up shop into a database file for the benchmarks.

#include "shop_generator.h"

#include "core/exceptions/app_exceptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

// Every error message goes to stderr with the "gen_shop: " prefix.
void complain(const QString& text) {
    std::fprintf(stderr, "gen_shop: %s\n", qPrintable(text));
}

// A whole number from an option, or nothing (after saying why) when it is not one in range.
std::optional<qint64> number(const QCommandLineParser& parser, const QString& option, qint64 min,
                             qint64 max) {
    // toLongLong fails on empty, non-numeric or overflowing text; that, or a value out of range,
    // prints the text given and returns nothing, e.g. --days 0 reports that it must be from 1 to
    // 3660.
    bool ok = false;
    const qint64 value = parser.value(option).toLongLong(&ok);
    if (!ok || value < min || value > max) {
        complain(QStringLiteral("--%1 must be a whole number from %2 to %3, not \"%4\"")
                     .arg(option)
                     .arg(min)
                     .arg(max)
                     .arg(parser.value(option)));
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gen_shop"));

    // The help text and each option's default come from a default ShopPlan, so an option that is
    // left out parses back to that plan's value.
    const ShopPlan defaults;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a large shop into a new database file, the same file for the same "
                       "options. Sales end on %1.")
            .arg(defaults.lastDay.toString(Qt::ISODate)));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("out"), QStringLiteral("Database file to write (required)."),
         QStringLiteral("file")},
        {QStringLiteral("force"), QStringLiteral("Replace the file if it exists.")},
        {QStringLiteral("seed"), QStringLiteral("Random seed (default %1).").arg(defaults.seed),
         QStringLiteral("n"), QString::number(defaults.seed)},
        {QStringLiteral("products"),
         QStringLiteral("Number of products (default %1).").arg(defaults.products),
         QStringLiteral("n"), QString::number(defaults.products)},
        {QStringLiteral("days"),
         QStringLiteral("Days of sales, purchases and expenses (default %1).").arg(defaults.days),
         QStringLiteral("n"), QString::number(defaults.days)},
        {QStringLiteral("sales-per-day"),
         QStringLiteral("Sales per day (default %1).").arg(defaults.salesPerDay),
         QStringLiteral("n"), QString::number(defaults.salesPerDay)},
        {QStringLiteral("style"),
         QStringLiteral("kelontong (a grocery, the default) or bangunan (a hardware and "
                        "electrical shop with other names, codes, barcodes, categories and "
                        "buying habits)."),
         QStringLiteral("kelontong|bangunan"), QStringLiteral("kelontong")},
        {QStringLiteral("schema-version"),
         QStringLiteral("12 for the current schema, 1 for the oldest layout (default 12)."),
         QStringLiteral("12|1"), QStringLiteral("12")},
    });
    // process() prints the help or an option error and ends the program by itself.
    parser.process(app);

    // Usage mistakes exit with 2, file and generation failures below exit with 1, and success
    // returns 0.
    if (!parser.positionalArguments().isEmpty()) {
        complain(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
        return 2;
    }
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty()) {
        complain(QStringLiteral("--out FILE is required"));
        return 2;
    }

    const QString style = parser.value(QStringLiteral("style"));
    if (style != QLatin1String("kelontong") && style != QLatin1String("bangunan")) {
        complain(QStringLiteral("--style must be kelontong or bangunan, not \"%1\"").arg(style));
        return 2;
    }
    // The style picks the base plan, and the numeric options below then overwrite its fields.
    ShopPlan plan = ShopPlan::forStyle(style == QLatin1String("bangunan") ? ShopStyle::Bangunan
                                                                          : ShopStyle::Kelontong);
    bool ok = false;
    // The seed is parsed on its own because it is unsigned 64-bit, while number() reads qint64.
    plan.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
    if (!ok) {
        complain(QStringLiteral("--seed must be a whole number from 0 to 18446744073709551615"));
        return 2;
    }
    const auto products = number(parser, QStringLiteral("products"), 1, 999999);
    const auto days = number(parser, QStringLiteral("days"), 1, 3660);
    const auto salesPerDay = number(parser, QStringLiteral("sales-per-day"), 0, 100000);
    const auto version = number(parser, QStringLiteral("schema-version"), 1, 12);
    // All four options are parsed first, so each bad one prints its own message before the exit.
    if (!products || !days || !salesPerDay || !version)
        return 2;
    // The range 1–12 only rejects non-numbers and outliers; a value such as 5 passes it and is
    // stopped here.
    if (*version != 12 && *version != 1) {
        complain(QStringLiteral("--schema-version must be 12 or 1"));
        return 2;
    }
    plan.products = int(*products);
    plan.days = int(*days);
    plan.salesPerDay = int(*salesPerDay);
    plan.schemaVersion = int(*version);

    // The absolute path with native separators, used only in messages.
    const QString shownPath = QDir::toNativeSeparators(QFileInfo(out).absoluteFilePath());
    // An existing path is refused without --force, and with it unless it is a regular file, so a
    // directory is never removed.
    if (QFileInfo::exists(out)) {
        if (!parser.isSet(QStringLiteral("force"))) {
            complain(QStringLiteral("%1 exists; use --force to replace it").arg(shownPath));
            return 1;
        }
        if (!QFileInfo(out).isFile()) {
            complain(QStringLiteral("%1 is not a file").arg(shownPath));
            return 1;
        }
    }
    // With --force the removal runs even when nothing exists yet; if the file is still there
    // afterwards, the program exits with 1.
    if (parser.isSet(QStringLiteral("force"))) {
        ShopGenerator::removeDatabaseFiles(out);
        if (QFileInfo::exists(out)) {
            complain(QStringLiteral("cannot remove %1").arg(shownPath));
            return 1;
        }
    }

    ShopGenerator::Summary summary;
    // AppError is caught first so that its own message() is printed.
    try {
        summary = ShopGenerator(plan).write(out);
    } catch (const AppError& error) {
        complain(error.message());
        return 1;
    } catch (const std::exception& error) {
        complain(QString::fromUtf8(error.what()));
        return 1;
    }

    // summary.fileBytes is divided by 1024², then each table's row count is listed with the name
    // left-aligned in 26 columns and the count right-aligned in 10.
    std::printf("Wrote %s (%s, schema version %d, seed %llu) in %.2f s, %.1f MB\n",
                qPrintable(shownPath), qPrintable(style), plan.schemaVersion,
                static_cast<unsigned long long>(plan.seed), summary.seconds,
                double(summary.fileBytes) / (1024.0 * 1024.0));
    for (const auto& [table, count] : summary.rows)
        std::printf("  %-26s %10lld\n", qPrintable(table), count);
    return 0;
}
