/*
 * Implements the store-set, product-add and demo-products commands. run first checks the shape of
 * the command line; demo-products then prints the built-in catalogue as JSON or SQL without
 * touching a database. store-set loads a store's settings, applies the JSON file and then the
 * flags from settingFlags(), checks the result and saves it inside one transaction. product-add
 * parses every record of its JSON file before opening the database, then saves them in one
 * transaction. Bad input exits with ExitUsage; an exception from the database exits with
 * ExitFailure. The single settingFlags() table both registers the options and applies them, so
 * each flag is defined only once.
 */
#include "app/store_commands.h"

#include "app/command_line.h"
#include "catalog/demo_catalog.h"
#include "catalog/store_catalog.h"
#include "common/system_clock.h"
#include "storage/account_store.h"
#include "storage/cloud_database.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <functional>
#include <optional>

namespace tarvo::cloud {

namespace {

const QString storeSet = QStringLiteral("store-set");
const QString productAdd = QStringLiteral("product-add");
const QString demoProducts = QStringLiteral("demo-products");

void printLine(std::FILE* stream, const QString& text) {
    // Flushes at once so that messages keep their order when stdout and stderr share a terminal.
    std::fputs(qUtf8Printable(text + u'\n'), stream);
    std::fflush(stream);
}

// Returns the code so that callers can write `return fail(...)`.
int fail(ExitCode code, const QString& message) {
    printLine(stderr, QStringLiteral("tarvo-cloud: ") + message);
    return code;
}

// Thrown from inside the transaction lambda to abort it. It does not derive from std::exception,
// so its own catch turns it into ExitUsage rather than ExitFailure.
struct UsageProblem {
    QString message;
};

// One command-line flag of store-set and how it changes the settings. Each returns a message
// when its value is not acceptable.
struct SettingFlag {
    QCommandLineOption option;
    std::function<std::optional<QString>(StoreSettings&, const QString&)> apply;
};

// Trims first, so " 12 " gives 12, while "1.5", "" and "abc" give nothing.
std::optional<qint64> wholeNumber(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> number(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString needs(const QString& flag, const QString& what) {
    return QStringLiteral("--%1 needs %2").arg(flag, what);
}

// Binds a flag to a qint64 member through a member pointer. Any whole number is stored here,
// including zero and negative values.
SettingFlag integerFlag(const QString& name, const QString& help, qint64 StoreSettings::*field) {
    return {QCommandLineOption(name, help, QStringLiteral("n")),
            [name, field](StoreSettings& s, const QString& value) -> std::optional<QString> {
                const auto parsed = wholeNumber(value);
                if (!parsed)
                    return needs(name, QStringLiteral("a whole number"));
                s.*field = *parsed;
                return std::nullopt;
            }};
}

// The value must be at least 1: "--promo-produk-id 0" gives "--promo-produk-id needs an id of 1 or
// more".
SettingFlag idFlag(const QString& name, const QString& help,
                   std::optional<qint64> StoreSettings::*field) {
    return {QCommandLineOption(name, help, QStringLiteral("id")),
            [name, field](StoreSettings& s, const QString& value) -> std::optional<QString> {
                const auto parsed = wholeNumber(value);
                if (!parsed || *parsed < 1)
                    return needs(name, QStringLiteral("an id of 1 or more"));
                s.*field = *parsed;
                return std::nullopt;
            }};
}

// Never refuses a value; an empty or blank value clears the field.
SettingFlag textFlag(const QString& name, const QString& help, QString StoreSettings::*field) {
    return {QCommandLineOption(name, help, QStringLiteral("text")),
            [field](StoreSettings& s, const QString& value) -> std::optional<QString> {
                s.*field = value.trimmed();
                return std::nullopt;
            }};
}

// Position of --promo-aktif in settingFlags().
constexpr qsizetype promoAktifFlag = 1;

const QList<SettingFlag>& settingFlags() {
    // Built once, on first use. The order of the entries matters: index 1 must stay --promo-aktif
    // (see promoAktifFlag), and --promo-kode comes after it, so in a single pass the code would
    // override an explicit --promo-aktif.
    static const QList<SettingFlag> flags = {
        {QCommandLineOption(QStringLiteral("ppn"),
                            QStringLiteral("store-set: PPN rate in percent; 0 switches PPN off."),
                            QStringLiteral("percent")),
         [](StoreSettings& s, const QString& value) -> std::optional<QString> {
             const auto rate = number(value);
             if (!rate)
                 return needs(QStringLiteral("ppn"), QStringLiteral("a number"));
             s.ppnPersen = *rate;
             // "0" stores rate 0 with PPN off; "11" stores 11 with PPN on; a negative rate is
             // stored as given, with PPN off.
             s.ppnAktif = *rate > 0;
             return std::nullopt;
         }},
        {QCommandLineOption(QStringLiteral("promo-aktif"),
                            QStringLiteral("store-set: 1 or 0 switches the promotion on or off "
                                           "(a --promo-kode switches it on by itself)."),
                            QStringLiteral("0|1")),
         [](StoreSettings& s, const QString& value) -> std::optional<QString> {
             // The value is not trimmed, so " 1", "true" and "yes" are refused.
             if (value != QLatin1String("0") && value != QLatin1String("1"))
                 return needs(QStringLiteral("promo-aktif"), QStringLiteral("0 or 1"));
             s.promoAktif = value == QLatin1String("1");
             return std::nullopt;
         }},
        {QCommandLineOption(QStringLiteral("promo-kode"),
                            QStringLiteral("store-set: the promotion code (matched ignoring "
                                           "letter case)."),
                            QStringLiteral("code")),
         [](StoreSettings& s, const QString& value) -> std::optional<QString> {
             s.promoKode = value.trimmed();
             // An empty code switches the promotion off.
             s.promoAktif = !s.promoKode.isEmpty();
             return std::nullopt;
         }},
        {QCommandLineOption(QStringLiteral("promo-tipe"),
                            QStringLiteral("store-set: persen, nominal or beli_x_gratis_y."),
                            QStringLiteral("type")),
         [](StoreSettings& s, const QString& value) -> std::optional<QString> {
             // Only lower-cased here; whether the type is known is left to settings.problem() when
             // the settings are checked.
             s.promoTipe = value.trimmed().toLower();
             return std::nullopt;
         }},
        {QCommandLineOption(QStringLiteral("promo-nilai"),
                            QStringLiteral("store-set: percent (persen) or Rupiah (nominal)."),
                            QStringLiteral("value")),
         [](StoreSettings& s, const QString& value) -> std::optional<QString> {
             const auto parsed = number(value);
             if (!parsed)
                 return needs(QStringLiteral("promo-nilai"), QStringLiteral("a number"));
             s.promoNilai = *parsed;
             return std::nullopt;
         }},
        {QCommandLineOption(QStringLiteral("promo-scope"),
                            QStringLiteral("store-set: semua, produk or kategori."),
                            QStringLiteral("scope")),
         [](StoreSettings& s, const QString& value) -> std::optional<QString> {
             s.promoScope = StoreSettings::normalisedScope(value);
             return std::nullopt;
         }},
        integerFlag(QStringLiteral("promo-min-belanja"),
                    QStringLiteral("store-set: minimum subtotal in Rupiah."),
                    &StoreSettings::promoMinBelanja),
        integerFlag(QStringLiteral("promo-kuota"),
                    QStringLiteral("store-set: how often the code may be used (0: no limit)."),
                    &StoreSettings::promoKuota),
        integerFlag(QStringLiteral("promo-terpakai"),
                    QStringLiteral("store-set: how often it has been used."),
                    &StoreSettings::promoTerpakai),
        idFlag(QStringLiteral("promo-produk-id"),
               QStringLiteral("store-set: the product of scope produk."),
               &StoreSettings::promoProdukId),
        idFlag(QStringLiteral("promo-kategori-id"),
               QStringLiteral("store-set: the category of scope kategori."),
               &StoreSettings::promoKategoriId),
        integerFlag(QStringLiteral("promo-buy-qty"),
                    QStringLiteral("store-set: beli_x_gratis_y: units to buy."),
                    &StoreSettings::promoBuyQty),
        integerFlag(QStringLiteral("promo-get-qty"),
                    QStringLiteral("store-set: beli_x_gratis_y: units free."),
                    &StoreSettings::promoGetQty),
        textFlag(QStringLiteral("promo-mulai"), QStringLiteral("store-set: first day, yyyy-MM-dd."),
                 &StoreSettings::promoMulai),
        textFlag(QStringLiteral("promo-selesai"),
                 QStringLiteral("store-set: last day, yyyy-MM-dd."), &StoreSettings::promoSelesai),
        textFlag(QStringLiteral("promo-jam-mulai"),
                 QStringLiteral("store-set: from this hour, HH:mm."),
                 &StoreSettings::promoJamMulai),
        textFlag(QStringLiteral("promo-jam-selesai"),
                 QStringLiteral("store-set: until this hour, HH:mm."),
                 &StoreSettings::promoJamSelesai),
        textFlag(QStringLiteral("alamat"), QStringLiteral("store-set: the store's address."),
                 &StoreSettings::alamat),
        textFlag(QStringLiteral("telepon"), QStringLiteral("store-set: the store's telephone."),
                 &StoreSettings::telepon),
        textFlag(QStringLiteral("zona-waktu"),
                 QStringLiteral("store-set: time zone of the promotion's dates and hours "
                                "(default Asia/Jakarta)."),
                 &StoreSettings::zonaWaktu),
    };
    return flags;
}

// Returns the top-level array or object of the file. On failure it returns nothing and puts the
// message for the user in `problem`.
std::optional<QJsonValue> readJsonFile(const QString& path, QString& problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        problem = QStringLiteral("%1 is not JSON: %2").arg(path, error.errorString());
        return std::nullopt;
    }
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// The JSON file is applied before the flags, so a flag overrides the same key from the file.
int runStoreSet(const QCommandLineParser& parser, const std::optional<QString>& jsonFile,
                const QString& databaseFile, const QString& storeName) {
    std::optional<QJsonObject> fromFile;
    if (jsonFile) {
        QString problem;
        const auto value = readJsonFile(*jsonFile, problem);
        if (!value)
            return fail(ExitUsage, problem);
        if (!value->isObject())
            return fail(ExitUsage, QStringLiteral("%1 must hold a JSON object").arg(*jsonFile));
        fromFile = value->toObject();
    }

    // The database is opened only after the file has been read and parsed.
    CloudDatabase database(databaseFile);
    const SystemClock clock;
    try {
        database.open();
        AccountStore accounts(database);
        StoreCatalog catalog(database);
        // A refusal undoes everything, the creation of a new store included.
        database.inTransaction([&] {
            // Creates the store when no store has that name, so store-set can also create a new
            // store.
            const qint64 storeId = accounts.ensureStore(storeName, clock.now());
            StoreSettings settings = catalog.settings(storeId);
            if (fromFile) {
                if (const auto problem = settings.apply(*fromFile))
                    throw UsageProblem{*problem};
            }
            for (const SettingFlag& flag : settingFlags()) {
                if (!parser.isSet(flag.option))
                    continue;
                if (const auto problem = flag.apply(settings, parser.value(flag.option)))
                    throw UsageProblem{*problem};
            }
            // An explicit --promo-aktif wins over the switch implied by --promo-kode.
            const SettingFlag& aktif = settingFlags().at(promoAktifFlag);
            if (parser.isSet(aktif.option))
                aktif.apply(settings, parser.value(aktif.option));
            // Checks the settings as a whole, after every change has been applied.
            if (const auto problem = settings.problem())
                throw UsageProblem{*problem};
            catalog.saveSettings(storeId, settings, clock.now());
        });
    } catch (const UsageProblem& problem) {
        return fail(ExitUsage, problem.message);
    } catch (const std::exception& error) {
        return fail(ExitFailure, QString::fromUtf8(error.what()));
    }
    printLine(stdout, QStringLiteral("tarvo-cloud: settings of %1 saved").arg(storeName));
    return ExitSuccess;
}

// Every category and product is parsed before the database is opened, so a bad entry leaves the
// database untouched.
int runProductAdd(const QString& jsonFile, const QString& databaseFile, const QString& storeName) {
    QString problem;
    const auto value = readJsonFile(jsonFile, problem);
    if (!value)
        return fail(ExitUsage, problem);

    // A list of products, or {"kategori": [...], "produk": [...]} as the demo-products output.
    QJsonArray kategoriList;
    QJsonArray produkList;
    // A top-level array holds products only; no categories are read from it.
    if (value->isArray()) {
        produkList = value->toArray();
    } else {
        // A missing key gives an empty list, and an entry that is not an object becomes an empty
        // object, which is left for fromJson to accept or refuse.
        const QJsonObject object = value->toObject();
        kategoriList = object.value(QStringLiteral("kategori")).toArray();
        produkList = object.value(QStringLiteral("produk")).toArray();
    }
    QList<CategoryRecord> categories;
    for (const QJsonValue& item : std::as_const(kategoriList)) {
        const auto category = CategoryRecord::fromJson(item.toObject(), &problem);
        if (!category)
            return fail(ExitUsage, problem);
        categories.append(*category);
    }
    QList<ProductRecord> products;
    for (const QJsonValue& item : std::as_const(produkList)) {
        const auto product = ProductRecord::fromJson(item.toObject(), &problem);
        if (!product)
            return fail(ExitUsage, problem);
        products.append(*product);
    }
    // A file that holds only categories is accepted.
    if (products.isEmpty() && categories.isEmpty())
        return fail(ExitUsage, QStringLiteral("%1 holds no products").arg(jsonFile));

    CloudDatabase database(databaseFile);
    const SystemClock clock;
    try {
        database.open();
        AccountStore accounts(database);
        StoreCatalog catalog(database);
        database.inTransaction([&] {
            const qint64 storeId = accounts.ensureStore(storeName, clock.now());
            // Categories are saved before products, all in the same transaction.
            for (const CategoryRecord& category : std::as_const(categories))
                catalog.saveCategory(storeId, category, clock.now());
            for (const ProductRecord& product : std::as_const(products))
                catalog.saveProduct(storeId, product, clock.now());
        });
    } catch (const std::exception& error) {
        return fail(ExitFailure, QString::fromUtf8(error.what()));
    }
    printLine(stdout, QStringLiteral("tarvo-cloud: %1 products and %2 categories saved for %3")
                          .arg(products.size())
                          .arg(categories.size())
                          .arg(storeName));
    return ExitSuccess;
}

} // namespace

bool StoreCommands::handles(const QString& command) {
    return command == storeSet || command == productAdd || command == demoProducts;
}

QCommandLineOption StoreCommands::jsonOption() {
    return QCommandLineOption(
        QStringLiteral("json"),
        QStringLiteral("store-set, product-add: read the FILE given after the command; "
                       "demo-products: print JSON (the default)."));
}

QCommandLineOption StoreCommands::sqlOption() {
    return QCommandLineOption(QStringLiteral("sql"),
                              QStringLiteral("demo-products: print SQL for the program's local "
                                             "database (with the demo members and suppliers) "
                                             "instead of JSON."));
}

// --json is left out because it is shared with other commands; --sql is listed as one of these
// commands' options.
QList<QCommandLineOption> StoreCommands::options() {
    QList<QCommandLineOption> list;
    for (const SettingFlag& flag : settingFlags())
        list << flag.option;
    list << sqlOption();
    return list;
}

int StoreCommands::run(const QString& command, const QCommandLineParser& parser,
                       const QStringList& positional, const QString& databaseFile,
                       const QString& storeName) {
    const bool json = parser.isSet(jsonOption());
    // demo-products needs neither --db nor --store, so it is handled before those are checked.
    if (command == demoProducts) {
        if (!positional.isEmpty())
            return fail(ExitUsage, QStringLiteral("demo-products takes no arguments"));
        if (json && parser.isSet(sqlOption()))
            return fail(ExitUsage, QStringLiteral("--json and --sql do not go together"));
        if (parser.isSet(sqlOption()))
            std::fputs(qUtf8Printable(DemoCatalog::toLocalSql()), stdout);
        else
            printLine(stdout,
                      QString::fromUtf8(
                          QJsonDocument(DemoCatalog::toJson()).toJson(QJsonDocument::Indented)));
        std::fflush(stdout);
        return ExitSuccess;
    }

    if (databaseFile.isEmpty())
        return fail(ExitUsage, QStringLiteral("--db FILE is required"));
    if (storeName.isEmpty())
        return fail(ExitUsage,
                    QStringLiteral("%1 needs --store with the store's name").arg(command));
    if (parser.isSet(sqlOption()))
        return fail(ExitUsage, QStringLiteral("--sql applies to demo-products only"));
    // The only accepted forms are --json with exactly one file, or no --json and no file.
    // "store-set --json a.json" passes; "store-set a.json" and "--json a b" are refused.
    if (json != (positional.size() == 1) || positional.size() > 1)
        return fail(ExitUsage, QStringLiteral("%1 takes a file only as --json FILE").arg(command));
    const std::optional<QString> file =
        json ? std::optional<QString>(positional.first()) : std::nullopt;

    if (command == storeSet)
        return runStoreSet(parser, file, databaseFile, storeName);

    // product-add refuses store-set flags instead of silently ignoring them.
    for (const SettingFlag& flag : settingFlags()) {
        if (parser.isSet(flag.option))
            return fail(ExitUsage, QStringLiteral("--%1 applies to store-set only")
                                       .arg(flag.option.names().constFirst()));
    }
    // store-set has already returned, so a missing file is an error only for product-add.
    if (!file)
        return fail(ExitUsage, QStringLiteral("product-add needs --json FILE"));
    return runProductAdd(*file, databaseFile, storeName);
}

} // namespace tarvo::cloud
