#include "core/services/ai_chat_service.h"

#include "core/exceptions/app_exceptions.h"
#include "core/registry/service_registry.h"
#include "core/services/api_service.h"

#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

// Words that make a question point back at something said before ("berapa stoknya?").
// Plain substrings of the lower-cased question: "itu" also matches inside longer words.
const std::array<QLatin1String, 24> kReferringPhrases{
    QLatin1String("harganya"),    QLatin1String("harga nya"),   QLatin1String("berapa harga"),
    QLatin1String("harga jual"),  QLatin1String("harga beli"),  QLatin1String("stoknya"),
    QLatin1String("stok nya"),    QLatin1String("berapa stok"), QLatin1String("sisa stok"),
    QLatin1String("ada diskon"),  QLatin1String("diskonnya"),   QLatin1String("diskon nya"),
    QLatin1String("kodenya"),     QLatin1String("kode produk"), QLatin1String("barcodenya"),
    QLatin1String("kategorinya"), QLatin1String("merknya"),     QLatin1String("itu"),
    QLatin1String("produk itu"),  QLatin1String("barang itu"),  QLatin1String("yang itu"),
    QLatin1String("yang tadi"),   QLatin1String("tadi"),        QLatin1String("tersebut")};

// A question of five words or fewer is short enough to be about the last product by itself.
constexpr int kLongQuestionParts = 6;

// Where a reply names a product, most telling first: quoted, in guillemets, in bold, after
// "produk", after "untuk".
const QList<QRegularExpression>& productPatterns() {
    static const QList<QRegularExpression> patterns{
        QRegularExpression(QStringLiteral("\"([^\"]{3,80})\"")),
        QRegularExpression(QStringLiteral("«([^»]{3,80})»")),
        QRegularExpression(QStringLiteral("\\*\\*([^*]{3,80})\\*\\*")),
        QRegularExpression(QStringLiteral("produk[:\\s]+([A-Za-z0-9 ]{3,60})"),
                           QRegularExpression::CaseInsensitiveOption |
                               QRegularExpression::UseUnicodePropertiesOption),
        QRegularExpression(QStringLiteral("untuk[:\\s]+\"?([A-Za-z0-9 ]{3,60})\"?"),
                           QRegularExpression::CaseInsensitiveOption |
                               QRegularExpression::UseUnicodePropertiesOption),
    };
    return patterns;
}

// The server's own "message", when it gives a usable one.
QString failureText(const QJsonObject& body) {
    const QJsonValue message = body.value(QStringLiteral("message"));
    if (message.isString() && !message.toString().trimmed().isEmpty())
        return message.toString();
    return AiChatService::defaultFailureText();
}

} // namespace

QJsonObject ChatMessage::toJson() const {
    return QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

AiChatService::AiChatService(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry) {}

QCoro::Task<QString> AiChatService::sendMessage(QString question) {
    QPointer<AiChatService> self(this);
    const quint64 conversation = m_conversation;
    // The context as it stands now: an answer arriving meanwhile for another question must not
    // slip into this request.
    QJsonArray history;
    for (const ChatMessage& message : std::as_const(m_history))
        history.append(message.toJson());
    const QJsonObject body{{QStringLiteral("message"), _enrichMessageWithContext(question)},
                           {QStringLiteral("history"), history}};

    ApiService* api = m_registry.find<ApiService>();
    if (!api)
        throw AppError(defaultFailureText());
    ApiTimeouts timeouts;
    timeouts.transfer = m_timeout;

    ApiReply reply;
    try {
        reply = co_await api->postJson(path(), body, timeouts, noReplyPrefix());
    } catch (const ApiReplyFormatError&) {
        // A reply that is not a JSON object carries no message of its own.
        throw AppError(defaultFailureText());
    }

    const QJsonValue replyText =
        reply.body.value(QStringLiteral("data")).toObject().value(QStringLiteral("reply"));
    const bool accepted =
        reply.httpStatus == 200 &&
        reply.body.value(QStringLiteral("status")).toString() == QLatin1String("success") &&
        replyText.isString();
    if (!accepted)
        throw AppError(failureText(reply.body));
    const QString answer = replyText.toString();
    // A clear meanwhile forgot the question too: its answer would stand alone in a fresh chat.
    if (self && self->m_conversation == conversation)
        self->appendExchange(question, answer);
    co_return answer;
}

void AiChatService::appendExchange(const QString& question, const QString& reply) {
    m_history.append(ChatMessage{QStringLiteral("user"), question});
    m_history.append(ChatMessage{QStringLiteral("assistant"), reply});
    if (m_history.size() > kMaxHistory)
        m_history.remove(0, m_history.size() - kMaxHistory);
}

void AiChatService::clearHistory() {
    m_history.clear();
    ++m_conversation;
}

QString AiChatService::_enrichMessageWithContext(const QString& question) const {
    const QString probe = question.trimmed().toLower();
    bool referring = false;
    for (const QLatin1String phrase : kReferringPhrases) {
        if (probe.contains(phrase)) {
            referring = true;
            break;
        }
    }
    // Split at every single blank: a run of blanks gives empty parts, which count.
    if (!referring)
        referring = probe.split(QLatin1Char(' ')).size() < kLongQuestionParts;
    if (!referring)
        return question;
    const std::optional<QString> product = _extractProductFromHistory();
    if (!product)
        return question;
    return question + QStringLiteral(" (produk: ") + *product + QLatin1Char(')');
}

std::optional<QString> AiChatService::_extractProductFromHistory() const {
    for (auto it = m_history.crbegin(); it != m_history.crend(); ++it) {
        if (it->role != QLatin1String("assistant"))
            continue;
        for (const QRegularExpression& pattern : productPatterns()) {
            // Only the first match of each pattern counts.
            const QRegularExpressionMatch match = pattern.match(it->content);
            if (!match.hasMatch())
                continue;
            const QString name = match.captured(1).trimmed();
            if (name.size() > 2)
                return name;
        }
    }
    return std::nullopt;
}
