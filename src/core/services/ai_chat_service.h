#pragma once

#include "core/registry/service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class ServiceRegistry;

// One entry of the conversation context sent with every question.
struct ChatMessage {
    QString role;    // "user" or "assistant"
    QString content; // for "user" the question as typed, without the appended product
    // The wire form: exactly "role" and "content".
    QJsonObject toJson() const;
    bool operator==(const ChatMessage&) const = default;
};

// The assistant "Velbo AI": sends a question with the recent conversation to the cloud
// service's "/ai/chat" and keeps the conversation for the next one. All knowledge of the shop's
// figures is on the server; this side only remembers what was said, and names the product that
// a short or referring question ("berapa stoknya?") is about, so the server can resolve "it".
//
// The history holds completed exchanges only, newest last, at most 20 messages, in memory for
// the run. Lives in the registry for the whole run.
class AiChatService final : public QObject, public Service {
    Q_OBJECT
public:
    static constexpr int kMaxHistory = 20;
    // Limit for sending and for receiving the chat request.
    static constexpr std::chrono::milliseconds kTimeout{30000};
    static QString path() { return QStringLiteral("/ai/chat"); }
    static QString defaultFailureText() { return QStringLiteral("Terjadi kesalahan pada AI"); }
    // Before the transport's own description when no reply arrived.
    static QString noReplyPrefix() { return defaultFailureText() + QStringLiteral(": "); }

    explicit AiChatService(ServiceRegistry& registry, QObject* parent = nullptr);

    const QList<ChatMessage>& history() const { return m_history; }

    // Sends the question (as typed) and returns the reply. Fails with an AppError whose text is
    // meant for the user; a failure leaves the history as it was, so asking again sends the
    // same context. A reply to a question asked before clearHistory() is returned but not kept.
    QCoro::Task<QString> sendMessage(QString question);
    // Forgets the conversation, including the exchanges still on their way.
    void clearHistory();

    // The message actually sent: the question, followed by " (produk: <name>)" when it refers
    // to something said before and a product name can be found in the assistant's replies.
    QString _enrichMessageWithContext(const QString& question) const;
    // The product the assistant spoke of most recently, if any.
    std::optional<QString> _extractProductFromHistory() const;

    // The send and receive limit; tests shorten it.
    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    void appendExchange(const QString& question, const QString& reply);

    ServiceRegistry& m_registry;
    QList<ChatMessage> m_history;
    // Counts the clears, so that a reply can tell whether its conversation is still the one.
    quint64 m_conversation = 0;
    std::chrono::milliseconds m_timeout = kTimeout;
};
