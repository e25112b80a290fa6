#pragma once

#include "common/api_error.h"
#include "storage/account_records.h"

#include "http/http_request.h"
#include "http/http_response.h"

#include <QJsonObject>

#include <optional>

namespace tarvo::cloud {

// Every reply is a JSON object with "status": "success" or "error".
HttpResponse jsonResponse(const QJsonObject& body, int httpStatus = 200);
QJsonObject errorBody(const ApiError& error);
HttpResponse errorResponse(const ApiError& error);

// The body as a JSON object; nothing when it is not valid JSON or not an object.
std::optional<QJsonObject> readJsonObject(const HttpRequest& request);

// A text field; nothing when it is missing or not a string.
std::optional<QString> stringField(const QJsonObject& object, const QString& key);

// The token of an "Authorization: Bearer <token>" header; empty when there is none.
QString bearerToken(const HttpRequest& request);

// The user as the program reads it: "email", "name", "level", "member_pos_id".
QJsonObject userJson(const UserRecord& user);

} // namespace tarvo::cloud
