#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of the program's own failures. The message is the text shown to the user after an
// operation's prefix ("Gagal menambahkan member: " + message).
class AppError : public std::exception {
public:
    explicit AppError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The local database could not be opened, upgraded or queried.
class DatabaseError : public AppError {
public:
    using AppError::AppError;
};

// A row map did not have the shape a record needs.
class RecordError : public AppError {
public:
    using AppError::AppError;
};

// The platform's secret store failed.
class SecureStoreError : public AppError {
public:
    using AppError::AppError;
};

// The cloud service refused the account itself (403 with an account code). The message is the
// server's text for the user, or "Terjadi kesalahan." when it sent none.
class AccountException : public AppError {
public:
    using AppError::AppError;
};

// Server code "ACCOUNT_INACTIVE".
class AccountInactiveException final : public AccountException {
public:
    using AccountException::AccountException;
};

// Server code "ACCOUNT_BLOCKED".
class AccountBlockedException final : public AccountException {
public:
    using AccountException::AccountException;
};

// Server code "NO_STORE" or "STORE_NOT_FOUND": the account has no shop to work in.
class NoStoreException final : public AccountException {
public:
    using AccountException::AccountException;
};

// The text of a failure as the user sees it: without a leading "Exception: ".
QString errorText(const std::exception& error);
