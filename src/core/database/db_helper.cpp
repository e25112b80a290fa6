#include "core/database/db_helper.h"

#include "core/catalog/code_generator.h"
#include "core/database/sql.h"
#include "core/database/sqlite_query.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/clock.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

namespace {

const QString kFolderName = QStringLiteral("Tarvo POS");
const QString kFileName = QStringLiteral("pos_database.db");

QAtomicInteger<int> connectionCounter;

// SQLite's primary result code of a failed statement (the driver may hand out an extended one).
int primaryCode(const QSqlError& error) {
    return error.nativeErrorCode().toInt() & 0xff;
}

constexpr int kSqliteReadOnly = 8;

// Adds a column that an older file may already have: only "duplicate column" is expected and
// skipped (returns false); any other failure (a full disk, a damaged file) fails the open, so
// a half-done upgrade is never stamped with the current version.
bool addColumn(QSqlDatabase& db, const QString& table, const QString& column) {
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, column)))
        return true;
    const QString text = query.lastError().text();
    if (text.contains(QStringLiteral("duplicate column name"), Qt::CaseInsensitive)) {
        qDebug().noquote() << "[Database] column already present:" << table << column;
        return false;
    }
    throw DatabaseError(text);
}

// An index is an aid for speed: a failure to add one is logged and the open goes on.
void execIgnoringError(QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    if (!query.exec(statement))
        qDebug().noquote() << "[Database] ignored:" << query.lastError().text();
}

const char* const kCreateKategori = R"(CREATE TABLE kategori (
    id_kategori INTEGER PRIMARY KEY AUTOINCREMENT,
    nama_kategori TEXT NOT NULL UNIQUE,
    created_at TEXT,
    updated_at TEXT,
    is_synced INTEGER DEFAULT 0
))";

const char* const kCreateProduk = R"(CREATE TABLE produk (
    id_produk INTEGER PRIMARY KEY AUTOINCREMENT,
    id_kategori INTEGER NOT NULL,
    kode_produk TEXT UNIQUE,
    barcode TEXT,
    nama_produk TEXT NOT NULL UNIQUE,
    merk TEXT,
    harga_beli INTEGER NOT NULL,
    diskon INTEGER DEFAULT 0,
    harga_jual INTEGER NOT NULL,
    stok INTEGER NOT NULL,
    created_at TEXT,
    updated_at TEXT,
    is_synced INTEGER DEFAULT 0,
    FOREIGN KEY (id_kategori) REFERENCES kategori (id_kategori) ON DELETE CASCADE
))";

const char* const kCreateMember = R"(CREATE TABLE member (
    id_member INTEGER PRIMARY KEY AUTOINCREMENT,
    kode_member TEXT UNIQUE,
    nama TEXT NOT NULL,
    alamat TEXT,
    telepon TEXT,
    created_at TEXT,
    updated_at TEXT,
    is_synced INTEGER DEFAULT 0
))";

const char* const kCreateSupplier = R"(CREATE TABLE supplier (
    id_supplier INTEGER PRIMARY KEY AUTOINCREMENT,
    nama TEXT NOT NULL,
    alamat TEXT,
    telepon TEXT,
    created_at TEXT,
    updated_at TEXT,
    is_synced INTEGER DEFAULT 0
))";

const char* const kCreatePenjualan = R"(CREATE TABLE penjualan (
    id_penjualan INTEGER PRIMARY KEY AUTOINCREMENT,
    id_member INTEGER,
    total_item INTEGER NOT NULL,
    total_harga INTEGER NOT NULL,
    diskon INTEGER DEFAULT 0,
    promo_kode TEXT,
    promo_tipe TEXT,
    promo_nilai REAL DEFAULT 0,
    promo_nominal INTEGER DEFAULT 0,
    ppn_nominal INTEGER DEFAULT 0,
    bayar INTEGER NOT NULL,
    diterima INTEGER NOT NULL,
    kembalian INTEGER DEFAULT 0,
    created_at TEXT,
    updated_at TEXT,
    is_synced INTEGER DEFAULT 0
))";

const char* const kCreatePenjualanDetail = R"(CREATE TABLE penjualan_detail (
    id_penjualan_detail INTEGER PRIMARY KEY AUTOINCREMENT,
    id_penjualan INTEGER NOT NULL,
    id_produk INTEGER NOT NULL,
    nama_produk TEXT,
    harga_jual INTEGER NOT NULL,
    jumlah INTEGER NOT NULL,
    diskon INTEGER DEFAULT 0,
    subtotal INTEGER NOT NULL,
    created_at TEXT,
    updated_at TEXT,
    is_synced INTEGER DEFAULT 0
))";

const char* const kCreatePembelian = R"(CREATE TABLE pembelian (
    id_pembelian INTEGER PRIMARY KEY AUTOINCREMENT,
    id_supplier INTEGER NOT NULL,
    total_item INTEGER NOT NULL DEFAULT 0,
    total_harga INTEGER NOT NULL DEFAULT 0,
    diskon INTEGER DEFAULT 0,
    bayar INTEGER NOT NULL DEFAULT 0,
    status_bayar TEXT NOT NULL DEFAULT 'lunas',
    created_at TEXT,
    updated_at TEXT,
    is_synced INTEGER DEFAULT 0
))";

const char* const kCreatePembelianDetail = R"(CREATE TABLE pembelian_detail (
    id_pembelian_detail INTEGER PRIMARY KEY AUTOINCREMENT,
    id_pembelian INTEGER NOT NULL,
    id_produk INTEGER NOT NULL,
    nama_produk TEXT,
    harga_beli INTEGER NOT NULL,
    jumlah INTEGER NOT NULL,
    subtotal INTEGER NOT NULL,
    created_at TEXT,
    is_synced INTEGER DEFAULT 0
))";

const char* const kCreatePengeluaran = R"(CREATE TABLE pengeluaran (
    id_pengeluaran INTEGER PRIMARY KEY AUTOINCREMENT,
    deskripsi TEXT NOT NULL,
    nominal INTEGER NOT NULL,
    created_at TEXT,
    updated_at TEXT,
    is_synced INTEGER DEFAULT 0
))";

const char* const kCreateSetting = R"(CREATE TABLE setting (
    id_setting INTEGER PRIMARY KEY AUTOINCREMENT,
    nama_perusahaan TEXT NOT NULL DEFAULT 'Tarvo POS',
    alamat TEXT,
    telepon TEXT,
    path_logo TEXT,
    tipe_nota INTEGER DEFAULT 1,
    ppn_aktif INTEGER DEFAULT 0,
    ppn_persen REAL DEFAULT 0,
    promo_aktif INTEGER DEFAULT 0,
    promo_tipe TEXT,
    promo_nilai REAL DEFAULT 0,
    promo_min_belanja INTEGER DEFAULT 0,
    promo_scope TEXT,
    promo_kode TEXT,
    promo_kuota INTEGER DEFAULT 0,
    promo_terpakai INTEGER DEFAULT 0,
    promo_produk_id INTEGER,
    promo_kategori_id INTEGER,
    promo_buy_qty INTEGER DEFAULT 0,
    promo_get_qty INTEGER DEFAULT 0,
    promo_mulai TEXT,
    promo_selesai TEXT,
    promo_jam_mulai TEXT,
    promo_jam_selesai TEXT
))";

const char* const kSeedSetting =
    "INSERT INTO setting (nama_perusahaan, alamat, telepon, path_logo, tipe_nota) "
    "VALUES ('Tarvo POS', '', '', NULL, 1)";

const char* const kCreatePenjualanDraft = R"(CREATE TABLE penjualan_draft (
    id_draft INTEGER PRIMARY KEY AUTOINCREMENT,
    nama_draft TEXT NOT NULL DEFAULT 'Draft',
    id_member INTEGER,
    diskon INTEGER DEFAULT 0,
    created_at TEXT
))";

const char* const kCreatePenjualanDraftDetail = R"(CREATE TABLE penjualan_draft_detail (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_draft INTEGER NOT NULL,
    id_produk INTEGER NOT NULL,
    harga_jual INTEGER NOT NULL,
    jumlah INTEGER NOT NULL,
    subtotal INTEGER NOT NULL
))";

const char* const kCreatePenjualanReturn = R"(CREATE TABLE penjualan_return (
    id_return INTEGER PRIMARY KEY AUTOINCREMENT,
    id_penjualan INTEGER NOT NULL,
    alasan TEXT,
    total_item INTEGER NOT NULL DEFAULT 0,
    total_refund INTEGER NOT NULL DEFAULT 0,
    created_at TEXT
))";

const char* const kCreatePenjualanReturnDetail = R"(CREATE TABLE penjualan_return_detail (
    id_return_detail INTEGER PRIMARY KEY AUTOINCREMENT,
    id_return INTEGER NOT NULL,
    id_produk INTEGER NOT NULL,
    jumlah INTEGER NOT NULL,
    harga_jual INTEGER NOT NULL,
    subtotal INTEGER NOT NULL
))";

const char* const kCreatePenjualanDeleted = R"(CREATE TABLE penjualan_deleted (
    id_deleted INTEGER PRIMARY KEY AUTOINCREMENT,
    id_penjualan_asli INTEGER NOT NULL,
    nama_member TEXT,
    total_item INTEGER NOT NULL DEFAULT 0,
    bayar INTEGER NOT NULL DEFAULT 0,
    deleted_at TEXT
))";

// The "if not existing" form of a CREATE TABLE statement, for the upgrade steps.
QString ifNotExists(const char* create) {
    QString statement = QString::fromLatin1(create);
    statement.replace(0, int(qstrlen("CREATE TABLE")),
                      QStringLiteral("CREATE TABLE IF NOT EXISTS"));
    return statement;
}

// The version-2 purchase tables, before status_bayar and nama_produk were added.
const char* const kCreatePembelianV2 = R"(CREATE TABLE IF NOT EXISTS pembelian (
    id_pembelian INTEGER PRIMARY KEY AUTOINCREMENT,
    id_supplier INTEGER NOT NULL,
    total_item INTEGER NOT NULL DEFAULT 0,
    total_harga INTEGER NOT NULL DEFAULT 0,
    diskon INTEGER DEFAULT 0,
    bayar INTEGER NOT NULL DEFAULT 0,
    created_at TEXT,
    updated_at TEXT,
    is_synced INTEGER DEFAULT 0
))";

const char* const kCreatePembelianDetailV2 = R"(CREATE TABLE IF NOT EXISTS pembelian_detail (
    id_pembelian_detail INTEGER PRIMARY KEY AUTOINCREMENT,
    id_pembelian INTEGER NOT NULL,
    id_produk INTEGER NOT NULL,
    harga_beli INTEGER NOT NULL,
    jumlah INTEGER NOT NULL,
    subtotal INTEGER NOT NULL,
    created_at TEXT,
    is_synced INTEGER DEFAULT 0
))";

const char* const kCreateSettingV3 = R"(CREATE TABLE IF NOT EXISTS setting (
    id_setting INTEGER PRIMARY KEY AUTOINCREMENT,
    nama_perusahaan TEXT NOT NULL DEFAULT 'Tarvo POS',
    alamat TEXT,
    telepon TEXT,
    path_logo TEXT,
    tipe_nota INTEGER DEFAULT 1
))";

// Secondary indexes for the queries of the sales list, reports, sync and the till. They change
// neither the schema version nor any column.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_penjualan_created_at ON penjualan (created_at)",
    "CREATE INDEX IF NOT EXISTS idx_penjualan_is_synced ON penjualan (is_synced)",
    "CREATE INDEX IF NOT EXISTS idx_penjualan_detail_penjualan ON penjualan_detail (id_penjualan)",
    "CREATE INDEX IF NOT EXISTS idx_penjualan_detail_is_synced ON penjualan_detail (is_synced)",
    "CREATE INDEX IF NOT EXISTS idx_produk_barcode ON produk (barcode)",
    "CREATE INDEX IF NOT EXISTS idx_produk_kategori ON produk (id_kategori)",
    "CREATE INDEX IF NOT EXISTS idx_produk_is_synced ON produk (is_synced)",
    "CREATE INDEX IF NOT EXISTS idx_kategori_is_synced ON kategori (is_synced)",
    "CREATE INDEX IF NOT EXISTS idx_member_is_synced ON member (is_synced)",
    "CREATE INDEX IF NOT EXISTS idx_supplier_is_synced ON supplier (is_synced)",
    "CREATE INDEX IF NOT EXISTS idx_pembelian_created_at ON pembelian (created_at)",
    "CREATE INDEX IF NOT EXISTS idx_pembelian_is_synced ON pembelian (is_synced)",
    "CREATE INDEX IF NOT EXISTS idx_pembelian_detail_pembelian ON pembelian_detail (id_pembelian)",
    "CREATE INDEX IF NOT EXISTS idx_pembelian_detail_is_synced ON pembelian_detail (is_synced)",
    "CREATE INDEX IF NOT EXISTS idx_pengeluaran_created_at ON pengeluaran (created_at)",
    "CREATE INDEX IF NOT EXISTS idx_pengeluaran_is_synced ON pengeluaran (is_synced)",
    "CREATE INDEX IF NOT EXISTS idx_penjualan_return_penjualan ON penjualan_return (id_penjualan)",
    "CREATE INDEX IF NOT EXISTS idx_penjualan_return_detail_return "
    "ON penjualan_return_detail (id_return)",
    "CREATE INDEX IF NOT EXISTS idx_penjualan_draft_detail_draft "
    "ON penjualan_draft_detail (id_draft)",
    // The period figures read these alone, without the tables: the sales of a period with their
    // revenue, the lines of those sales, and every product's purchase price in id order.
    "CREATE INDEX IF NOT EXISTS idx_penjualan_created_at_diterima "
    "ON penjualan (created_at, diterima)",
    "CREATE INDEX IF NOT EXISTS idx_penjualan_detail_hpp "
    "ON penjualan_detail (id_penjualan, id_produk, harga_jual, jumlah)",
    "CREATE INDEX IF NOT EXISTS idx_produk_harga_beli ON produk (id_produk, harga_beli)",
    // The units sold per product (the product page's sales chips) are summed from this alone, in
    // product order, without visiting the table.
    "CREATE INDEX IF NOT EXISTS idx_penjualan_detail_terjual ON penjualan_detail (id_produk, "
    "jumlah)",
};

// Indexes earlier versions made that others now serve as well: every search of the sale lines by
// product uses idx_penjualan_detail_terjual, which starts with the product. Each one cost a write
// per sale line and some 6 MB in a busy shop's year of sales.
const char* const kDroppedIndexes[] = {
    "DROP INDEX IF EXISTS idx_penjualan_detail_produk",
};

// A file shorter than its own header says (a copy that stopped half-way, a full disk) would
// open and fail later, at whichever page is missing. SQLite keeps the page count in the header
// valid while the header's change counter matches its "valid for" number. A log beside the file
// may still hold pages a checkpoint had not written yet, so then SQLite has the last word.
QString truncation(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return {};
    const QFileInfo log(path + QStringLiteral("-wal"));
    if (log.exists() && log.size() > 0)
        return {};
    const auto number = [&header](int at, int bytes) {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | quint8(header.at(at + i));
        return value;
    };
    const quint64 pageSize = number(16, 2) == 1 ? 65536 : number(16, 2);
    const quint64 pages = number(28, 4);
    if (pages == 0 || number(24, 4) != number(92, 4))
        return {};
    const quint64 expected = pages * pageSize;
    if (quint64(file.size()) >= expected)
        return {};
    return QStringLiteral("file tidak lengkap (terpotong): %1 dari %2 byte; file tidak diubah")
        .arg(file.size())
        .arg(expected);
}

void run(QSqlDatabase& db, const QString& statement) {
    sql::exec(db, statement);
}
void run(QSqlDatabase& db, const char* statement) {
    sql::exec(db, QString::fromUtf8(statement));
}

} // namespace

QString DatabaseHelper::locateDatabaseFile(const QProcessEnvironment& env,
                                           const QString& fallbackBase) {
    QString base = env.value(QStringLiteral("LOCALAPPDATA"));
    if (base.isEmpty())
        base = env.value(QStringLiteral("APPDATA"));
    if (base.isEmpty())
        base = fallbackBase.isEmpty() ? QStringLiteral(".") : fallbackBase;
    return QDir(QDir(base).filePath(kFolderName)).filePath(kFileName);
}

QString DatabaseHelper::defaultDatabaseFile() {
#ifdef Q_OS_WIN
    const QString fallback = QStringLiteral(".");
#else
    QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (fallback.isEmpty())
        fallback = QStringLiteral(".");
#endif
    return locateDatabaseFile(QProcessEnvironment::systemEnvironment(), fallback);
}

DatabaseHelper::DatabaseHelper(QString filePath, const Clock* clock)
    : m_path(std::move(filePath)),
      m_connectionName(QStringLiteral("tarvo-db-%1").arg(connectionCounter.fetchAndAddRelaxed(1))),
      m_clock(clock) {}

DatabaseHelper::~DatabaseHelper() {
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QSqlDatabase DatabaseHelper::database() {
    if (!m_open)
        _initDB();
    return QSqlDatabase::database(m_connectionName, false);
}

QString DatabaseHelper::quickCheck(const QString& filePath) {
    const QString name =
        QStringLiteral("tarvo-db-check-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            {
                QSqlQuery query(db);
                if (!query.exec(QStringLiteral("PRAGMA quick_check(5)"))) {
                    problem = query.lastError().text();
                } else {
                    QStringList findings;
                    while (query.next()) {
                        const QString line = query.value(0).toString();
                        if (line != QLatin1String("ok"))
                            findings << line;
                    }
                    problem = findings.join(QStringLiteral("; "));
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

void DatabaseHelper::_initDB() {
    if (m_path.isEmpty())
        m_path = defaultDatabaseFile();
    const QString shownPath = QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath());
    const auto failure = [&](const QString& reason) {
        return DatabaseError(
            QStringLiteral("File database \"%1\" tidak dapat dibuka: %2").arg(shownPath, reason));
    };

    // A data folder the program cannot write to is said plainly, with what the user can do
    // about it, before SQLite answers with its own terse words.
    const QString folder = QFileInfo(m_path).absolutePath();
    const QString shownFolder = QDir::toNativeSeparators(folder);
    const QString advice = QStringLiteral(
        ". Periksa izin folder itu, atau arahkan LOCALAPPDATA ke folder yang dapat ditulis.");
    if (!QDir().mkpath(folder))
        throw failure(QStringLiteral("folder data \"%1\" tidak dapat dibuat").arg(shownFolder) +
                      advice);
    if (QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tulis-XXXXXX"))); !probe.open())
        throw failure(QStringLiteral("folder data \"%1\" tidak dapat ditulis (%2)")
                          .arg(shownFolder, probe.errorString()) +
                      advice);

    // Before SQLite reads it: a file cut short fails its first read with a bare "malformed".
    if (const QString cut = truncation(m_path); !cut.isEmpty())
        throw failure(cut);

    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
        try {
            if (!db.open())
                throw DatabaseError(db.lastError().text());
            openSchema(db);
        } catch (const DatabaseError& error) {
            reason = error.message();
            db.close();
        }
    }
    if (!reason.isNull()) {
        // The handle above is gone, so the connection can be dropped cleanly; the next request
        // starts over.
        QSqlDatabase::removeDatabase(m_connectionName);
        throw failure(reason);
    }
    m_open = true;
}

void DatabaseHelper::openSchema(QSqlDatabase& db) {
    if (m_connectionHook)
        m_connectionHook(db);

    const DatabaseError readOnly(
        QStringLiteral("file hanya dapat dibaca (read-only), transaksi tidak dapat disimpan"));
    // A file this user may not write is opened for reading only. With a file already in WAL
    // mode, SQLite then still grants the write lock below (it lives in the -shm file), so the
    // refusal would only come at the first sale; it is asked here, before anything is read.
    if (SqliteQuery::openedReadOnly(db))
        throw readOnly;

    // The version is read before anything is written: a file of a newer program (or with a
    // version no program writes) is left exactly as it is.
    const int stored = sql::selectOne(db, QStringLiteral("PRAGMA user_version"))->first().toInt();
    if (stored < 0 || stored > kVersion)
        throw DatabaseError(QStringLiteral("versi database %1 tidak dikenal (program ini memakai "
                                           "versi %2); file tidak diubah")
                                .arg(stored)
                                .arg(kVersion));

    // A file SQLite could only open for reading fails its first write: that is said plainly,
    // the rest as SQLite words it.
    const auto failed = [&readOnly](const QSqlQuery& query) {
        if (primaryCode(query.lastError()) == kSqliteReadOnly ||
            query.lastError().text().contains(QStringLiteral("readonly"), Qt::CaseInsensitive))
            return readOnly;
        return DatabaseError(query.lastError().text());
    };
    const auto runWrite = [&db, &failed](const QString& statement) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            throw failed(query);
        return query;
    };

    // Whether the file can be written is asked before the journal mode changes (switching to
    // WAL already writes the header): a read-only file is refused now, untouched, rather than
    // at the first sale.
    runWrite(QStringLiteral("BEGIN IMMEDIATE"));
    run(db, "ROLLBACK");

    // WAL with full sync: a committed sale survives a power cut.
    {
        QSqlQuery mode = runWrite(QStringLiteral("PRAGMA journal_mode=WAL"));
        const QString journal = mode.next() ? mode.value(0).toString() : QString();
        if (journal.compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0)
            qDebug().noquote() << "[Database] WAL not available, journal mode" << journal;
    }
    run(db, "PRAGMA synchronous=FULL");

    // The whole open is one transaction, taken for writing at once so a file that another
    // program holds fails here rather than half-way through an upgrade. A current file is not
    // written: one that is damaged further in (found by the full check later) stays byte for
    // byte as it was.
    runWrite(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if (stored != kVersion)
            runWrite(QStringLiteral("PRAGMA user_version = %1").arg(kVersion));
        if (stored == 0)
            _createDB(db, kVersion);
        else if (stored < kVersion)
            _upgradeDB(db, stored, kVersion);
        createIndexes(db);
        run(db, "COMMIT");
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void DatabaseHelper::_createDB(QSqlDatabase& db, int /*version*/) {
    run(db, kCreateKategori);
    run(db, kCreateProduk);
    run(db, kCreateMember);
    run(db, kCreateSupplier);
    run(db, kCreatePenjualan);
    run(db, kCreatePenjualanDetail);
    run(db, kCreatePembelian);
    run(db, kCreatePembelianDetail);
    run(db, kCreatePengeluaran);
    run(db, kCreateSetting);
    run(db, kSeedSetting);
    run(db, kCreatePenjualanDraft);
    run(db, kCreatePenjualanDraftDetail);
    run(db, kCreatePenjualanReturn);
    run(db, kCreatePenjualanReturnDetail);
    run(db, kCreatePenjualanDeleted);
    _createServerTables(db);
}

void DatabaseHelper::_createServerTables(QSqlDatabase& db) {
    run(db, "CREATE TABLE IF NOT EXISTS penjualan_server (id_penjualan INTEGER PRIMARY KEY, "
            "id_member INTEGER, total_item INTEGER, total_harga INTEGER, diskon INTEGER DEFAULT 0, "
            "bayar INTEGER, diterima INTEGER DEFAULT 0, created_at TEXT, updated_at TEXT)");
    run(db, "CREATE TABLE IF NOT EXISTS penjualan_detail_server (id_penjualan_detail INTEGER "
            "PRIMARY KEY, id_penjualan INTEGER, id_produk INTEGER, harga_jual INTEGER, "
            "jumlah INTEGER, diskon INTEGER DEFAULT 0, subtotal INTEGER)");
    run(db, "CREATE TABLE IF NOT EXISTS pembelian_server (id_pembelian INTEGER PRIMARY KEY, "
            "id_supplier INTEGER, total_item INTEGER, total_harga INTEGER, diskon INTEGER "
            "DEFAULT 0, bayar INTEGER, created_at TEXT, updated_at TEXT)");
    run(db, "CREATE TABLE IF NOT EXISTS pembelian_detail_server (id_pembelian_detail INTEGER "
            "PRIMARY KEY, id_pembelian INTEGER, id_produk INTEGER, harga_beli INTEGER, "
            "jumlah INTEGER, subtotal INTEGER)");
    run(db, "CREATE TABLE IF NOT EXISTS pengeluaran_server (id_pengeluaran INTEGER PRIMARY KEY, "
            "deskripsi TEXT, nominal INTEGER, created_at TEXT, updated_at TEXT)");
}

void DatabaseHelper::_upgradeDB(QSqlDatabase& db, int oldVersion, int /*newVersion*/) {
    if (oldVersion < 2) {
        run(db, kCreatePembelianV2);
        run(db, kCreatePembelianDetailV2);
        run(db, ifNotExists(kCreatePengeluaran));
    }
    if (oldVersion < 3) {
        run(db, kCreateSettingV3);
        const auto count = sql::selectOne(db, QStringLiteral("SELECT COUNT(*) AS n FROM setting"));
        if (count && count->value(QStringLiteral("n")).toLongLong() == 0)
            run(db, kSeedSetting);
    }
    if (oldVersion < 4) {
        run(db, ifNotExists(kCreatePenjualanDraft));
        run(db, ifNotExists(kCreatePenjualanDraftDetail));
    }
    if (oldVersion < 5) {
        run(db, ifNotExists(kCreatePenjualanReturn));
        run(db, ifNotExists(kCreatePenjualanReturnDetail));
    }
    if (oldVersion < 6)
        run(db, ifNotExists(kCreatePenjualanDeleted));
    if (oldVersion < 7)
        _createServerTables(db);
    if (oldVersion < 8) {
        addColumn(db, QStringLiteral("pembelian"),
                  QStringLiteral("status_bayar TEXT NOT NULL DEFAULT 'lunas'"));
    }
    if (oldVersion < 9) {
        // A file that already has the column keeps its values; the fill-in is for new ones.
        if (addColumn(db, QStringLiteral("penjualan"),
                      QStringLiteral("kembalian INTEGER DEFAULT 0")))
            run(db,
                "UPDATE penjualan SET kembalian = MAX(0, bayar - diterima) WHERE kembalian = 0");
    }
    if (oldVersion < 10) {
        addColumn(db, QStringLiteral("penjualan_detail"), QStringLiteral("nama_produk TEXT"));
        addColumn(db, QStringLiteral("pembelian_detail"), QStringLiteral("nama_produk TEXT"));
    }
    if (oldVersion < 11) {
        try {
            _fillMemberCodes(db);
        } catch (const DatabaseError& error) {
            qDebug().noquote() << "[Database] member codes stopped:" << error.message();
        }
    }
    if (oldVersion < 12) {
        static const char* const kPenjualanColumns[] = {
            "promo_kode TEXT", "promo_tipe TEXT", "promo_nilai REAL DEFAULT 0",
            "promo_nominal INTEGER DEFAULT 0", "ppn_nominal INTEGER DEFAULT 0"};
        static const char* const kSettingColumns[] = {"ppn_aktif INTEGER DEFAULT 0",
                                                      "ppn_persen REAL DEFAULT 0",
                                                      "promo_aktif INTEGER DEFAULT 0",
                                                      "promo_tipe TEXT",
                                                      "promo_nilai REAL DEFAULT 0",
                                                      "promo_min_belanja INTEGER DEFAULT 0",
                                                      "promo_scope TEXT",
                                                      "promo_kode TEXT",
                                                      "promo_kuota INTEGER DEFAULT 0",
                                                      "promo_terpakai INTEGER DEFAULT 0",
                                                      "promo_produk_id INTEGER",
                                                      "promo_kategori_id INTEGER",
                                                      "promo_buy_qty INTEGER DEFAULT 0",
                                                      "promo_get_qty INTEGER DEFAULT 0",
                                                      "promo_mulai TEXT",
                                                      "promo_selesai TEXT",
                                                      "promo_jam_mulai TEXT",
                                                      "promo_jam_selesai TEXT"};
        for (const char* column : kPenjualanColumns)
            addColumn(db, QStringLiteral("penjualan"), QString::fromLatin1(column));
        for (const char* column : kSettingColumns)
            addColumn(db, QStringLiteral("setting"), QString::fromLatin1(column));
    }
}

void DatabaseHelper::_fillMemberCodes(QSqlDatabase& db) {
    const SystemClock systemClock;
    const Clock& clock = m_clock ? *m_clock : static_cast<const Clock&>(systemClock);
    const sql::Rows members =
        sql::select(db, QStringLiteral("SELECT id_member, created_at FROM member "
                                       "WHERE kode_member IS NULL OR kode_member = ''"));
    for (const sql::Row& member : members) {
        const qint64 id = member.value(QStringLiteral("id_member")).toLongLong();
        const QString code = CodeGenerator::memberCodeFor(
            member.value(QStringLiteral("created_at")), id, clock.now().date());
        sql::exec(db, QStringLiteral("UPDATE member SET kode_member = ? WHERE id_member = ?"),
                  {code, id});
    }
}

void DatabaseHelper::createIndexes(QSqlDatabase& db) {
    for (const char* statement : kIndexes)
        execIgnoringError(db, QString::fromUtf8(statement));
    for (const char* statement : kDroppedIndexes)
        execIgnoringError(db, QString::fromUtf8(statement));
}
