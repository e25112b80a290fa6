#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// The path of the assistant's chat on a stub server, and the body of an accepted answer.
inline const QByteArray kChatPath = "/api/v1/ai/chat";

inline QByteArray chatSuccessReply(const QString& reply) {
    return QJsonDocument(
               QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("reply"), reply}}}})
        .toJson(QJsonDocument::Compact);
}
