/*
 * Keeps the app's login state. At init it reads the stored token and user, counts as logged in
 * when both exist, and refreshes the user from the server's /me reply; on each return to the
 * foreground it repeats that check once kResumeCheckMinutes have passed. login posts the
 * credentials and, when a different account than the last one logs in, asks before discarding
 * unsynced local sales, writes a safety backup, empties the business tables and resets the store
 * settings, then stores the token and user. The user is held under "nama" and stored under "name";
 * _mapUserData and _toStorageFormat convert between the two forms.
 */
#include "core/controllers/auth_controller.h"

#include "core/controllers/setting_controller.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/clock.h"
#include "core/platform/preferences.h"
#include "core/registry/service_registry.h"
#include "core/services/api_service.h"
#include "core/services/auto_sync_service.h"
#include "core/services/database_restore.h"
#include "core/services/secure_storage_service.h"

#include <QDebug>
#include <QJsonObject>
#include <QPointer>

namespace {

// Deleted on a change of account, children before parents. The server copies follow,
// separately.
const char* const kBusinessTables[] = {"penjualan_draft_detail",
                                       "penjualan_draft",
                                       "penjualan_return_detail",
                                       "penjualan_return",
                                       "penjualan_deleted",
                                       "penjualan_detail",
                                       "penjualan",
                                       "pembelian_detail",
                                       "pembelian",
                                       "pengeluaran",
                                       "produk",
                                       "kategori",
                                       "member",
                                       "supplier"};

// Emptied inside the same transaction as the business tables, but a failure on one of them is only
// logged and the loop goes on to the commit.
const char* const kServerTables[] = {"penjualan_server", "penjualan_detail_server",
                                     "pembelian_server", "pembelian_detail_server",
                                     "pengeluaran_server"};

// The "status" string is compared exactly; a missing or non-string status reads as an empty string
// and counts as failure.
bool isSuccess(const QJsonObject& reply) {
    return reply.value(QStringLiteral("status")).toString() == QLatin1String("success");
}

// A JSON null counts as a missing field.
bool isPresent(const QVariantMap& map, const QString& key) {
    // Example: {"email": null} and a map without "email" both give false.
    const auto it = map.constFind(key);
    return it != map.constEnd() && it->isValid() && !it->isNull();
}

// Throws when the key is absent or not an object, naming the key; login turns this into its
// generic failure, the session checks only log it.
QJsonObject requireObject(const QJsonObject& parent, const QString& key) {
    const QJsonValue value = parent.value(key);
    if (!value.isObject())
        throw AppError(QStringLiteral("Balasan server tanpa \"%1\"").arg(key));
    return value.toObject();
}

// The "data" user object of a successful "/login" or "/me" reply.
QVariantMap userFromReply(const QJsonObject& reply) {
    return requireObject(reply, QStringLiteral("data")).toVariantMap();
}

} // namespace

AuthController::AuthController(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry) {}

AuthController::~AuthController() = default;

// The startup limit is read when _checkSession starts, so it must be set before onInit to take
// effect; the resume limit is read at the start of each silent check.
void AuthController::setCheckLimits(std::chrono::milliseconds startup,
                                    std::chrono::milliseconds resume) {
    m_startupLimit = startup;
    m_resumeLimit = resume;
}

// Connected before the startup check, so resume events arrive from the start; _onAppResumed
// ignores them while that check runs.
void AuthController::onInit() {
    if (auto* lifecycle = m_registry.find<AppLifecycle>())
        connect(lifecycle, &AppLifecycle::stateChanged, this,
                &AuthController::onLifecycleStateChanged);
    _checkSession();
}

// Each setter emits its signal only on a real change, so repeated calls with the same value cause
// no screen update.
void AuthController::setLoggedIn(bool loggedIn) {
    if (m_isLoggedIn == loggedIn)
        return;
    m_isLoggedIn = loggedIn;
    emit isLoggedInChanged();
}

void AuthController::setUser(const QVariantMap& user) {
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
}

void AuthController::setLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void AuthController::setCheckingSession(bool checking) {
    if (m_isCheckingSession == checking)
        return;
    m_isCheckingSession = checking;
    emit isCheckingSessionChanged();
}

QDateTime AuthController::now() const {
    if (const Clock* clock = m_registry.find<Clock>())
        return clock->now();
    return QDateTime::currentDateTime();
}

// Builds the held user from a server or stored record. The name is taken from "name" before
// "nama", and missing or null fields get an empty email and name, level 2 and member_pos_id 1.
// Example: {"name": "X", "level": null} maps to nama "X", level 2.
QVariantMap AuthController::_mapUserData(const QVariantMap& data) {
    QVariantMap user;
    user.insert(QStringLiteral("email"), isPresent(data, QStringLiteral("email"))
                                             ? data.value(QStringLiteral("email"))
                                             : QVariant(QString()));
    QVariant nama = QString();
    if (isPresent(data, QStringLiteral("name")))
        nama = data.value(QStringLiteral("name"));
    else if (isPresent(data, QStringLiteral("nama")))
        nama = data.value(QStringLiteral("nama"));
    user.insert(QStringLiteral("nama"), nama);
    user.insert(QStringLiteral("level"), isPresent(data, QStringLiteral("level"))
                                             ? data.value(QStringLiteral("level"))
                                             : QVariant(qlonglong(2)));
    user.insert(QStringLiteral("member_pos_id"), isPresent(data, QStringLiteral("member_pos_id"))
                                                     ? data.value(QStringLiteral("member_pos_id"))
                                                     : QVariant(qlonglong(1)));
    return user;
}

// Writes "name" instead of "nama", so _mapUserData reads it back through its first branch; the
// values are passed on unchanged.
QVariantMap AuthController::_toStorageFormat(const QVariantMap& user) {
    return {{QStringLiteral("email"), user.value(QStringLiteral("email"))},
            {QStringLiteral("name"), user.value(QStringLiteral("nama"))},
            {QStringLiteral("level"), user.value(QStringLiteral("level"))},
            {QStringLiteral("member_pos_id"), user.value(QStringLiteral("member_pos_id"))}};
}

QString AuthController::namaUser() const {
    if (!isPresent(m_user, QStringLiteral("nama")))
        return QStringLiteral("User");
    return m_user.value(QStringLiteral("nama")).toString();
}

int AuthController::levelUser() const {
    if (!isPresent(m_user, QStringLiteral("level")))
        return 2;
    // A level that is not a whole number gives the cashier's reduced menu rather than failing.
    const QVariant level = m_user.value(QStringLiteral("level"));
    bool ok = false;
    const double value = level.toDouble(&ok);
    // Example: level 1.0 gives 1; "1.5" converts but has a fraction and "admin" does not convert,
    // so both give 2.
    if (!ok || value != static_cast<double>(static_cast<int>(value)))
        return 2;
    return static_cast<int>(value);
}

QCoro::Task<void> AuthController::_checkSession() {
    QPointer<AuthController> self(this);
    ServiceRegistry& registry = m_registry;
    const SecureStorageService storage(registry);
    ApiTimeouts limit;
    // The /me request of the startup check is bounded by the startup limit.
    limit.total = m_startupLimit;

    // Raised through every await below; _onAppResumed does nothing while it is set, so no resume
    // check overlaps the startup check.
    setCheckingSession(true);
    try {
        const std::optional<QString> token = co_await storage.getToken();
        if (!self)
            co_return;
        const std::optional<QVariantMap> stored = co_await storage.getUser();
        if (!self)
            co_return;

        if (token && !token->isEmpty() && stored) {
            // From here on the program counts as logged in, also when the server cannot be
            // reached: the shop keeps working offline.
            setUser(_mapUserData(*stored));
            setLoggedIn(true);

            // A failing or unsuccessful reply keeps the stored user and the logged-in state;
            // m_lastTokenCheck stays as it was, so an unset one makes the next resume check again.
            const QJsonObject reply = co_await registry.get<ApiService>().getMe(limit);
            if (!self)
                co_return;
            if (isSuccess(reply)) {
                const QVariantMap fresh = _mapUserData(userFromReply(reply));
                co_await storage.saveUser(_toStorageFormat(fresh));
                if (!self)
                    co_return;
                setUser(fresh);
                m_lastTokenCheck = now();
                setLoggedIn(true);
            }
        } else {
            // A token without a stored user, or a user without a token, counts as no session, and
            // everything stored is cleared.
            co_await storage.clearAll();
            if (!self)
                co_return;
            setLoggedIn(false);
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Auth] session check ended early:" << errorText(error);
    }
    // Reached also after an exception, so the flag is lowered and sessionCheckFinished emitted on
    // every path that still has the object.
    if (!self)
        co_return;
    setCheckingSession(false);
    emit sessionCheckFinished();
}

void AuthController::onLifecycleStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive)
        _onAppResumed();
}

void AuthController::_onAppResumed() {
    if (!m_isLoggedIn || m_isCheckingSession)
        return;
    if (m_lastTokenCheck) {
        // Whole minutes, rounded toward zero: 4 minutes 59 seconds counts as 4.
        const qint64 minutes = m_lastTokenCheck->msecsTo(now()) / 60000;
        if (minutes < kResumeCheckMinutes)
            return;
    }
    // Neither coroutine is awaited, so the local refresh and the server check run side by side;
    // each one rechecks m_isLoggedIn after its awaits in case a logout came in between.
    _refreshUserFromLocal();
    _silentTokenCheck();
}

QCoro::Task<void> AuthController::_silentTokenCheck() {
    QPointer<AuthController> self(this);
    ServiceRegistry& registry = m_registry;
    const SecureStorageService storage(registry);
    ApiTimeouts limit;
    limit.total = m_resumeLimit;
    try {
        const QJsonObject reply = co_await registry.get<ApiService>().getMe(limit);
        // A logout while the request was out must not bring the user record back.
        if (!self || !m_isLoggedIn || !isSuccess(reply))
            co_return;
        const QVariantMap fresh = _mapUserData(userFromReply(reply));
        co_await storage.saveUser(_toStorageFormat(fresh));
        // Checked again because a logout can happen while the user is being saved.
        if (!self || !m_isLoggedIn)
            co_return;
        setUser(fresh);
        m_lastTokenCheck = now();
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Auth] token check failed:" << errorText(error);
    }
}

QCoro::Task<void> AuthController::_refreshUserFromLocal() {
    QPointer<AuthController> self(this);
    const SecureStorageService storage(m_registry);
    try {
        const std::optional<QVariantMap> stored = co_await storage.getUser();
        if (!self || !stored || !m_isLoggedIn)
            co_return;
        QVariant name = QString();
        if (isPresent(*stored, QStringLiteral("name")))
            name = stored->value(QStringLiteral("name"));
        else if (isPresent(*stored, QStringLiteral("nama")))
            name = stored->value(QStringLiteral("nama"));
        // Only a changed name leads to a remap; a change in another stored field alone is not
        // picked up here.
        if (m_user.value(QStringLiteral("nama")) != name)
            setUser(_mapUserData(*stored));
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Auth] stored user unreadable:" << errorText(error);
    }
}

// Example: 3 sales and 1 expense give "3 penjualan, 1 pengeluaran"; with nothing unsynced the text
// is empty.
QString LocalDataLoss::describe() const {
    QStringList parts;
    if (penjualan > 0)
        parts << QStringLiteral("%1 penjualan").arg(penjualan);
    if (pembelian > 0)
        parts << QStringLiteral("%1 pembelian").arg(pembelian);
    if (pengeluaran > 0)
        parts << QStringLiteral("%1 pengeluaran").arg(pengeluaran);
    return parts.join(QStringLiteral(", "));
}

bool AuthController::isAnotherAccount(const QString& email) const {
    const Preferences* preferences = m_registry.find<Preferences>();
    const QString lastEmail =
        preferences ? preferences->value(lastLoggedEmailKey()).toString().trimmed() : QString();
    // The comparison is trimmed and case-insensitive. With no stored email (no earlier login, or
    // no Preferences service) any account counts as the same one, so nothing is reset.
    return !lastEmail.isEmpty() && lastEmail.compare(email.trimmed(), Qt::CaseInsensitive) != 0;
}

LocalDataLoss AuthController::_unsyncedTransactions() const {
    const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
    // Rows whose is_synced is 0 or NULL count as unsynced; a query that yields no row counts as 0.
    const auto count = [&db](const char* table) {
        const auto row = sql::selectOne(
            db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IFNULL(is_synced, 0) = 0")
                    .arg(QLatin1String(table)));
        return row ? row->first().toLongLong() : 0;
    };
    LocalDataLoss loss;
    loss.penjualan = count("penjualan");
    loss.pembelian = count("pembelian");
    loss.pengeluaran = count("pengeluaran");
    return loss;
}

QCoro::Task<bool> AuthController::login(QString email, QString password,
                                        ResetConfirmer confirmReset) {
    QPointer<AuthController> self(this);
    ServiceRegistry& registry = m_registry;
    const SecureStorageService storage(registry);

    setLoading(true);
    try {
        ApiTimeouts limits;
        limits.total = m_loginLimit;
        const QJsonObject reply =
            co_await registry.get<ApiService>().login(email, password, limits);
        if (!self)
            co_return false;
        // An unsuccessful status ends the login with false and no exception; the failures below
        // raise instead.
        if (!isSuccess(reply)) {
            setLoading(false);
            co_return false;
        }
        const QJsonObject data = requireObject(reply, QStringLiteral("data"));
        const QJsonValue token = data.value(QStringLiteral("token"));
        if (!token.isString())
            throw AppError(QStringLiteral("Balasan login tanpa token"));
        const QJsonObject serverUser = requireObject(data, QStringLiteral("user"));

        Preferences* preferences = registry.find<Preferences>();
        if (isAnotherAccount(email)) {
            // Sales that never reached the cloud exist only here: nobody deletes them unasked.
            LocalDataLoss loss = _unsyncedTransactions();
            if (!loss.isEmpty()) {
                // Confirming must never lose a sale for good: the data is saved first.
                DatabaseRestore* restore = registry.find<DatabaseRestore>();
                // The path is filled in before asking, so the confirmer receives it together with
                // the counts.
                if (restore)
                    loss.safetyBackupPath = restore->accountSwitchBackupPath();
                bool agreed = false;
                // Without a confirmer the answer counts as no and the login returns false,
                // deleting nothing.
                if (confirmReset)
                    agreed = co_await confirmReset(loss);
                if (!self)
                    co_return false;
                if (!agreed) {
                    setLoading(false);
                    co_return false;
                }
                try {
                    if (!restore)
                        throw AppError(QStringLiteral("tidak ada tempat untuk backup"));
                    QCoro::Task<QString> saving = restore->writeSafetyBackup(loss.safetyBackupPath);
                    co_await std::move(saving);
                } catch (const std::exception& error) {
                    // Raised as LocalBackupFailed, which the outer catch passes on unchanged
                    // rather than replacing it with the generic failure; no data has been deleted
                    // at this point.
                    throw LocalBackupFailed(
                        QStringLiteral("Backup data lokal gagal, login dibatalkan dan data lokal "
                                       "tidak dihapus: ") +
                        errorText(error));
                }
                if (!self)
                    co_return false;
            }
            // Also reached when the previous account had nothing unsynced. The reset runs before
            // the new token is stored, and its own failures are only logged, so the login goes on.
            _resetLocalData();
            // The title bar, receipts and the settings form show the reset store from now on.
            if (auto* settings = registry.find<SettingController>())
                settings->load();
        }
        // Recorded before the token is stored, so if storing fails, the next login with this email
        // counts as the same account and does not reset again.
        if (preferences)
            preferences->setValue(lastLoggedEmailKey(), email);

        co_await storage.saveToken(token.toString());
        if (!self)
            co_return false;
        const QVariantMap fresh = _mapUserData(serverUser.toVariantMap());
        co_await storage.saveUser(_toStorageFormat(fresh));
        if (!self)
            co_return false;
        setUser(fresh);
        // Setting the check time here makes the next resume skip the server check until
        // kResumeCheckMinutes have passed.
        m_lastTokenCheck = now();
        setLoggedIn(true);
        setLoading(false);
        if (auto* autoSync = registry.find<AutoSyncService>())
            autoSync->triggerAfterLogin();
        co_return true;
    } catch (const AccountException&) {
        if (self)
            setLoading(false);
        throw;
    } catch (const LocalBackupFailed&) {
        if (self)
            setLoading(false);
        throw;
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Auth] login failed:" << errorText(error);
    }
    if (self)
        setLoading(false);
    throw AppError(loginFailedText());
}

void AuthController::_resetLocalData() {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // One transaction covers the deletes and the settings update; an exception before commit
        // is caught below and only logged.
        sql::Transaction transaction(db);
        for (const char* table : kBusinessTables)
            sql::exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Clears the store name, address, phone and logo and sets the receipt type to 1 on every
        // setting row, since the update has no condition.
        sql::exec(db,
                  QStringLiteral("UPDATE setting SET nama_perusahaan = ?, alamat = ?, telepon = ?, "
                                 "path_logo = NULL, tipe_nota = ?"),
                  {QStringLiteral("Tarvo POS"), QStringLiteral(""), QStringLiteral(""), 1});
        for (const char* table : kServerTables) {
            try {
                sql::exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(table));
            } catch (const std::exception& error) {
                qDebug().noquote() << "[Auth] emptying" << table << "failed:" << errorText(error);
            }
        }
        transaction.commit();
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Auth] reset of the previous account's data failed:"
                           << errorText(error);
    }
}

QCoro::Task<void> AuthController::logout() {
    QPointer<AuthController> self(this);
    ServiceRegistry& registry = m_registry;
    const SecureStorageService storage(registry);
    try {
        // A failed server logout is only logged; the local stores are cleared and the state reset
        // after it.
        co_await registry.get<ApiService>().logout();
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Auth] server logout failed:" << errorText(error);
    }
    co_await storage.clearAll();
    if (!self)
        co_return;
    setUser({});
    setLoggedIn(false);
}

void AuthController::forceLogout() {
    // Not awaited: the login ends at once, the stores follow.
    SecureStorageService(m_registry).clearAll();
    // Unlike logout, no server call is made and the state is cleared at once.
    setUser({});
    setLoggedIn(false);
}
