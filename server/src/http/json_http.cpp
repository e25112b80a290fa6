#include "http/json_http.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonParseError>

namespace tarvo::cloud {

QHttpServerResponse jsonResponse(const QJsonObject& body, int httpStatus) {
    return QHttpServerResponse(body, static_cast<QHttpServerResponder::StatusCode>(httpStatus));
}

QJsonObject errorBody(const ApiError& error) {
    QJsonObject body{{QStringLiteral("status"), QStringLiteral("error")},
                     {QStringLiteral("message"), error.message}};
    if (!error.code.isEmpty())
        body.insert(QStringLiteral("code"), error.code);
    return body;
}

QHttpServerResponse errorResponse(const ApiError& error) {
    return jsonResponse(errorBody(error), error.httpStatus);
}

std::optional<QJsonObject> readJsonObject(const QHttpServerRequest& request) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.body(), &parseError);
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

QString bearerToken(const QHttpServerRequest& request) {
    static const QByteArray scheme = QByteArrayLiteral("bearer ");
    for (const auto& [name, value] : request.headers()) {
        if (name.compare(QByteArrayLiteral("authorization"), Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray text = value.trimmed();
        if (text.size() <= scheme.size() ||
            text.first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
            return {};
        return QString::fromLatin1(text.sliced(scheme.size()).trimmed());
    }
    return {};
}

QJsonObject userJson(const UserRecord& user) {
    return QJsonObject{{QStringLiteral("email"), user.email},
                       {QStringLiteral("name"), user.name},
                       {QStringLiteral("level"), user.level},
                       {QStringLiteral("member_pos_id"), user.memberPosId}};
}

} // namespace tarvo::cloud
