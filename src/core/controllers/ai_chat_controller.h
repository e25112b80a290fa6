#pragma once

#include "core/registry/service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>

class AiChatService;
class ServiceRegistry;

// The state of the assistant's chat screen: the bubbles, whether a reply is awaited, the text
// of the input field. The conversation context sent to the server is AiChatService's and
// outlives the screen; this controller is registered when the screen opens and released when
// it closes.
class AiChatController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(bool isTyping READ isTyping NOTIFY isTypingChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
public:
    // One bubble of the screen.
    struct Msg {
        QString role; // "user" or "assistant"
        QString text;
        QDateTime time;
        bool isError = false;
        bool isUser() const { return role == QLatin1String("user"); }
        bool operator==(const Msg&) const = default;
    };

    // The list scrolls to its end this long after a bubble was added.
    static constexpr std::chrono::milliseconds kScrollDelay{120};

    static QString greeting();
    static QString clearedText() {
        return QStringLiteral("Chat dibersihkan. Ada yang bisa saya bantu?");
    }
    static QStringList quickReplies();

    explicit AiChatController(ServiceRegistry& registry, QObject* parent = nullptr);

    // Adds the greeting.
    void onInit() override;
    // Stops a pending scroll.
    void onClose() override;

    const QList<Msg>& messages() const { return m_messages; }
    bool isTyping() const { return m_isTyping; }
    // The input field's text (the screen keeps it in step both ways).
    QString inputText() const { return m_inputText; }
    void setInputText(const QString& text);

    // Sends one question: ignored when it is blank or while a reply is awaited. The reply, or
    // the failure's text, becomes an assistant bubble. Never fails to its caller.
    QCoro::Task<void> send(QString text);
    // Forgets the conversation (here and in the service) and says so. An answer still on its
    // way is dropped when it comes, and the typing indicator stops now.
    void clearChat();
    // Asks the screen to scroll to the end shortly afterwards, once the new bubble is laid out.
    void _scrollBottom();

signals:
    void messagesChanged();
    void isTypingChanged(bool isTyping);
    void inputTextChanged(const QString& text);
    // The list should now animate to its end.
    void scrollBottomRequested();

private:
    void addMessage(const QString& role, const QString& text, bool isError = false);
    void setTyping(bool typing);
    QDateTime now() const;

    ServiceRegistry& m_registry;
    QPointer<AiChatService> m_service;
    QList<Msg> m_messages;
    bool m_isTyping = false;
    // Counts the clears: an answer to a question of an earlier conversation is not shown.
    quint64 m_conversation = 0;
    QString m_inputText;
    QTimer m_scrollTimer;
};
