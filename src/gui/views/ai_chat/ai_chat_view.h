#pragma once

#include "core/controllers/ai_chat_controller.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AppBar;
class BubbleTile;
class BusySpinner;
class Navigator;
class QPlainTextEdit;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ServiceRegistry;
class TypingBubble;

// The assistant's chat ("Velbo AI"), a full screen over the main layout: the app bar with
// "Bersihkan chat", a row of suggested questions, the conversation as bubbles with the typing
// indicator while an answer is awaited, and the input bar (Enter sends, Shift+Enter starts a
// new line). It registers a fresh AiChatController when it opens and releases it when it
// closes; the conversation context stays with AiChatService.
class AiChatView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollMs = 280;
    static constexpr int kInputMaxLines = 4;
    static QString inputHint() { return QStringLiteral("Tanya stok, laba, penjualan..."); }
    static QString subtitle() { return QStringLiteral("Asisten Tarvo POS \u2022 Data Real-time"); }
    // Whether the bubble at `index` shows its avatar: only the first of a run of assistant
    // bubbles does (a user's bubble always does).
    static bool opensRun(const QList<AiChatController::Msg>& messages, qsizetype index) {
        return index == 0 || messages.at(index).isUser() || messages.at(index - 1).isUser();
    }

    AiChatView(ServiceRegistry& registry, Navigator& navigator, QWidget* parent = nullptr);
    ~AiChatView() override;

    AiChatController& controller() const { return *m_controller; }
    AppBar* appBar() const { return m_appBar; }
    QPlainTextEdit* input() const { return m_input; }
    QPushButton* sendButton() const { return m_send; }
    QScrollArea* messageList() const { return m_list; }
    const QList<BubbleTile*>& bubbles() const { return m_tiles; }
    TypingBubble* typingBubble() const { return m_typing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildQuickReplies();
    QWidget* buildMessageList();
    QWidget* buildInputBar();
    void sendInput();
    void showMessages();
    void showTyping(bool typing);
    void fitInput();
    void scrollToEnd();
    void goBack();

    ServiceRegistry& m_registry;
    Navigator& m_navigator;
    AiChatController* m_controller = nullptr;
    AppBar* m_appBar = nullptr;
    QScrollArea* m_quickReplies = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<BubbleTile*> m_tiles;
    TypingBubble* m_typing = nullptr;
    QPlainTextEdit* m_input = nullptr;
    QPushButton* m_send = nullptr;
    BusySpinner* m_sendSpinner = nullptr;
    QPointer<QPropertyAnimation> m_scroll;
    bool m_focusedOnce = false;
};
