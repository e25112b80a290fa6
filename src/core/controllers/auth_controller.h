#pragma once

#include "core/exceptions/app_exceptions.h"
#include "core/registry/service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

class ServiceRegistry;

// The transactions of the previous account that never reached the cloud and that a login as
// another account would delete from this computer.
struct LocalDataLoss {
    qint64 penjualan = 0;
    qint64 pembelian = 0;
    qint64 pengeluaran = 0;
    // Where the local data is saved as a JSON backup before it is deleted.
    QString safetyBackupPath;

    bool isEmpty() const { return penjualan == 0 && pembelian == 0 && pengeluaran == 0; }
    // "3 penjualan, 1 pembelian, 2 pengeluaran", naming only the kinds that are there.
    QString describe() const;
};

// The backup of the local data that a login as another account writes before deleting it
// failed; nothing was deleted and the login did not take place.
class LocalBackupFailed final : public AppError {
public:
    using AppError::AppError;
};

// The login state of the program: whether a cloud account is logged in and who the user is.
// Registered at start; on registration it restores the stored login and confirms it with the
// server in the background (the splash screen waits for sessionCheckFinished). A login restored
// from the secure store stays in force while the server cannot be reached.
class AuthController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)
    Q_PROPERTY(QVariantMap user READ user NOTIFY userChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isCheckingSession READ isCheckingSession WRITE setCheckingSession NOTIFY
                   isCheckingSessionChanged)
public:
    static constexpr std::chrono::milliseconds kStartupCheckLimit{5000};
    static constexpr std::chrono::milliseconds kResumeCheckLimit{8000};
    static constexpr int kResumeCheckMinutes = 5;
    // A login the service accepted but never answers ends with the no-connection text.
    static constexpr std::chrono::milliseconds kLoginLimit{30000};
    static QString lastLoggedEmailKey() { return QStringLiteral("last_logged_email"); }
    static QString loginFailedText() {
        return QStringLiteral("Tidak ada koneksi ke server. Periksa jaringan Anda.");
    }

    explicit AuthController(ServiceRegistry& registry, QObject* parent = nullptr);
    ~AuthController() override;

    // Watches the application lifecycle (when an AppLifecycle is registered) and starts the
    // start-up session check without waiting for it.
    void onInit() override;

    bool isLoggedIn() const { return m_isLoggedIn; }
    QVariantMap user() const { return m_user; }
    bool isLoading() const { return m_isLoading; }
    bool isCheckingSession() const { return m_isCheckingSession; }
    // The splash screen gives up waiting after about ten seconds and clears the flag itself;
    // the check goes on and whatever it finds still takes effect.
    void setCheckingSession(bool checking);
    // When the server last confirmed the login; nothing until it has.
    std::optional<QDateTime> lastTokenCheck() const { return m_lastTokenCheck; }

    // Limits of the "/me" request at start and on resume (tests shorten them). Set before
    // registering.
    void setCheckLimits(std::chrono::milliseconds startup, std::chrono::milliseconds resume);
    void setLoginLimit(std::chrono::milliseconds limit) { m_loginLimit = limit; }

    // Asked before another account's login deletes local transactions that were never synced;
    // the login goes on only when it answers true.
    using ResetConfirmer = std::function<QCoro::Task<bool>(LocalDataLoss)>;

    // True when logged in, false when the server refused the e-mail and password, or when the
    // login would delete unsynced transactions and `confirmReset` (absent: nobody to ask) did
    // not agree; nothing local changes then. Once agreed, the local data is first saved as a
    // JSON backup at the path the question named; LocalBackupFailed when that fails, and
    // nothing is deleted. Throws the account exceptions unchanged, and
    // AppError(loginFailedText()) for any other failure.
    QCoro::Task<bool> login(QString email, QString password, ResetConfirmer confirmReset = {});
    // Whether `email` belongs to another account than the one last logged in here (e-mails
    // compare trimmed and without regard to case).
    bool isAnotherAccount(const QString& email) const;
    // The unsynced transactions in the local database.
    LocalDataLoss _unsyncedTransactions() const;
    // Tells the server, forgets the stored login and ends the local login. The local database
    // and "last_logged_email" stay.
    QCoro::Task<void> logout();
    // Ends the local login at once (the server rejected the token); the screen on view stays.
    void forceLogout();

    // The user's display name, "User" when logged out.
    QString namaUser() const;
    // The user's level, 2 (cashier) when logged out or unknown.
    int levelUser() const;

    // Any server or stored user object in display form: "email", "nama" (from "name", else
    // "nama"), "level" (2 when absent), "member_pos_id" (1 when absent).
    static QVariantMap _mapUserData(const QVariantMap& data);
    // The display form back to the stored form ("name" instead of "nama").
    static QVariantMap _toStorageFormat(const QVariantMap& user);

signals:
    void isLoggedInChanged();
    void userChanged();
    void isLoadingChanged();
    void isCheckingSessionChanged();
    // The start-up check has ended, whatever its outcome.
    void sessionCheckFinished();

private:
    QCoro::Task<void> _checkSession();
    QCoro::Task<void> _silentTokenCheck();
    QCoro::Task<void> _refreshUserFromLocal();
    void _onAppResumed();
    void _resetLocalData();
    void onLifecycleStateChanged(Qt::ApplicationState state);

    void setLoggedIn(bool loggedIn);
    void setUser(const QVariantMap& user);
    void setLoading(bool loading);
    QDateTime now() const;

    ServiceRegistry& m_registry;
    bool m_isLoggedIn = false;
    QVariantMap m_user;
    bool m_isLoading = false;
    bool m_isCheckingSession = true;
    std::optional<QDateTime> m_lastTokenCheck;
    std::chrono::milliseconds m_startupLimit = kStartupCheckLimit;
    std::chrono::milliseconds m_resumeLimit = kResumeCheckLimit;
    std::chrono::milliseconds m_loginLimit = kLoginLimit;
};
