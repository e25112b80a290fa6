#pragma once

#include "common/api_error.h"
#include "storage/account_records.h"

#include <QHttpServerResponse>
#include <QJsonObject>

#include <optional>

class QHttpServerRequest;

namespace tarvo::cloud {

// Every reply is a JSON object with "status": "success" or "error".
QHttpServerResponse jsonResponse(const QJsonObject& body, int httpStatus = 200);
QJsonObject errorBody(const ApiError& error);
QHttpServerResponse errorResponse(const ApiError& error);

// The body as a JSON object; nothing when it is not valid JSON or not an object.
std::optional<QJsonObject> readJsonObject(const QHttpServerRequest& request);

// A text field; nothing when it is missing or not a string.
std::optional<QString> stringField(const QJsonObject& object, const QString& key);

// The token of an "Authorization: Bearer <token>" header; empty when there is none.
QString bearerToken(const QHttpServerRequest& request);

// The user as the program reads it: "email", "name", "level", "member_pos_id".
QJsonObject userJson(const UserRecord& user);

} // namespace tarvo::cloud
