/*
 * Builds JSON replies and reads JSON requests. A reply wraps a compact object in an HttpResponse,
 * and an error becomes an object with status "error", a message and an optional code. The request
 * helpers pull out the body object, string fields and a bearer token.
 */
#include "http/json_http.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace tarvo::cloud {

HttpResponse jsonResponse(const QJsonObject& body, int httpStatus) {
    HttpResponse response;
    response.status = httpStatus;
    response.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return response;
}

QJsonObject errorBody(const ApiError& error) {
    QJsonObject body{{QStringLiteral("status"), QStringLiteral("error")},
                     {QStringLiteral("message"), error.message}};
    // The code field appears only when the error has one, so readers must treat it as optional.
    if (!error.code.isEmpty())
        body.insert(QStringLiteral("code"), error.code);
    return body;
}

HttpResponse errorResponse(const ApiError& error) {
    return jsonResponse(errorBody(error), error.httpStatus);
}

std::optional<QJsonObject> readJsonObject(const HttpRequest& request) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
    // A body that parses but holds an array or a scalar is refused just like a parse error.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> stringField(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString bearerToken(const HttpRequest& request) {
    static const QByteArray scheme = QByteArrayLiteral("bearer ");
    const QByteArray text = request.header("authorization").trimmed();
    // The scheme matches in any letter case and needs at least one byte after it. "Bearer abc"
    // gives "abc"; a bare "Bearer" trims to six bytes and gives empty.
    if (text.size() <= scheme.size() ||
        text.first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
        return {};
    // Header bytes are read as Latin-1, one character per byte.
    return QString::fromLatin1(text.sliced(scheme.size()).trimmed());
}

QJsonObject userJson(const UserRecord& user) {
    return QJsonObject{{QStringLiteral("email"), user.email},
                       {QStringLiteral("name"), user.name},
                       {QStringLiteral("level"), user.level},
                       {QStringLiteral("member_pos_id"), user.memberPosId}};
}

} // namespace tarvo::cloud
