#pragma once

#include <QJsonObject>
#include <QSqlDatabase>
#include <QVariantMap>

#include <optional>

// The store settings row built from the server's settings object.
namespace setting_row {

// Every column of the row by the server's keys and their fallbacks (absent or null: the
// fallback, else NULL). Nothing when a numeric key holds anything but a JSON number, or a whole
// number beyond 64 bits: the stored settings then stay as they are.
std::optional<QVariantMap> fromServer(const QJsonObject& data);

// Updates the first settings row, or inserts one when there is none; its id stays.
void store(const QSqlDatabase& db, const QVariantMap& row);

} // namespace setting_row
