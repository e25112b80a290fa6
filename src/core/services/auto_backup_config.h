#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The schedule of the automatic backup. A value: every change makes a new one (copyWith).
struct AutoBackupConfig {
    bool enabled = false;
    QString frequency = QStringLiteral("daily"); // "daily", "weekly", "monthly"; else never runs
    int hour = 22;
    int minute = 0;
    int weekday = 1;                         // 1 = Monday ... 7 = Sunday
    int dayOfMonth = 1;                      // 1 to 28
    QString format = QStringLiteral("json"); // "json", "csv" or "sql"; else JSON
    QStringList tables;                      // the tables to back up, in this order

    AutoBackupConfig();

    // The fields to replace; the others keep their value.
    struct Changes {
        std::optional<bool> enabled = std::nullopt;
        std::optional<QString> frequency = std::nullopt;
        std::optional<int> hour = std::nullopt;
        std::optional<int> minute = std::nullopt;
        std::optional<int> weekday = std::nullopt;
        std::optional<int> dayOfMonth = std::nullopt;
        std::optional<QString> format = std::nullopt;
        std::optional<QStringList> tables = std::nullopt;
    };
    AutoBackupConfig copyWith(const Changes& changes) const;

    // {"enabled", "frequency", "hour", "minute", "weekday", "dayOfMonth", "format", "tables"}.
    QJsonObject toJson() const;
    // The compact JSON text of toJson with the keys in the order above (QJsonDocument would
    // sort them).
    QByteArray toJsonText() const;
    // An absent or null key takes its default; a key of the wrong type throws AppError.
    static AutoBackupConfig fromJson(const QJsonObject& json);

    bool operator==(const AutoBackupConfig& other) const = default;
};
