/*
 * Writes a generated shop into a new SQLite file, in either the current layout (version 12, on the
 * connection a DatabaseHelper opens) or the oldest layout (version 1, whose tables it creates from
 * old_schemas). write() validates the plan, refuses an existing file, picks the layout with
 * current() and deletes every partial file if anything throws. writeRows() fills the tables in a
 * fixed order inside one transaction. writeProducts() also caches each product's name and prices
 * in m_products, and the sale and purchase writers read that cache by product id. Each part of the
 * shop draws from its own random stream derived from the plan's seed, so changing one part leaves
 * the rows of the others unchanged.
 */
#include "shop_generator.h"

#include "bangunan_catalogue.h"
#include "core/database/db_helper.h"
#include "old_schemas.h"
#include "shop_random.h"
#include "sqlite_statement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace {

// Independent random streams, one per part of the shop.
enum Stream : quint64 { Catalogue = 1, Customers, Sales, Purchases, Expenses, Returns };

// Times within a day are kept as milliseconds since midnight, so opening hours are written as
// multiples of this.
constexpr qint64 kMsPerHour = 3600 * 1000;

// Twenty-five groups; writeCategories combines them with the eight kinds below before it adds a
// series number, so 200 names are distinct before any number is added.
const char* const kCategoryGroups[] = {"Makanan Ringan",   "Minuman",
                                       "Bahan Pokok",      "Bumbu Dapur",
                                       "Mi dan Pasta",     "Susu dan Olahan",
                                       "Roti dan Kue",     "Makanan Kaleng",
                                       "Makanan Beku",     "Perawatan Tubuh",
                                       "Perawatan Rambut", "Kesehatan",
                                       "Kebersihan Rumah", "Perlengkapan Bayi",
                                       "Alat Tulis",       "Peralatan Dapur",
                                       "Elektronik Kecil", "Kopi dan Teh",
                                       "Permen",           "Buah dan Sayur",
                                       "Daging dan Ikan",  "Telur",
                                       "Minuman Kemasan",  "Aksesori",
                                       "Kebutuhan Hewan"};
const char* const kCategoryKinds[] = {"",       " Lokal",  " Impor", " Premium",
                                      " Hemat", " Grosir", " Curah", " Organik"};

// The product writer hardcodes these four list sizes as divisors (40, 25, 20 and 10), and the
// static_asserts below guard them.
const char* const kNouns[] = {"Beras",
                              "Gula Pasir",
                              "Minyak Goreng",
                              "Tepung Terigu",
                              "Kopi Bubuk",
                              "Teh Celup",
                              "Susu Kental Manis",
                              "Mi Instan",
                              "Kecap Manis",
                              "Saus Sambal",
                              "Sabun Mandi",
                              "Sampo",
                              "Pasta Gigi",
                              "Deterjen",
                              "Air Mineral",
                              "Biskuit",
                              "Wafer",
                              "Keripik Kentang",
                              "Roti Tawar",
                              "Sarden",
                              "Kornet",
                              "Margarin",
                              "Santan",
                              "Garam",
                              "Merica Bubuk",
                              "Minuman Soda",
                              "Jus Jeruk",
                              "Susu UHT",
                              "Yoghurt",
                              "Cokelat Batang",
                              "Permen",
                              "Tisu",
                              "Popok Bayi",
                              "Pembalut",
                              "Sabun Cuci Piring",
                              "Pewangi Pakaian",
                              "Obat Nyamuk",
                              "Baterai",
                              "Korek Api",
                              "Lilin"};
const char* const kBrands[] = {"Sinar",     "Mawar",      "Rajawali", "Cendana",   "Pelangi",
                               "Nusantara", "Sari Murni", "Bintang",  "Garuda",    "Merapi",
                               "Anggrek",   "Kenanga",    "Samudra",  "Mentari",   "Cahaya",
                               "Permata",   "Lestari",    "Makmur",   "Sejahtera", "Harapan",
                               "Sentosa",   "Jaya Abadi", "Melati",   "Kencana",   "Dewata"};
const char* const kVariants[] = {"Original", "Premium",  "Spesial", "Ekstra", "Lite",
                                 "Pedas",    "Manis",    "Asin",    "Vanila", "Cokelat",
                                 "Stroberi", "Jeruk",    "Melon",   "Mint",   "Herbal",
                                 "Hemat",    "Keluarga", "Mini",    "Jumbo",  "Klasik"};
const char* const kSizes[] = {"50 g",   "100 g",  "250 g",  "500 g", "1 kg",
                              "200 ml", "330 ml", "600 ml", "1 L",   "isi 10"};
// 40 × 25 × 20 × 10 = 200000 distinct noun, brand, variant and size combinations.
constexpr qint64 kNameCombinations = qint64(std::size(kNouns)) * qint64(std::size(kBrands)) *
                                     qint64(std::size(kVariants)) * qint64(std::size(kSizes));
// Coprime with kNameCombinations, so that index -> combination is a bijection and names stay
// unique while looking shuffled.
constexpr qint64 kNameStride = 104729;
// writeProducts splits a combination as noun + 40·brand + 1000·variant + 20000·size, so resizing
// any list without changing those divisors would pick wrong or out-of-range entries.
static_assert(std::size(kNouns) == 40 && std::size(kBrands) == 25 && std::size(kVariants) == 20 &&
              std::size(kSizes) == 10);
// 200000 has no prime factors other than 2 and 5, so a stride that is odd and not a multiple of 5
// is coprime with it.
static_assert(kNameCombinations == 200000 && kNameStride % 2 != 0 && kNameStride % 5 != 0);

// Members get a first and last name from these lists, and an address from the streets and cities,
// in the grocery style.
const char* const kFirstNames[] = {
    "Budi", "Siti",   "Agus",  "Dewi",    "Rina",    "Andi",  "Wati",  "Joko", "Sri",  "Eko",
    "Ani",  "Hendra", "Yanti", "Bambang", "Lestari", "Rudi",  "Fitri", "Dian", "Made", "Ketut",
    "Putu", "Nur",    "Ahmad", "Indah",   "Rizky",   "Putri", "Fajar", "Ayu",  "Bayu", "Tika"};
const char* const kLastNames[] = {"Santoso",   "Wijaya",      "Saputra",   "Lestari",  "Hidayat",
                                  "Kurniawan", "Pratama",     "Susanto",   "Halim",    "Gunawan",
                                  "Setiawan",  "Nugroho",     "Rahmawati", "Siregar",  "Nasution",
                                  "Purba",     "Simanjuntak", "Harahap",   "Wibowo",   "Utomo",
                                  "Putra",     "Sari",        "Permana",   "Hakim",    "Suharto",
                                  "Salim",     "Tanjung",     "Sitompul",  "Manurung", "Ginting"};
const char* const kStreets[] = {"Merdeka",    "Sudirman",    "Diponegoro", "Gatot Subroto",
                                "Ahmad Yani", "Pahlawan",    "Kartini",    "Imam Bonjol",
                                "Gajah Mada", "Hayam Wuruk", "Veteran",    "Pemuda"};
const char* const kCities[] = {"Jakarta", "Bandung",  "Surabaya",  "Semarang",  "Yogyakarta",
                               "Medan",   "Makassar", "Denpasar",  "Palembang", "Malang",
                               "Bogor",   "Depok",    "Tangerang", "Bekasi",    "Solo"};
// Grocery-style supplier names are a company form, a brand and a tail, for example "CV Mawar
// Niaga".
const char* const kCompanyForms[] = {"PT", "CV", "UD"};
const char* const kCompanyTails[] = {"Jaya", "Abadi", "Makmur", "Distribusi", "Niaga", "Sentosa"};

// A returned sale's reason is drawn from this list with the Returns stream.
const char* const kReturnReasons[] = {"Barang rusak", "Salah beli", "Kedaluwarsa", "Kemasan bocor",
                                      ""};

// A daily expense's description and the bounds passed to between() for its amount in rupiah.
// writeExpenses rounds the amount down to a thousand.
struct ExpenseKind {
    const char* deskripsi;
    qint64 min;
    qint64 max;
};
// Between one and three of these are drawn per day. Rent and salaries are written separately on
// the first of each month.
const ExpenseKind kDailyExpenses[] = {
    {"Listrik", 150000, 600000},         {"Air PDAM", 50000, 200000},
    {"Plastik belanja", 30000, 150000},  {"Bensin pengiriman", 20000, 100000},
    {"Kebersihan", 20000, 80000},        {"Internet", 300000, 400000},
    {"Perbaikan rak", 50000, 500000},    {"Konsumsi karyawan", 25000, 120000},
    {"Alat tulis kantor", 15000, 90000}, {"Parkir dan retribusi", 5000, 30000}};

// The stored time-stamp form: ISO 8601 with six fractional digits, of which the last three are
// always zero, and no zone.
std::string stamp(const QDate& day, qint64 msOfDay) {
    // Example: msOfDay 32401234 gives 32401 seconds, which is 09:00:01, plus 234 ms, stored as
    // "T09:00:01.234000".
    const qint64 seconds = msOfDay / 1000;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02lld:%02lld:%02lld.%03lld000", day.year(),
                  day.month(), day.day(), seconds / 3600, seconds / 60 % 60, seconds % 60,
                  msOfDay % 1000);
    return text;
}

// Rounds up to the next multiple of step and leaves exact multiples as they are. For example,
// roundUp(10600, 500) computes 11099 / 500 = 22, which gives 11000.
qint64 roundUp(qint64 value, qint64 step) {
    return (value + step - 1) / step * step;
}

// A sale's discount percentage as an amount, halves away from zero (the till's rounding).
qint64 percentOf(qint64 amount, qint64 percent) {
    // Adding 50 before the integer division rounds halves upward for positive amounts. For
    // example, 10 × 5 % is 0.5, which becomes (50 + 50) / 100 = 1, and 12345 × 5 % = 617.25
    // becomes 617.
    return (amount * percent + 50) / 100;
}

// Draws count times of day, then sorts them, so within a day higher sale and purchase ids always
// carry later time stamps. A count of 0 gives an empty vector.
std::vector<qint64> sortedTimes(ShopRandom& random, qint64 count, qint64 fromMs, qint64 toMs) {
    std::vector<qint64> times(static_cast<std::size_t>(count));
    for (qint64& time : times)
        time = random.between(fromMs, toMs);
    std::sort(times.begin(), times.end());
    return times;
}

// Qt's SQLite driver hands out its native handle as a QVariant holding a sqlite3*. The type-name
// check throws for any other driver before the cast can misread the value.
sqlite3* handleOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("the database connection is not a SQLite connection");
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
    if (!raw)
        throw std::runtime_error("the SQLite connection is not open");
    return raw;
}

// Settings for one bulk load on a scratch file: the file is thrown away if the load fails, so
// it need not survive a power cut half-way.
void prepareBulkLoad(sqlite3* db) {
    // The caller resets this to FULL after committing when it keeps using the connection.
    SqliteStatement::exec(db, "PRAGMA synchronous=OFF");
    // A negative cache_size is in KiB, so this allows about 128 MiB of page cache for the load.
    SqliteStatement::exec(db, "PRAGMA cache_size=-131072");
}

} // namespace

// The plan is only checked when write() runs.
ShopGenerator::ShopGenerator(ShopPlan plan) : m_plan(std::move(plan)) {}

// Returns an empty string when the plan is acceptable and a message otherwise. write() turns that
// message into a std::runtime_error. Only layouts 12 and 1 are accepted, because the writers have
// column lists for just those two. salesPerDay may be 0, which leaves the days without sales or
// returns.
QString ShopGenerator::validate(const ShopPlan& plan) {
    if (plan.schemaVersion != 12 && plan.schemaVersion != 1)
        return QStringLiteral("schema version must be 12 or 1, not %1").arg(plan.schemaVersion);
    // Product codes are "P" and six digits.
    if (plan.products < 1 || plan.products > 999999)
        return QStringLiteral("products must be between 1 and 999999");
    if (plan.categories < 1 || plan.categories > 1000000)
        return QStringLiteral("categories must be between 1 and 1000000");
    if (plan.members < 1 || plan.members > 1000000)
        return QStringLiteral("members must be between 1 and 1000000");
    if (plan.suppliers < 1 || plan.suppliers > 1000000)
        return QStringLiteral("suppliers must be between 1 and 1000000");
    if (plan.days < 1 || plan.days > 3660)
        return QStringLiteral("days must be between 1 and 3660");
    if (plan.salesPerDay < 0 || plan.salesPerDay > 100000)
        return QStringLiteral("sales per day must be between 0 and 100000");
    if (!plan.lastDay.isValid())
        return QStringLiteral("the last day is not a valid date");
    return {};
}

// Removes the database and the WAL, shared-memory and rollback-journal files SQLite may leave
// beside it. Files that do not exist are skipped silently.
void ShopGenerator::removeDatabaseFiles(const QString& filePath) {
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(filePath + suffix);
}

ShopGenerator::Summary ShopGenerator::write(const QString& filePath) {
    if (const QString problem = validate(m_plan); !problem.isEmpty())
        throw std::runtime_error(problem.toStdString());
    // Refusing an existing file also ensures that the cleanup on failure only deletes files this
    // call created.
    if (QFileInfo::exists(filePath))
        throw std::runtime_error("file exists: " + filePath.toStdString());
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        throw std::runtime_error("cannot create the folder of " + filePath.toStdString());

    QElapsedTimer timer;
    timer.start();
    Summary summary;
    try {
        // On any exception, the half-written files are removed and the product cache is freed
        // before the exception is passed on unchanged.
        summary = current() ? writeVersion12(filePath) : writeVersion1(filePath);
    } catch (...) {
        removeDatabaseFiles(filePath);
        m_products.clear();
        throw;
    }
    // The cache is only needed while the rows are written, so it is freed after each write.
    m_products.clear();
    summary.seconds = double(timer.nsecsElapsed()) / 1e9;
    // The size is read after the writer has returned; in the current layout the WAL has been
    // folded back into the database by then.
    summary.fileBytes = QFileInfo(filePath).size();
    return summary;
}

// Writes into the schema that DatabaseHelper's connection already holds, since the inserts create
// no tables here. The inner block releases this copy of the connection before the helper is
// destroyed at the end of the function.
ShopGenerator::Summary ShopGenerator::writeVersion12(const QString& filePath) {
    Summary summary;
    DatabaseHelper helper(filePath);
    {
        const QSqlDatabase connection = helper.database();
        sqlite3* db = handleOf(connection);
        prepareBulkLoad(db);
        // Every row goes into one transaction, taking the write lock at the start and committing
        // once rather than once per row.
        SqliteStatement::exec(db, "BEGIN IMMEDIATE");
        try {
            writeRows(db);
            SqliteStatement::exec(db, "COMMIT");
        } catch (...) {
            // The rollback's result is ignored, so the exception that stopped the load is the one
            // that propagates.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        // Leave a self-contained file: the WAL folded back into the database.
        SqliteStatement::exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        SqliteStatement::exec(db, "PRAGMA synchronous=FULL");
        // Counts the rows after the commit and checkpoint, listing each table of the finished
        // file.
        summary.rows = countRows(db);
    }
    return summary;
}

// Opens the file directly with SQLite and creates the oldest layout's tables from old_schemas
// inside the same transaction as the rows.
ShopGenerator::Summary ShopGenerator::writeVersion1(const QString& filePath) {
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(filePath);
    const int opened =
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The guard comes after the open because it captures db by value. SQLite can return a handle
    // even when opening fails, and that handle must still be closed; closing a null handle does
    // nothing.
    const auto close = qScopeGuard([db] { sqlite3_close(db); });
    if (opened != SQLITE_OK)
        throw std::runtime_error(std::string("cannot open the file: ") +
                                 (db ? sqlite3_errmsg(db) : sqlite3_errstr(opened)));
    prepareBulkLoad(db);
    SqliteStatement::exec(db, "BEGIN IMMEDIATE");
    try {
        for (const QString& table : old_schemas::version1())
            SqliteStatement::exec(db, table.toUtf8().constData());
        writeRows(db);
        // The schema version is written in the same transaction, so a file only ever holds version
        // 1 together with all of its rows.
        SqliteStatement::exec(db, "PRAGMA user_version = 1");
        SqliteStatement::exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    Summary summary;
    summary.rows = countRows(db);
    return summary;
}

// writeProducts must run before writeSales and writePurchases, because both index m_products by
// product id. The oldest layout gets no purchases or expenses, and writeSales skips returns for
// it.
void ShopGenerator::writeRows(sqlite3* db) {
    writeCategories(db);
    writeProducts(db);
    writeMembers(db);
    writeSuppliers(db);
    writeSales(db);
    // Purchases, expenses and returns arrived with later versions.
    if (current()) {
        writePurchases(db);
        writeExpenses(db);
    }
}

void ShopGenerator::writeCategories(sqlite3* db) {
    // Category ids run from 1 to plan.categories, matching the range writeProducts draws
    // id_kategori from.
    ShopRandom random(ShopRandom::streamSeed(m_plan.seed, Catalogue));
    SqliteStatement insert(db, "INSERT INTO kategori (id_kategori, nama_kategori, created_at, "
                               "updated_at, is_synced) VALUES (?, ?, ?, ?, 1)");
    const qint64 groups = qint64(std::size(kCategoryGroups));
    const qint64 kinds = qint64(std::size(kCategoryKinds));
    for (qint64 i = 0; i < m_plan.categories; ++i) {
        std::string name;
        if (bangunan()) {
            name = bangunan::categoryName(i);
        } else {
            // Example: with 25 groups and 8 kinds, i = 26 gives group 1 and kind (26 / 25) % 8 =
            // 1, which makes "Minuman Lokal". i = 200 gives "Makanan Ringan" with series 200 / 200
            // = 1, shown as " 2".
            name = kCategoryGroups[i % groups];
            name += kCategoryKinds[(i / groups) % kinds];
            if (const qint64 series = i / (groups * kinds); series > 0)
                name += " " + std::to_string(series + 1);
        }
        // Categories are created 91 to 120 days before the first day, so they are older than every
        // product, which is at most 90 days old in the grocery style.
        const std::string created = stamp(firstDay().addDays(-random.between(91, 120)),
                                          random.between(8 * kMsPerHour, 17 * kMsPerHour));
        insert.run(i + 1, name, created, created);
    }
}

void ShopGenerator::writeProducts(sqlite3* db) {
    // Adding 1 to the seed keeps product draws apart from the categories' stream even though both
    // use the Catalogue stream number.
    ShopRandom random(ShopRandom::streamSeed(m_plan.seed, Catalogue) + 1);
    SqliteStatement insert(
        db, "INSERT INTO produk (id_produk, id_kategori, kode_produk, barcode, nama_produk, merk, "
            "harga_beli, diskon, harga_jual, stok, created_at, updated_at, is_synced) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
    if (bangunan()) {
        writeBangunanProducts(insert, random);
        return;
    }
    // A random rotation of the name sequence, so different seeds start from different names.
    const qint64 nameOffset = random.between(0, kNameCombinations - 1);
    const qint64 barcodeOffset = random.between(0, 999999999);
    m_products.clear();
    m_products.reserve(static_cast<std::size_t>(m_plan.products));
    for (qint64 i = 0; i < m_plan.products; ++i) {
        // Example: with nameOffset 0, i = 1 gives 104729, which splits into noun 9, brand 18,
        // variant 4 and size 5, making "Saus Sambal Sejahtera Lite 200 ml". Because the stride is
        // coprime with 200000, the first 200000 products get 200000 different combinations.
        const qint64 combination =
            ((i % kNameCombinations) * kNameStride + nameOffset) % kNameCombinations;
        const char* brand = kBrands[(combination / 40) % 25];
        Product product;
        product.name = std::string(kNouns[combination % 40]) + " " + brand + " " +
                       kVariants[(combination / 1000) % 20] + " " + kSizes[combination / 20000];
        // Past 200000 products, names repeat with " Seri 2" and up. The plan's cap of 999999
        // products ends at " Seri 5".
        if (const qint64 series = i / kNameCombinations; series > 0)
            product.name += " Seri " + std::to_string(series + 1);

        // Mostly cheap goods (median about Rp 10.000) with a long tail up to Rp 150.000.
        const qint64 u = random.between(0, 999);
        // u⁴ / 6666667 maps u in 0 to 999 onto 0 to about 149400. For example, u = 500 gives 9374,
        // and adding 500 then truncating to hundreds gives 9800. u = 0 gives the minimum of 500.
        product.hargaBeli = (500 + u * u * u * u / 6666667) / 100 * 100;
        // Example: 9800 × 120 / 100 = 11760, which rounds up to 12000.
        product.hargaJual = roundUp(product.hargaBeli * random.between(112, 135) / 100, 500);
        // For 5 % of products, a per-unit discount of 5 to 15 % of the selling price, rounded down
        // to a hundred. For example, 12000 at 10 % gives 1200.
        if (random.percent(5))
            product.diskon = product.hargaJual * random.between(5, 15) / 100 / 100 * 100;

        // In every hundred products one is oversold and five are sold out, spread by a stride
        // coprime with 100.
        const qint64 slot = (i * 37 + 11) % 100;
        // Slot 0 gets a negative stock of -10 to -1, slots 1 to 5 get zero and the other 94 get 1
        // to 500. Because 37 is coprime with 100, every 100 consecutive ids cover all slots
        // exactly once.
        qint64 stok;
        if (slot == 0)
            stok = random.between(-10, -1);
        else if (slot <= 5)
            stok = 0;
        else
            stok = random.between(1, 500);

        // The multiplier is odd and not a multiple of 5, so it is coprime with 10⁹, and ids below
        // 10⁹ get distinct nine-digit bodies. The barcode is "899", those nine digits and
        // checkDigit's result.
        const std::string body =
            "899" + bangunan::digits((i * 387420489 + barcodeOffset) % 1000000000, 9);
        const std::string barcode = body + bangunan::checkDigit(body);
        const std::string created = stamp(firstDay().addDays(-random.between(1, 90)),
                                          random.between(7 * kMsPerHour, 21 * kMsPerHour - 1));
        // Each product's category is drawn at random, so a category may end up with no products.
        insert.run(i + 1, random.between(1, m_plan.categories), "P" + bangunan::digits(i + 1, 6),
                   barcode, product.name, brand, product.hargaBeli, product.diskon,
                   product.hargaJual, stok, created, created);
        m_products.push_back(std::move(product));
    }
}

// The hardware-style catalogue comes row by row from bangunan::product with its own offsets. The
// same fields are cached as in the grocery style, so sales and purchases work unchanged.
void ShopGenerator::writeBangunanProducts(SqliteStatement& insert, ShopRandom& random) {
    const bangunan::CatalogueOffsets offsets = bangunan::offsets(random);
    m_products.clear();
    m_products.reserve(static_cast<std::size_t>(m_plan.products));
    for (qint64 i = 0; i < m_plan.products; ++i) {
        const bangunan::ProductRow row = bangunan::product(i, m_plan.categories, offsets, random);
        const std::string created = stamp(firstDay().addDays(-random.between(1, 200)),
                                          random.between(7 * kMsPerHour, 17 * kMsPerHour));
        insert.run(i + 1, row.idKategori, row.kode, row.barcode, row.name, row.brand, row.hargaBeli,
                   row.diskon, row.hargaJual, row.stok, created, created);
        m_products.push_back({row.name, row.hargaBeli, row.hargaJual, row.diskon});
    }
}

void ShopGenerator::writeMembers(sqlite3* db) {
    // Members are created 1 to 400 days before the first day. The day is kept because the member
    // code embeds it.
    ShopRandom random(ShopRandom::streamSeed(m_plan.seed, Customers));
    SqliteStatement insert(db,
                           "INSERT INTO member (id_member, kode_member, nama, alamat, telepon, "
                           "created_at, updated_at, is_synced) VALUES (?, ?, ?, ?, ?, ?, ?, 1)");
    for (qint64 id = 1; id <= m_plan.members; ++id) {
        const QDate day = firstDay().addDays(-random.between(1, 400));
        const std::string created = stamp(day, random.between(8 * kMsPerHour, 21 * kMsPerHour));
        const std::string nama =
            bangunan() ? bangunan::memberName(random)
                       : std::string(random.pick(kFirstNames)) + " " + random.pick(kLastNames);
        const std::string alamat = std::string("Jl. ") + random.pick(kStreets) + " No. " +
                                   std::to_string(random.between(1, 200)) + ", " +
                                   random.pick(kCities);
        // A mobile-style number: "08" followed by ten digits drawn from 1100000000 to 9999999999.
        const std::string telepon =
            "08" + bangunan::digits(random.between(1100000000, 9999999999), 10);
        // The oldest layout has the column but no codes yet: the upgrade writes them.
        std::optional<std::string> kode;
        // Only the current layout gets member codes, made from the creation day and the id.
        // Otherwise kode stays empty and is passed to insert.run without a value.
        if (current())
            kode = "MBR-" + day.toString(QStringLiteral("yyyyMMdd")).toStdString() + "-" +
                   bangunan::digits(id, 4);
        insert.run(id, kode, nama, alamat, telepon, created, created);
    }
}

void ShopGenerator::writeSuppliers(sqlite3* db) {
    // Suppliers use the Customers stream's seed plus 1, apart from the members' draws.
    ShopRandom random(ShopRandom::streamSeed(m_plan.seed, Customers) + 1);
    SqliteStatement insert(db, "INSERT INTO supplier (id_supplier, nama, alamat, telepon, "
                               "created_at, updated_at, is_synced) VALUES (?, ?, ?, ?, ?, ?, 1)");
    for (qint64 id = 1; id <= m_plan.suppliers; ++id) {
        const std::string nama = bangunan()
                                     ? bangunan::supplierName(random)
                                     : std::string(random.pick(kCompanyForms)) + " " +
                                           random.pick(kBrands) + " " + random.pick(kCompanyTails);
        const std::string alamat = std::string("Jl. ") + random.pick(kStreets) + " No. " +
                                   std::to_string(random.between(1, 300)) + ", " +
                                   random.pick(kCities);
        // A landline-style number: "021" followed by eight digits.
        const std::string telepon = "021" + bangunan::digits(random.between(20000000, 99999999), 8);
        const std::string created = stamp(firstDay().addDays(-random.between(91, 120)),
                                          random.between(8 * kMsPerHour, 17 * kMsPerHour));
        insert.run(id, nama, alamat, telepon, created, created);
    }
}

// Writes each day's sales with their lines and, in the current layout, a few returns. All sale
// figures are computed from the cached product prices.
void ShopGenerator::writeSales(sqlite3* db) {
    ShopRandom random(ShopRandom::streamSeed(m_plan.seed, Sales));
    // Returns draw from their own stream, so both schema versions hold the same sales.
    ShopRandom returns(ShopRandom::streamSeed(m_plan.seed, Returns));
    // The two layouts differ in the sale columns (promotion, VAT and change exist only in version
    // 12) and in the line's nama_produk.
    const bool v12 = current();
    SqliteStatement insertSale(
        db,
        v12 ? "INSERT INTO penjualan (id_penjualan, id_member, total_item, total_harga, diskon, "
              "promo_kode, promo_tipe, promo_nilai, promo_nominal, ppn_nominal, bayar, "
              "diterima, kembalian, created_at, updated_at, is_synced) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
            : "INSERT INTO penjualan (id_penjualan, id_member, total_item, total_harga, diskon, "
              "bayar, diterima, created_at, updated_at, is_synced) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Lines of a sale carry no time stamps of their own.
    SqliteStatement insertLine(
        db, v12 ? "INSERT INTO penjualan_detail (id_penjualan, id_produk, nama_produk, harga_jual, "
                  "jumlah, diskon, subtotal, is_synced) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"
                : "INSERT INTO penjualan_detail (id_penjualan, id_produk, harga_jual, jumlah, "
                  "diskon, subtotal, is_synced) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // Prepared only for version 12. In version 1, returnsPerDay is 0, so no sale is ever marked
    // returned and these stay empty and untouched.
    std::optional<SqliteStatement> insertReturn;
    std::optional<SqliteStatement> insertReturnLine;
    if (v12) {
        insertReturn.emplace(db, "INSERT INTO penjualan_return (id_penjualan, alasan, total_item, "
                                 "total_refund, created_at) VALUES (?, ?, ?, ?, ?)");
        insertReturnLine.emplace(db, "INSERT INTO penjualan_return_detail (id_return, id_produk, "
                                     "jumlah, harga_jual, subtotal) VALUES (?, ?, ?, ?, ?)");
    }

    struct Line {
        qint64 idProduk;
        qint64 jumlah;
    };
    // fastMovers is one fiftieth of the catalogue but at least 1. For example, 10000 products give
    // 200 fast movers, which receive 40 % of the line picks on top of their share of the uniform
    // picks.
    const qint64 productCount = m_plan.products;
    // A fiftieth of the catalogue sells as often as all the rest together.
    const qint64 fastMovers = std::max<qint64>(1, productCount / 50);
    // About one sale in 150 is returned, picked among the day's sales.
    const qint64 returnsPerDay = v12 ? m_plan.salesPerDay / 150 : 0;
    qint64 saleId = 0;
    qint64 returnId = 0;
    std::vector<Line> lines;
    std::vector<qint64> returnedToday;
    for (int d = 0; d < m_plan.days; ++d) {
        const QDate day = firstDay().addDays(d);
        // Every row of this day takes its is_synced flag from syncedOn.
        const int synced = syncedOn(day);
        // A grocery is open 8:00 to 22:00, a hardware shop 7:00 to 17:00.
        const std::vector<qint64> times =
            bangunan()
                ? sortedTimes(random, m_plan.salesPerDay, 7 * kMsPerHour, 17 * kMsPerHour)
                : sortedTimes(random, m_plan.salesPerDay, 8 * kMsPerHour, 22 * kMsPerHour - 1);
        // returnsPerDay is salesPerDay / 150, for example 300 sales give 2 returns and fewer than
        // 150 give none. The loop below picks that many distinct sale indexes of the day. Since
        // returnsPerDay never exceeds salesPerDay, the loop always ends.
        returnedToday.clear();
        while (qint64(returnedToday.size()) < returnsPerDay) {
            const qint64 index = returns.between(0, m_plan.salesPerDay - 1);
            if (std::find(returnedToday.begin(), returnedToday.end(), index) == returnedToday.end())
                returnedToday.push_back(index);
        }

        for (qint64 index = 0; index < m_plan.salesPerDay; ++index) {
            ++saleId;
            lines.clear();
            const qint64 wanted = bangunan() ? bangunan::lineCount(random) : random.between(1, 8);
            // Duplicate products are rejected, and the 4·wanted attempt cap ends the loop when the
            // catalogue is too small. For example, with 1 product and 8 wanted lines it stops
            // after 32 attempts with a single line.
            for (qint64 attempt = 0; qint64(lines.size()) < wanted && attempt < 4 * wanted;
                 ++attempt) {
                qint64 idProduk = 0;
                if (bangunan())
                    idProduk = bangunan::pickProduct(random, productCount);
                else
                    idProduk = random.percent(40) ? random.between(1, fastMovers)
                                                  : random.between(1, productCount);
                if (std::any_of(lines.begin(), lines.end(),
                                [&](const Line& line) { return line.idProduk == idProduk; }))
                    continue;
                qint64 jumlah = 0;
                if (bangunan()) {
                    jumlah = bangunan::quantity(random);
                } else {
                    const qint64 kind = random.between(0, 9);
                    // kind 0 to 6 (70 %) sells 1, kind 7 or 8 sells 2 and kind 9 sells 3 to 12.
                    jumlah = kind < 7 ? 1 : kind < 9 ? 2 : random.between(3, 12);
                }
                lines.push_back({idProduk, jumlah});
            }

            qint64 totalItem = 0;
            qint64 totalHarga = 0;
            for (const Line& line : lines) {
                // Product ids start at 1 and the cache at index 0, so the cache filled by
                // writeProducts must cover every id drawn.
                const Product& product = m_products[static_cast<std::size_t>(line.idProduk - 1)];
                // The product's discount applies per unit. For example, a price of 12000 with a
                // 1200 discount and quantity 2 gives a subtotal of 21600.
                const qint64 subtotal = (product.hargaJual - product.diskon) * line.jumlah;
                totalItem += line.jumlah;
                totalHarga += subtotal;
                if (v12)
                    insertLine.run(saleId, line.idProduk, product.name, product.hargaJual,
                                   line.jumlah, product.diskon, subtotal, synced);
                else
                    insertLine.run(saleId, line.idProduk, product.hargaJual, line.jumlah,
                                   product.diskon, subtotal, synced);
            }

            std::optional<qint64> idMember;
            // A quarter of sales name a member drawn from the full member range.
            if (random.percent(25))
                idMember = random.between(1, m_plan.members);
            qint64 diskon = 0;
            // One sale in ten gets 5, 10 or 15 % off its total.
            if (random.percent(10))
                diskon = percentOf(totalHarga, 5 * random.between(1, 3));
            // A promotion code as the cloud service prices it: 10 % of the discounted total.
            const bool promo = random.percent(3) && v12;
            // percent(3) is drawn before v12 is tested, so both layouts take the same draws from
            // the Sales stream and hold the same sales. Example: a total of 21600 with no discount
            // gives a promotion of 2160.
            const qint64 promoNominal = promo ? percentOf(totalHarga - diskon, 10) : 0;
            const qint64 ppnNominal = 0;
            const qint64 diterima = totalHarga - diskon - promoNominal + ppnNominal;
            // Exact money, or the next note or round amount above the total.
            static const qint64 kNotes[] = {1000, 2000, 5000, 10000, 20000, 50000, 100000};
            // Adding 1 before rounding makes a cash payment strictly above the amount due. For
            // example, 19440 with a 5000 note gives 20000, and 20000 with a 5000 note gives 25000.
            // The remaining 35 % pay the exact amount.
            const qint64 bayar =
                random.percent(35) ? diterima : roundUp(diterima + 1, random.pick(kNotes));
            const std::string created = stamp(day, times[static_cast<std::size_t>(index)]);
            if (v12) {
                std::optional<std::string> promoKode;
                std::optional<std::string> promoTipe;
                if (promo) {
                    promoKode = "HEMAT10";
                    promoTipe = "persen";
                }
                // The change (kembalian) is the payment minus the amount due, zero for exact
                // payments.
                insertSale.run(saleId, idMember, totalItem, totalHarga, diskon, promoKode,
                               promoTipe, promo ? 10.0 : 0.0, promoNominal, ppnNominal, bayar,
                               diterima, bayar - diterima, created, created, synced);
            } else {
                insertSale.run(saleId, idMember, totalItem, totalHarga, diskon, bayar, diterima,
                               created, created, synced);
            }

            if (std::find(returnedToday.begin(), returnedToday.end(), index) == returnedToday.end())
                continue;
            // Usually one line comes back, sometimes the whole basket; in full quantity.
            std::vector<Line> returned = lines;
            // In 70 % of returns a single line drawn from the basket comes back; otherwise the
            // whole basket does. Returned lines always keep their full quantity.
            if (returns.percent(70)) {
                const Line one =
                    lines[static_cast<std::size_t>(returns.between(0, qint64(lines.size()) - 1))];
                returned = {one};
            }
            qint64 returnedItems = 0;
            qint64 refund = 0;
            for (const Line& line : returned) {
                const Product& product = m_products[static_cast<std::size_t>(line.idProduk - 1)];
                returnedItems += line.jumlah;
                // The refund uses each line's net unit price times quantity, the same as the sale
                // line's subtotal. The sale-level discount and promotion are not deducted.
                refund += (product.hargaJual - product.diskon) * line.jumlah;
            }
            // Brought back the same day, before closing time.
            const qint64 returnedAt = std::min(times[static_cast<std::size_t>(index)] +
                                                   returns.between(10 * 60 * 1000, 3 * kMsPerHour),
                                               22 * kMsPerHour - 1);
            // The return time is 10 minutes to 3 hours after the sale and capped at 22:00 minus 1
            // ms in both styles.
            ++returnId;
            // id_return is not bound here, while the return lines use returnId. The two match only
            // when penjualan_return numbers its rows 1, 2, 3 in insert order from an empty table.
            insertReturn->run(saleId, returns.pick(kReturnReasons), returnedItems, refund,
                              stamp(day, returnedAt));
            for (const Line& line : returned) {
                const Product& product = m_products[static_cast<std::size_t>(line.idProduk - 1)];
                insertReturnLine->run(returnId, line.idProduk, line.jumlah, product.hargaJual,
                                      (product.hargaJual - product.diskon) * line.jumlah);
            }
        }
    }
}

// Writes one to five supplier purchases per day between 7:00 and 20:00, priced at each product's
// purchase price from the cache.
void ShopGenerator::writePurchases(sqlite3* db) {
    ShopRandom random(ShopRandom::streamSeed(m_plan.seed, Purchases));
    SqliteStatement insertPurchase(
        db, "INSERT INTO pembelian (id_pembelian, id_supplier, total_item, total_harga, diskon, "
            "bayar, status_bayar, created_at, is_synced) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?)");
    SqliteStatement insertLine(
        db, "INSERT INTO pembelian_detail (id_pembelian, id_produk, nama_produk, harga_beli, "
            "jumlah, subtotal, created_at, is_synced) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // Half of the purchase lines use one of these pack sizes; the other half take 5 to 100 units.
    static const qint64 kPackSizes[] = {6, 12, 24, 48};
    qint64 purchaseId = 0;
    std::vector<qint64> chosen;
    for (int d = 0; d < m_plan.days; ++d) {
        const QDate day = firstDay().addDays(d);
        const int synced = syncedOn(day);
        const std::vector<qint64> times =
            sortedTimes(random, random.between(1, 5), 7 * kMsPerHour, 20 * kMsPerHour);
        for (const qint64 time : times) {
            ++purchaseId;
            const std::string created = stamp(day, time);
            // Capping the wanted count at the catalogue size lets the loop of distinct picks below
            // always finish, even with fewer than 12 products.
            const qint64 wanted = std::min<qint64>(random.between(2, 12), m_plan.products);
            chosen.clear();
            while (qint64(chosen.size()) < wanted) {
                const qint64 idProduk = random.between(1, m_plan.products);
                if (std::find(chosen.begin(), chosen.end(), idProduk) == chosen.end())
                    chosen.push_back(idProduk);
            }
            qint64 totalItem = 0;
            qint64 totalHarga = 0;
            for (const qint64 idProduk : chosen) {
                const Product& product = m_products[static_cast<std::size_t>(idProduk - 1)];
                const qint64 jumlah =
                    random.percent(50) ? random.pick(kPackSizes) : random.between(5, 100);
                // Purchases are valued at the purchase price with no discount, which is why the
                // insert fixes the purchase's diskon at 0.
                const qint64 subtotal = product.hargaBeli * jumlah;
                totalItem += jumlah;
                totalHarga += subtotal;
                insertLine.run(purchaseId, idProduk, product.name, product.hargaBeli, jumlah,
                               subtotal, created, synced);
            }
            // The purchase form stores the full total as paid whatever the status.
            insertPurchase.run(purchaseId, random.between(1, m_plan.suppliers), totalItem,
                               totalHarga, totalHarga, random.percent(15) ? "hutang" : "lunas",
                               created, synced);
        }
    }
}

// Writes the shop's daily expenses, plus fixed monthly rent and salaries, with each row marked
// synced according to its day.
void ShopGenerator::writeExpenses(sqlite3* db) {
    ShopRandom random(ShopRandom::streamSeed(m_plan.seed, Expenses));
    SqliteStatement insert(db, "INSERT INTO pengeluaran (deskripsi, nominal, created_at, "
                               "updated_at, is_synced) VALUES (?, ?, ?, ?, ?)");
    for (int d = 0; d < m_plan.days; ++d) {
        const QDate day = firstDay().addDays(d);
        const int synced = syncedOn(day);
        // Monthly costs fall on the first of each month at 9:00. A range that starts mid-month
        // gets none for its first, partial month.
        if (day.day() == 1) {
            const std::string created = stamp(day, 9 * kMsPerHour);
            insert.run("Sewa toko", qint64(4500000), created, created, synced);
            insert.run("Gaji karyawan", qint64(7000000), created, created, synced);
        }
        const std::vector<qint64> times =
            sortedTimes(random, random.between(1, 3), 9 * kMsPerHour, 21 * kMsPerHour);
        for (const qint64 time : times) {
            const ExpenseKind& kind = random.pick(kDailyExpenses);
            const std::string created = stamp(day, time);
            // Amounts are rounded down to a thousand. For example, 123456 becomes 123000.
            insert.run(kind.deskripsi, random.between(kind.min, kind.max) / 1000 * 1000, created,
                       created, synced);
        }
    }
}

// Lists the file's own tables in creation order, leaving out SQLite's internal sqlite_ tables, and
// returns each with its row count.
QList<QPair<QString, qint64>> ShopGenerator::countRows(sqlite3* db) {
    std::vector<std::string> tables;
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT name FROM sqlite_master WHERE type = 'table' "
                               "AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
                               -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
        // Stepping stops at the first result that is not a row, so an error here ends the list
        // early without throwing.
        while (sqlite3_step(statement) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    QList<QPair<QString, qint64>> rows;
    for (const std::string& table : tables) {
        // The names come from the file's own catalogue, not from outside input.
        const std::string count = "SELECT COUNT(*) FROM \"" + table + "\"";
        rows.append(
            {QString::fromStdString(table), SqliteStatement::queryInteger(db, count.c_str())});
    }
    return rows;
}
