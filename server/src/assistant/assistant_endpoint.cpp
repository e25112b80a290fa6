/*
 * Serves POST /api/v1/ai/chat, the shop assistant's chat. chat authenticates the caller, reads the
 * JSON body and checks the question and the history with readRequest, and then asks ShopAssistant
 * for a built-in answer drawn from the store's data. Without a configured model, that built-in
 * answer is the reply. With a model, chat builds a system prompt from the store's name, a data
 * summary and the built-in answer, appends the history and the question, and replies once the
 * model answers. The reply is the model's text shortened by fitForHistory, or the built-in answer
 * when the model gives none. Refusals reach the client as 422 with an Indonesian message.
 */
#include "assistant/assistant_endpoint.h"

#include "catalog/store_catalog.h"
#include "common/clock.h"
#include "http/cloud_server.h"
#include "http/json_http.h"

#include <QTimeZone>

namespace tarvo::cloud {

namespace {

ApiError unprocessable(const QString& message) {
    return {422, {}, message};
}

// Wraps the text as {"status":"success","data":{"reply":text}}.
HttpResponse replyWith(const QString& text) {
    return jsonResponse(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("success")},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("reply"), text}}},
    });
}

// Returns the reason a history entry is refused, or nothing when it is acceptable. Only the keys
// "role" and "content" are allowed, the role must be "user" or "assistant", and the content must
// be a string within maxHistoryContentLength. An unknown key is shown cut to 64 characters.
std::optional<QString> historyProblem(const QJsonValue& entry) {
    if (!entry.isObject())
        return QStringLiteral("harus berupa objek");
    const QJsonObject object = entry.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() != QLatin1String("role") && it.key() != QLatin1String("content"))
            return QStringLiteral("kolom \"%1\" tidak dikenal").arg(it.key().left(64));
    }
    const QString role = object.value(QStringLiteral("role")).toString();
    if (role != QLatin1String("user") && role != QLatin1String("assistant"))
        return QStringLiteral("\"role\" harus \"user\" atau \"assistant\"");
    const QJsonValue content = object.value(QStringLiteral("content"));
    if (!content.isString())
        return QStringLiteral("\"content\" harus teks");
    if (content.toString().size() > AssistantEndpoint::maxHistoryContentLength)
        return QStringLiteral("\"content\" terlalu panjang (paling banyak %1 karakter)")
            .arg(AssistantEndpoint::maxHistoryContentLength);
    return std::nullopt;
}

// The store's calendar day now, in its time zone: the tills date their rows in local time.
QDate storeToday(const QDateTime& now, const QString& zone) {
    // An unknown or empty zone name falls back to Asia/Jakarta.
    QTimeZone timeZone(zone.toUtf8());
    if (!timeZone.isValid())
        timeZone = QTimeZone(QByteArrayLiteral("Asia/Jakarta"));
    return now.toTimeZone(timeZone).date();
}

} // namespace

AssistantEndpoint::AssistantEndpoint(CloudServer& server, StoreCatalog& catalog,
                                     const CloudDatabase& database, const Clock& clock,
                                     AssistantModelSettings model)
    : m_server(server), m_catalog(catalog), m_clock(clock), m_assistant(database),
      m_model(std::move(model)) {}

void AssistantEndpoint::install() {
    // A deferred route hands chat a reply callback, so the response can be sent later, after the
    // model answers.
    m_server.addDeferredRoute(
        QStringLiteral("/api/v1/ai/chat"), HttpRequest::Method::Post,
        [this](const HttpRequest& request, const ReplyCallback& reply) { chat(request, reply); });
}

std::variant<AssistantEndpoint::ChatRequest, ApiError>
AssistantEndpoint::readRequest(const QJsonObject& body) {
    ChatRequest request;
    const QJsonValue message = body.value(QStringLiteral("message"));
    // A missing "message" is undefined rather than a string, so it is refused here.
    if (!message.isString())
        return unprocessable(QStringLiteral("\"message\" wajib berupa teks"));
    request.message = message.toString();
    // A message of only whitespace is refused. The length limit is checked on the untrimmed text.
    if (request.message.trimmed().isEmpty())
        return unprocessable(QStringLiteral("Pertanyaan tidak boleh kosong"));
    if (request.message.size() > maxMessageLength)
        return unprocessable(
            QStringLiteral("Pertanyaan terlalu panjang (paling banyak %1 karakter)")
                .arg(maxMessageLength));

    const QJsonValue history = body.value(QStringLiteral("history"));
    // Only an absent history is accepted as empty; "history": null fails the array check below.
    if (history.isUndefined())
        return request;
    if (!history.isArray())
        return unprocessable(QStringLiteral("\"history\" wajib berupa daftar"));
    request.history = history.toArray();
    if (request.history.size() > maxHistory)
        return unprocessable(QStringLiteral("\"history\" paling banyak %1 pesan").arg(maxHistory));
    for (qsizetype i = 0; i < request.history.size(); ++i) {
        // The position shown is 1-based: a bad third entry gives "history ke-3: ...".
        if (auto problem = historyProblem(request.history.at(i)))
            return unprocessable(QStringLiteral("history ke-%1: %2").arg(i + 1).arg(*problem));
    }
    return request;
}

// Shortens the answer to at most maxHistoryContentLength characters, ellipsis included. With a
// limit of 10, "aaaa bbbbbbbbb" (14 characters) starts with end 9, walks back to the space at 4
// and returns "aaaa…". The second loop below skips a run of spaces, so no spaces are left before
// the ellipsis. A space at index 0 counts as no space.
QString AssistantEndpoint::fitForHistory(const QString& answer) {
    if (answer.size() <= maxHistoryContentLength)
        return answer;
    const QChar ellipsis(0x2026);
    qsizetype end = maxHistoryContentLength - 1;
    // Back to the last space that still leaves text before it; a single word that long is
    // cut where it must be, though never between the halves of a surrogate pair.
    qsizetype space = end;
    while (space > 0 && !answer.at(space).isSpace())
        --space;
    while (space > 0 && answer.at(space - 1).isSpace())
        --space;
    if (space > 0)
        end = space;
    else if (answer.at(end - 1).isHighSurrogate())
        --end;
    return answer.first(end) + ellipsis;
}

void AssistantEndpoint::chat(const HttpRequest& request, const ReplyCallback& reply) {
    const Authentication auth = m_server.authenticate(request);
    // A failed authentication is answered with its own error, before the body is read.
    if (!auth.account)
        return reply(errorResponse(auth.error));
    const std::optional<QJsonObject> body = readJsonObject(request);
    if (!body)
        return reply(errorResponse(ApiError::invalidJson()));
    auto parsed = readRequest(*body);
    if (const ApiError* refusal = std::get_if<ApiError>(&parsed))
        return reply(errorResponse(*refusal));
    const ChatRequest& chat = std::get<ChatRequest>(parsed);

    // The store comes from the authenticated account, not from the request. The fourth field of
    // Question is true only for level-2 users.
    const qint64 storeId = auth.account->store.id;
    const ShopAssistant::Question question{
        storeId, chat.message, storeToday(m_clock.now(), m_catalog.settings(storeId).zonaWaktu),
        auth.account->user.level == 2};
    // The built-in answer is computed even when a model is configured: it goes into the prompt and
    // also serves as the fallback reply.
    const QString builtIn = m_assistant.answer(question);
    if (!m_model.enabled())
        return reply(replyWith(builtIn));

    QJsonArray messages{QJsonObject{
        {QStringLiteral("role"), QStringLiteral("system")},
        {QStringLiteral("content"),
         QStringLiteral(
             "Kamu adalah Velbo AI, asisten toko %1 di program kasir Tarvo POS. Jawab dalam "
             "bahasa Indonesia dengan singkat, hanya dari data toko di bawah; jangan mengarang "
             "angka. Tulis nama barang di antara dua tanda bintang (**Nama Barang**) dan uang "
             "seperti Rp 1.500.\n\nData toko:\n%2\n\nJawaban dari data toko atas pertanyaan "
             "ini:\n%3")
             .arg(auth.account->store.name, m_assistant.summary(question), builtIn)}}};
    // The checked history goes between the system prompt and the new question, in the order the
    // client sent it.
    for (const QJsonValue& entry : chat.history)
        messages.append(entry);
    messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("content"), chat.message}});
    // reply and builtIn are captured by value because the callback runs after chat has returned.
    m_model.ask(messages, [reply, builtIn](const std::optional<QString>& answer) {
        // The program sends the answer back in the history of its next question, which
        // refuses an entry over the limit: a long-winded model must not block the chat.
        reply(replyWith(answer ? fitForHistory(*answer) : builtIn));
    });
}

} // namespace tarvo::cloud
