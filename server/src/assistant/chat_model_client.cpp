/*
 * Sends one chat conversation to an OpenAI-style completions endpoint and turns the reply into an
 * answer or nothing. ask builds the endpoint with completionsUrl and posts a compact JSON body.
 * When the reply finishes, answerOf logs and drops any failed, non-200 or wrongly shaped reply,
 * and the callback gets the trimmed text of the first choice.
 */
#include "assistant/chat_model_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tarvo::cloud {

namespace {

Q_LOGGING_CATEGORY(lcAssistant, "tarvo.cloud.assistant")

// A model's answer is text; anything far beyond what a chat bubble holds is not one.
constexpr qint64 maxReplyBytes = 1024 * 1024;

std::optional<QString> answerOf(QNetworkReply& reply) {
    // A reply without an HTTP status reads as 0 here, so it counts as a failure too.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() != QNetworkReply::NoError || status != 200) {
        qCWarning(lcAssistant, "the model did not answer: HTTP %d, %s", status,
                  qUtf8Printable(reply.errorString()));
        return std::nullopt;
    }
    // A body over maxReplyBytes is read only in part, so it fails to parse as JSON and ends as an
    // empty answer below.
    const QJsonDocument document = QJsonDocument::fromJson(reply.read(maxReplyBytes));
    // Each step yields an empty value when its key or the first choice is missing, so any other
    // shape gives an empty string rather than an error.
    const QString content = document.object()
                                .value(QStringLiteral("choices"))
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(QStringLiteral("message"))
                                .toObject()
                                .value(QStringLiteral("content"))
                                .toString()
                                .trimmed();
    if (content.isEmpty()) {
        qCWarning(lcAssistant, "the model's reply holds no answer");
        return std::nullopt;
    }
    return content;
}

} // namespace

ChatModelClient::ChatModelClient(AssistantModelSettings settings)
    : m_settings(std::move(settings)) {
    // The model runs on the shop's own machine or a host named for it, never behind the
    // system's proxy.
    m_network.setProxy(QNetworkProxy::NoProxy);
}

// Examples: a path "/v1/" loses its slashes and then "/v1", and becomes "/v1/chat/completions";
// "/api" becomes "/api/v1/chat/completions"; an empty path gives "/v1/chat/completions".
QUrl ChatModelClient::completionsUrl(const QUrl& base) {
    QUrl url = base;
    QString path = url.path();
    if (path.endsWith(QLatin1String("/chat/completions")))
        return url;
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // "http://host:port/v1", as OpenAI-style clients are usually given, names the same place.
    if (path.endsWith(QLatin1String("/v1")))
        path.chop(3);
    url.setPath(path + QStringLiteral("/v1/chat/completions"));
    return url;
}

void ChatModelClient::ask(const QJsonArray& messages,
                          std::function<void(std::optional<QString>)> done) {
    QNetworkRequest request(completionsUrl(m_settings.url));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The value is in milliseconds, 20000 by default; a transfer idle that long ends with an
    // error, which answerOf turns into nothing.
    request.setTransferTimeout(static_cast<int>(m_settings.timeout.count()));
    const QJsonObject body{
        {QStringLiteral("model"), m_settings.model},
        {QStringLiteral("messages"), messages},
        {QStringLiteral("temperature"), 0.2},
        {QStringLiteral("stream"), false},
    };
    QNetworkReply* reply =
        m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        // deleteLater frees the reply only once control returns to the event loop, so answerOf can
        // still read it on the next line.
        reply->deleteLater();
        done(answerOf(*reply));
    });
}

} // namespace tarvo::cloud
