#include "storage/cloud_database.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include <utility>
#include <vector>

namespace tarvo::cloud {

namespace {

Q_LOGGING_CATEGORY(lcDatabase, "tarvo.cloud.database")

QAtomicInteger<quint64> connectionCounter;

// SQLSTATE classes that mean the connection is gone rather than the statement refused:
// connection exceptions, and the server shutting down or ending this connection. No state at
// all is libpq's own report of a broken connection.
bool meansConnectionGone(const QString& sqlState) {
    return sqlState.isEmpty() || sqlState.startsWith(QLatin1String("08")) ||
           sqlState.startsWith(QLatin1String("57P"));
}

// Each entry brings the schema from version N to N + 1 inside one transaction. Later features
// (store settings, products, sync copies, pricing) append entries; existing ones never change.
const std::vector<QStringList>& migrations() {
    static const std::vector<QStringList> steps = {
        {
            QStringLiteral("CREATE TABLE stores ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " name TEXT NOT NULL UNIQUE,"
                           " created_at TEXT NOT NULL)"),
            // The e-mail is unique whatever its letter case. Foreign keys stay off: a user
            // whose store row was removed must be reported as such, not made impossible.
            QStringLiteral("CREATE TABLE users ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " email TEXT NOT NULL COLLATE NOCASE UNIQUE,"
                           " name TEXT NOT NULL,"
                           " level INTEGER NOT NULL,"
                           " member_pos_id INTEGER NOT NULL DEFAULT 1,"
                           " state TEXT NOT NULL DEFAULT 'active'"
                           "   CHECK (state IN ('active', 'inactive', 'blocked')),"
                           " store_id INTEGER REFERENCES stores(id),"
                           " password_hash TEXT NOT NULL,"
                           " created_at TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX users_store_id ON users(store_id)"),
            // Only the SHA-256 of a token is kept: a copy of this file does not let anyone in.
            QStringLiteral("CREATE TABLE sessions ("
                           " token_hash TEXT PRIMARY KEY,"
                           " user_id INTEGER NOT NULL REFERENCES users(id),"
                           " created_at TEXT NOT NULL,"
                           " expires_at TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX sessions_user_id ON sessions(user_id)"),
            QStringLiteral("CREATE INDEX sessions_expires_at ON sessions(expires_at)"),
            QStringLiteral("CREATE TABLE login_failures ("
                           " email TEXT NOT NULL,"
                           " at TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX login_failures_email_at ON login_failures(email, at)"),
        },
        {
            // One row per store: tax, the store's single promotion and the time zone in which
            // its dates and hours count. Column names follow the program's `setting` table.
            QStringLiteral("CREATE TABLE store_settings ("
                           " store_id INTEGER PRIMARY KEY REFERENCES stores(id),"
                           " alamat TEXT,"
                           " telepon TEXT,"
                           " ppn_aktif INTEGER NOT NULL DEFAULT 0,"
                           " ppn_persen REAL NOT NULL DEFAULT 0,"
                           " promo_aktif INTEGER NOT NULL DEFAULT 0,"
                           " promo_kode TEXT,"
                           " promo_tipe TEXT,"
                           " promo_nilai REAL NOT NULL DEFAULT 0,"
                           " promo_min_belanja INTEGER NOT NULL DEFAULT 0,"
                           " promo_scope TEXT,"
                           " promo_kuota INTEGER NOT NULL DEFAULT 0,"
                           " promo_terpakai INTEGER NOT NULL DEFAULT 0,"
                           " promo_produk_id INTEGER,"
                           " promo_kategori_id INTEGER,"
                           " promo_buy_qty INTEGER NOT NULL DEFAULT 0,"
                           " promo_get_qty INTEGER NOT NULL DEFAULT 0,"
                           " promo_mulai TEXT,"
                           " promo_selesai TEXT,"
                           " promo_jam_mulai TEXT,"
                           " promo_jam_selesai TEXT,"
                           " zona_waktu TEXT NOT NULL DEFAULT 'Asia/Jakarta',"
                           " updated_at TEXT NOT NULL)"),
            // The store's catalogue under the ids the program uses for it.
            QStringLiteral("CREATE TABLE store_categories ("
                           " store_id INTEGER NOT NULL REFERENCES stores(id),"
                           " id_kategori INTEGER NOT NULL,"
                           " nama_kategori TEXT NOT NULL,"
                           " updated_at TEXT NOT NULL,"
                           " PRIMARY KEY (store_id, id_kategori))"),
            QStringLiteral("CREATE TABLE store_products ("
                           " store_id INTEGER NOT NULL REFERENCES stores(id),"
                           " id_produk INTEGER NOT NULL,"
                           " id_kategori INTEGER NOT NULL,"
                           " kode_produk TEXT,"
                           " barcode TEXT,"
                           " nama_produk TEXT NOT NULL,"
                           " merk TEXT,"
                           " harga_beli INTEGER NOT NULL DEFAULT 0,"
                           " diskon INTEGER NOT NULL DEFAULT 0,"
                           " harga_jual INTEGER NOT NULL,"
                           " stok INTEGER NOT NULL DEFAULT 0,"
                           " updated_at TEXT NOT NULL,"
                           " PRIMARY KEY (store_id, id_produk))"),
        },
        {
            // Failed logins by keyed hash instead of the e-mail text (which could be a password
            // typed into the wrong field), for e-mails and client addresses alike. The rows are
            // minutes old at most, so the old ones are dropped rather than converted, and
            // overwritten on disk as they go.
            QStringLiteral("PRAGMA secure_delete = ON"),
            QStringLiteral("DROP TABLE login_failures"),
            QStringLiteral("CREATE TABLE login_failures ("
                           " throttle_key TEXT NOT NULL,"
                           " at TEXT NOT NULL)"),
            QStringLiteral(
                "CREATE INDEX login_failures_key_at ON login_failures(throttle_key, at)"),
            QStringLiteral("CREATE INDEX login_failures_at ON login_failures(at)"),
        },
        {
            // What the tills synchronise. Master rows keep the till's own time stamps beside
            // the service's "updated_at"; transactions remember which till sent them under
            // which local id, so a retried push is recognised.
            QStringLiteral("ALTER TABLE store_categories ADD COLUMN created_at TEXT"),
            QStringLiteral("ALTER TABLE store_categories ADD COLUMN local_updated_at TEXT"),
            QStringLiteral("ALTER TABLE store_products ADD COLUMN created_at TEXT"),
            QStringLiteral("ALTER TABLE store_products ADD COLUMN local_updated_at TEXT"),
            QStringLiteral("CREATE TABLE store_members ("
                           " store_id INTEGER NOT NULL REFERENCES stores(id),"
                           " id_member INTEGER NOT NULL,"
                           " kode_member TEXT,"
                           " nama TEXT NOT NULL,"
                           " alamat TEXT,"
                           " telepon TEXT,"
                           " created_at TEXT,"
                           " local_updated_at TEXT,"
                           " updated_at TEXT NOT NULL,"
                           " PRIMARY KEY (store_id, id_member))"),
            QStringLiteral("CREATE TABLE store_suppliers ("
                           " store_id INTEGER NOT NULL REFERENCES stores(id),"
                           " id_supplier INTEGER NOT NULL,"
                           " nama TEXT NOT NULL,"
                           " alamat TEXT,"
                           " telepon TEXT,"
                           " created_at TEXT,"
                           " local_updated_at TEXT,"
                           " updated_at TEXT NOT NULL,"
                           " PRIMARY KEY (store_id, id_supplier))"),
            QStringLiteral("CREATE TABLE store_sales ("
                           " store_id INTEGER NOT NULL REFERENCES stores(id),"
                           " id INTEGER NOT NULL,"
                           " installation TEXT NOT NULL,"
                           " local_id INTEGER NOT NULL,"
                           " id_member INTEGER,"
                           " total_item INTEGER NOT NULL,"
                           " total_harga INTEGER NOT NULL,"
                           " diskon INTEGER NOT NULL DEFAULT 0,"
                           " bayar INTEGER NOT NULL,"
                           " diterima INTEGER NOT NULL,"
                           " created_at TEXT NOT NULL,"
                           " promo_kode TEXT,"
                           " promo_tipe TEXT,"
                           " promo_nilai REAL NOT NULL DEFAULT 0,"
                           " promo_nominal INTEGER NOT NULL DEFAULT 0,"
                           " ppn_nominal INTEGER NOT NULL DEFAULT 0,"
                           " local_updated_at TEXT,"
                           " received_at TEXT NOT NULL,"
                           " PRIMARY KEY (store_id, id))"),
            QStringLiteral("CREATE TABLE store_sale_lines ("
                           " store_id INTEGER NOT NULL,"
                           " parent_id INTEGER NOT NULL,"
                           " line_no INTEGER NOT NULL,"
                           " id_produk INTEGER NOT NULL,"
                           " nama_produk TEXT,"
                           " harga_jual INTEGER NOT NULL,"
                           " jumlah INTEGER NOT NULL,"
                           " diskon INTEGER NOT NULL DEFAULT 0,"
                           " subtotal INTEGER NOT NULL,"
                           " PRIMARY KEY (store_id, parent_id, line_no))"),
            QStringLiteral("CREATE TABLE store_purchases ("
                           " store_id INTEGER NOT NULL REFERENCES stores(id),"
                           " id INTEGER NOT NULL,"
                           " installation TEXT NOT NULL,"
                           " local_id INTEGER NOT NULL,"
                           " id_supplier INTEGER NOT NULL,"
                           " total_item INTEGER NOT NULL DEFAULT 0,"
                           " total_harga INTEGER NOT NULL DEFAULT 0,"
                           " diskon INTEGER NOT NULL DEFAULT 0,"
                           " bayar INTEGER NOT NULL DEFAULT 0,"
                           " created_at TEXT NOT NULL,"
                           " local_updated_at TEXT,"
                           " received_at TEXT NOT NULL,"
                           " PRIMARY KEY (store_id, id))"),
            QStringLiteral("CREATE TABLE store_purchase_lines ("
                           " store_id INTEGER NOT NULL,"
                           " parent_id INTEGER NOT NULL,"
                           " line_no INTEGER NOT NULL,"
                           " id_produk INTEGER NOT NULL,"
                           " nama_produk TEXT,"
                           " harga_beli INTEGER NOT NULL,"
                           " jumlah INTEGER NOT NULL,"
                           " subtotal INTEGER NOT NULL,"
                           " PRIMARY KEY (store_id, parent_id, line_no))"),
            QStringLiteral("CREATE TABLE store_expenses ("
                           " store_id INTEGER NOT NULL REFERENCES stores(id),"
                           " id INTEGER NOT NULL,"
                           " installation TEXT NOT NULL,"
                           " local_id INTEGER NOT NULL,"
                           " deskripsi TEXT NOT NULL,"
                           " nominal INTEGER NOT NULL,"
                           " created_at TEXT NOT NULL,"
                           " local_updated_at TEXT,"
                           " received_at TEXT NOT NULL,"
                           " PRIMARY KEY (store_id, id))"),
            // A transaction is known by the till that sent it; the unique index keeps a retry
            // that races the first push (in another service process) from storing it twice.
            QStringLiteral("CREATE UNIQUE INDEX store_sales_origin"
                           " ON store_sales(store_id, installation, local_id, created_at)"),
            QStringLiteral("CREATE INDEX store_sales_created ON store_sales(store_id, created_at)"),
            QStringLiteral("CREATE UNIQUE INDEX store_purchases_origin"
                           " ON store_purchases(store_id, installation, local_id, created_at)"),
            QStringLiteral(
                "CREATE INDEX store_purchases_created ON store_purchases(store_id, created_at)"),
            QStringLiteral("CREATE UNIQUE INDEX store_expenses_origin"
                           " ON store_expenses(store_id, installation, local_id, created_at)"),
            QStringLiteral(
                "CREATE INDEX store_expenses_created ON store_expenses(store_id, created_at)"),
        },
        {
            // Whether a purchase is still owed to its supplier, as the till keeps it, so the
            // assistant can answer for supplier debts; and the indexes its questions use.
            QStringLiteral("ALTER TABLE store_purchases ADD COLUMN"
                           " status_bayar TEXT NOT NULL DEFAULT 'lunas'"),
            QStringLiteral("CREATE INDEX store_purchases_status"
                           " ON store_purchases(store_id, status_bayar)"),
            QStringLiteral("CREATE INDEX store_products_stok ON store_products(store_id, stok)"),
            QStringLiteral("CREATE INDEX store_products_name"
                           " ON store_products(store_id, lower(nama_produk))"),
        },
        {
            // Returns of sold goods, kept like the sales (see sync_schema.h).
            QStringLiteral("CREATE TABLE store_returns ("
                           " store_id INTEGER NOT NULL REFERENCES stores(id),"
                           " id INTEGER NOT NULL,"
                           " installation TEXT NOT NULL,"
                           " local_id INTEGER NOT NULL,"
                           " id_penjualan INTEGER NOT NULL,"
                           " alasan TEXT,"
                           " total_item INTEGER NOT NULL,"
                           " total_refund INTEGER NOT NULL,"
                           " created_at TEXT NOT NULL,"
                           " received_at TEXT NOT NULL,"
                           " PRIMARY KEY (store_id, id))"),
            QStringLiteral("CREATE TABLE store_return_lines ("
                           " store_id INTEGER NOT NULL,"
                           " parent_id INTEGER NOT NULL,"
                           " line_no INTEGER NOT NULL,"
                           " id_produk INTEGER NOT NULL,"
                           " nama_produk TEXT,"
                           " jumlah INTEGER NOT NULL,"
                           " harga_jual INTEGER NOT NULL,"
                           " subtotal INTEGER NOT NULL,"
                           " PRIMARY KEY (store_id, parent_id, line_no))"),
            QStringLiteral("CREATE UNIQUE INDEX store_returns_origin"
                           " ON store_returns(store_id, installation, local_id, created_at)"),
            QStringLiteral(
                "CREATE INDEX store_returns_created ON store_returns(store_id, created_at)"),
            QStringLiteral(
                "CREATE INDEX store_returns_sale ON store_returns(store_id, id_penjualan)"),
        },
        {
            // Each failed login gets an id of its own, so a login whose password turned out
            // right takes back exactly its records, in SQLite and PostgreSQL alike.
            QStringLiteral("PRAGMA secure_delete = ON"),
            QStringLiteral("CREATE TABLE login_failures_numbered ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " throttle_key TEXT NOT NULL,"
                           " at TEXT NOT NULL)"),
            QStringLiteral("INSERT INTO login_failures_numbered (throttle_key, at)"
                           " SELECT throttle_key, at FROM login_failures"),
            QStringLiteral("DROP TABLE login_failures"),
            QStringLiteral("ALTER TABLE login_failures_numbered RENAME TO login_failures"),
            QStringLiteral(
                "CREATE INDEX login_failures_key_at ON login_failures(throttle_key, at)"),
            QStringLiteral("CREATE INDEX login_failures_at ON login_failures(at)"),
            // Secrets every service process on a shared database must agree on (the throttle
            // key on PostgreSQL; a SQLite service keeps its key in a file beside the database).
            QStringLiteral("CREATE TABLE service_secrets ("
                           " name TEXT PRIMARY KEY,"
                           " secret TEXT NOT NULL)"),
        },
    };
    return steps;
}

} // namespace

CloudDatabase::CloudDatabase(QString location)
    : m_location(std::move(location)),
      m_dialect(DatabaseLocation::namesPostgres(m_location) ? DatabaseLocation::Kind::Postgres
                                                            : DatabaseLocation::Kind::Sqlite),
      m_connectionName(
          QStringLiteral("tarvo-cloud-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

CloudDatabase::~CloudDatabase() {
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString CloudDatabase::filePath() const {
    return isPostgres() ? QString() : m_location;
}

void CloudDatabase::open() {
    QString problem;
    const std::optional<DatabaseLocation> location = DatabaseLocation::parse(m_location, &problem);
    if (!location)
        throw DatabaseError(problem.toStdString());
    if (!QSqlDatabase::isDriverAvailable(m_dialect.driverName()))
        throw DatabaseError(isPostgres() ? "Qt's PostgreSQL driver is not installed (Debian: "
                                           "libqt6sql6-psql)"
                                         : "Qt's SQLite driver is not installed");

    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect.driverName(), m_connectionName);
    if (isPostgres()) {
        db.setHostName(location->host);
        if (location->port > 0)
            db.setPort(location->port);
        db.setDatabaseName(location->databaseName);
        db.setUserName(location->userName);
        db.setPassword(location->password);
        // An unreachable server must not hold the service's only thread for minutes.
        QString options = location->options;
        if (!options.contains(QLatin1String("connect_timeout")))
            options += (options.isEmpty() ? QString() : QStringLiteral(";")) +
                       QStringLiteral("connect_timeout=5");
        db.setConnectOptions(options);
        // Sums of BIGINT columns come back as NUMERIC: as text they keep every digit.
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    } else {
        db.setDatabaseName(location->filePath);
    }
    openConnection();
    migrate();
}

void CloudDatabase::openConnection() {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.open())
        throw DatabaseError("cannot open database: " + db.lastError().text().toStdString());

    if (isPostgres()) {
        // "already exists, skipping" and similar notices would only clutter the service's log.
        exec(QStringLiteral("SET client_min_messages TO WARNING"));
    } else {
        {
            // Scoped: an unfinished statement would keep the migration below from committing.
            QSqlQuery journal = exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            if (!journal.next() ||
                journal.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
                throw DatabaseError("the database does not accept the WAL journal mode");
        }
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // user-add may write while the service runs; wait for the other writer instead of
        // failing.
        exec(QStringLiteral("PRAGMA busy_timeout=5000"));
    }
}

bool CloudDatabase::connectionLost() {
    if (!isPostgres())
        return false;
    if (m_lost)
        return true;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QString reason = QStringLiteral("the connection is closed");
    if (db.isOpen()) {
        // Qt's driver does not tell a lost connection from a refused statement; one trivial
        // statement does. The failed work's transaction is rolled back by now.
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT 1")))
            return false;
        if (!meansConnectionGone(probe.lastError().nativeErrorCode()))
            return false;
        reason = probe.lastError().text();
    }
    db.close();
    m_lost = true;
    m_toldReconnectFailure = false;
    qCWarning(lcDatabase,
              "lost the connection to PostgreSQL (%s); requests answer 503 until it is back",
              qUtf8Printable(reason));
    return true;
}

bool CloudDatabase::reconnect() {
    if (!m_lost)
        return true;
    m_lost = false;
    try {
        openConnection();
    } catch (const DatabaseError& error) {
        m_lost = true;
        QSqlDatabase::database(m_connectionName, false).close();
        if (!std::exchange(m_toldReconnectFailure, true))
            qCWarning(lcDatabase, "cannot reconnect to PostgreSQL yet: %s", error.what());
        return false;
    }
    m_lost = false;
    qCInfo(lcDatabase, "reconnected to PostgreSQL");
    return true;
}

int CloudDatabase::schemaVersion() const {
    QSqlQuery query =
        exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_migrations"));
    return query.next() ? query.value(0).toInt() : 0;
}

int CloudDatabase::currentSchemaVersion() {
    return static_cast<int>(migrations().size());
}

QSqlQuery CloudDatabase::exec(const QString& sql, const QVariantList& values) const {
    if (m_lost)
        throw DatabaseUnavailable("no connection to the database");
    if (values.isEmpty()) {
        // Run as it is: PostgreSQL prepares only queries, not BEGIN, SET or schema changes.
        QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
        if (!query.exec(sql))
            throw DatabaseError("statement failed: " + query.lastError().text().toStdString());
        return query;
    }
    QSqlQuery query = prepare(sql);
    run(query, values);
    return query;
}

QSqlQuery CloudDatabase::prepare(const QString& sql) const {
    if (m_lost)
        throw DatabaseUnavailable("no connection to the database");
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.prepare(sql))
        throw DatabaseError("cannot prepare statement: " + query.lastError().text().toStdString());
    return query;
}

void CloudDatabase::run(QSqlQuery& query, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw DatabaseError("statement failed: " + query.lastError().text().toStdString());
}

std::optional<qint64> CloudDatabase::insertReturningId(const QString& sql,
                                                       const QVariantList& values) const {
    QSqlQuery query = exec(sql + QStringLiteral(" RETURNING id"), values);
    std::optional<qint64> id;
    if (query.next())
        id = query.value(0).toLongLong();
    // SQLite counts a RETURNING statement as running until it is finished, and would not
    // commit.
    query.finish();
    return id;
}

QString CloudDatabase::insertStatement(const QString& table, const QStringList& columns,
                                       const QStringList& key, OnConflict onConflict) {
    QStringList marks;
    QStringList updates;
    for (const QString& column : columns) {
        marks.append(QStringLiteral("?"));
        if (!key.contains(column))
            updates.append(column + QStringLiteral(" = excluded.") + column);
    }
    const QString action = onConflict == OnConflict::Update && !updates.isEmpty()
                               ? QStringLiteral("UPDATE SET ") + updates.join(QStringLiteral(", "))
                               : QStringLiteral("NOTHING");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO %5")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
             key.join(QStringLiteral(", ")), action);
}

void CloudDatabase::lockStore(qint64 storeId) const {
    const QString statement = m_dialect.storeLockStatement();
    if (!statement.isEmpty())
        exec(statement, {storeId}).finish();
}

QString CloudDatabase::timestamp(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Every pending migration in one transaction (all or none, and one round of locking and
// bookkeeping however many there are: a new database gets them all), under a lock that keeps a
// second process starting at the same moment from applying them too: that process then finds
// them applied.
void CloudDatabase::migrate() {
    const auto& steps = migrations();
    inTransaction([&] {
        if (const QString lock = m_dialect.migrationLockStatement(); !lock.isEmpty())
            exec(lock).finish();
        for (const QString& statement : m_dialect.schemaPrelude())
            exec(statement);
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations ("
                            " version INTEGER PRIMARY KEY,"
                            " applied_at TEXT NOT NULL)"));
        const QString now = timestamp(QDateTime::currentDateTimeUtc());
        int current = schemaVersion();
        if (current == 0 && !isPostgres()) {
            // A file from before this table counted its migrations in user_version.
            QSqlQuery userVersion = exec(QStringLiteral("PRAGMA user_version"));
            const int counted = userVersion.next() ? userVersion.value(0).toInt() : 0;
            userVersion.finish();
            for (int version = 1; version <= counted; ++version)
                exec(QStringLiteral("INSERT INTO schema_migrations (version, applied_at)"
                                    " VALUES (?, ?)"),
                     {version, now});
            current = counted;
        }
        if (current > static_cast<int>(steps.size()))
            throw DatabaseError("the database was written by a newer tarvo-cloud (schema "
                                "version " +
                                std::to_string(current) + ")");
        for (; current < static_cast<int>(steps.size()); ++current) {
            for (const QString& statement : steps[static_cast<std::size_t>(current)]) {
                const QString translated = m_dialect.schemaStatement(statement);
                if (!translated.isEmpty())
                    exec(translated);
            }
            exec(
                QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)"),
                {current + 1, now});
            // Kept in step, so that an older tarvo-cloud still refuses a file it cannot read.
            if (!isPostgres())
                exec(QStringLiteral("PRAGMA user_version = %1").arg(current + 1));
        }
    });
}

void CloudDatabase::begin() {
    exec(m_dialect.beginStatement());
}

void CloudDatabase::commit() {
    exec(QStringLiteral("COMMIT"));
}

void CloudDatabase::rollback() {
    // The transaction may already be gone with the failure; nothing more can be done then.
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.exec(QStringLiteral("ROLLBACK"));
}

} // namespace tarvo::cloud
