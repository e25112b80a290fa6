/*
 * Drives the assistant chat screen. send appends the user's bubble, raises the typing flag and
 * awaits the reply from the AiChatService found in the registry, then appends the answer or the
 * failure text as an assistant bubble. Every added bubble emits messagesChanged, and each send
 * arms a single-shot timer whose timeout asks the screen to scroll to the end. clearChat bumps a
 * conversation counter that a suspended send compares on resuming, so an answer to a cleared
 * conversation is dropped. Timestamps come from a registered Clock when there is one, otherwise
 * from the system clock.
 */
#include "core/controllers/ai_chat_controller.h"

#include "core/exceptions/app_exceptions.h"
#include "core/platform/clock.h"
#include "core/registry/service_registry.h"
#include "core/services/ai_chat_service.h"

namespace {

const QString kUser = QStringLiteral("user");
const QString kAssistant = QStringLiteral("assistant");

// The failure as the bubble shows it: its first "Exception: " goes, wherever it stands.
QString bubbleText(const std::exception& error) {
    // Example: a what() of "Timeout Exception: no answer" becomes "Timeout no answer"; only the
    // first occurrence is removed, and text without the marker is returned as it is.
    QString text = QString::fromUtf8(error.what());
    const QString marker = QStringLiteral("Exception: ");
    if (const qsizetype at = text.indexOf(marker); at >= 0)
        text.remove(at, marker.size());
    return text;
}

} // namespace

QString AiChatController::greeting() {
    return QStringLiteral(
        "Halo! Saya Velbo, asisten AI sistem POS Anda.\n\nSaya bisa bantu jawab soal laba rugi, "
        "stok produk, penjualan, hutang supplier, dan semua data di sistem ini. Tanya apa "
        "saja!\n\n\U0001F4A1 Tip: Bisa juga tanya cara penggunaan fitur, contoh: \"Cara pakai "
        "kasir?\" atau \"Bagaimana cetak nota?\"");
}

QStringList AiChatController::quickReplies() {
    return {QStringLiteral("Laba hari ini"),   QStringLiteral("Penjualan bulan ini"),
            QStringLiteral("Produk terlaris"), QStringLiteral("Stok menipis"),
            QStringLiteral("Hutang supplier"), QStringLiteral("Analisis lengkap")};
}

// The service is looked up once, into a QPointer that reads null once the service object is
// destroyed; send then shows the service's default failure text instead of calling it.
AiChatController::AiChatController(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry), m_service(registry.find<AiChatService>()) {
    // start() restarts a running single-shot timer, so bubbles added within 120 ms of each other
    // yield a single scroll request.
    m_scrollTimer.setSingleShot(true);
    m_scrollTimer.setInterval(kScrollDelay);
    connect(&m_scrollTimer, &QTimer::timeout, this, &AiChatController::scrollBottomRequested);
}

void AiChatController::onInit() {
    addMessage(kAssistant, greeting());
}

void AiChatController::onClose() {
    m_scrollTimer.stop();
}

QDateTime AiChatController::now() const {
    const Clock* clock = m_registry.find<Clock>();
    return clock ? clock->now() : QDateTime::currentDateTime();
}

void AiChatController::addMessage(const QString& role, const QString& text, bool isError) {
    m_messages.append(Msg{role, text, now(), isError});
    emit messagesChanged();
}

void AiChatController::setTyping(bool typing) {
    if (typing == m_isTyping)
        return;
    m_isTyping = typing;
    emit isTypingChanged(typing);
}

void AiChatController::setInputText(const QString& text) {
    if (text == m_inputText)
        return;
    m_inputText = text;
    emit inputTextChanged(text);
}

QCoro::Task<void> AiChatController::send(QString text) {
    const QString question = text.trimmed();
    // One question at a time; a blank one is no question.
    if (question.isEmpty() || m_isTyping)
        co_return;
    // The field is emptied before the await, so the question leaves the input as soon as it is
    // sent.
    setInputText(QString());
    addMessage(kUser, question);
    setTyping(true);
    _scrollBottom();

    // Both are captured before the first suspension, because the controller may be deleted or the
    // chat cleared while the reply is awaited.
    QPointer<AiChatController> self(this);
    const quint64 conversation = m_conversation;
    QString reply;
    QString failure;
    bool failed = false;
    try {
        // A missing service is raised as an error so that it ends in the same failure bubble as a
        // failed request.
        if (!m_service)
            throw AppError(AiChatService::defaultFailureText());
        reply = co_await m_service->sendMessage(question);
    } catch (const std::exception& error) {
        failed = true;
        failure = bubbleText(error);
    }
    // The screen may have been closed, or the chat cleared, while the answer was on its way;
    // after a clear the typing indicator may already belong to a newer question.
    if (!self || m_conversation != conversation)
        co_return;
    if (failed)
        addMessage(kAssistant, failure, true);
    else
        addMessage(kAssistant, reply);
    setTyping(false);
    _scrollBottom();
}

void AiChatController::clearChat() {
    if (m_service)
        m_service->clearHistory();
    // Bumped before the bubbles are replaced, so a send suspended on an earlier question resumes
    // to a different number and leaves the screen alone.
    ++m_conversation;
    m_messages.clear();
    addMessage(kAssistant, clearedText());
    // Lowered here because the abandoned send returns without lowering it; this also lets a new
    // question be sent at once.
    setTyping(false);
}

void AiChatController::_scrollBottom() {
    m_scrollTimer.start();
}
