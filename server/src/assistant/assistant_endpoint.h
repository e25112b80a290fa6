#pragma once

#include "assistant/chat_model_client.h"
#include "assistant/shop_assistant.h"
#include "common/api_error.h"
#include "http/http_request.h"
#include "http/http_response.h"

#include <QJsonArray>
#include <QJsonObject>

#include <variant>

namespace tarvo::cloud {

class Clock;
class CloudDatabase;
class CloudServer;
class StoreCatalog;

// POST /api/v1/ai/chat for the store of the bearer token:
//   {"message": "<question>", "history": [{"role": "user"|"assistant", "content": "..."}]}
// answered with {"status": "success", "data": {"reply": "<answer>"}}. The built-in answers come
// from the store's synchronised data; with a model configured the question goes to it first,
// grounded on those figures, and its failure falls back to the built-in answer.
// Refusals: 400 (not a JSON object), 401/403 as every endpoint behind a login, 422 with a
// message (a missing or over-long question, a history that is not a list of at most 20
// well-formed messages).
class AssistantEndpoint final {
public:
    static constexpr qsizetype maxMessageLength = 2000;
    static constexpr qsizetype maxHistory = 20;
    static constexpr qsizetype maxHistoryContentLength = 8000;

    struct ChatRequest {
        QString message;
        QJsonArray history; // checked: objects with exactly "role" and "content"
    };

    AssistantEndpoint(CloudServer& server, StoreCatalog& catalog, const CloudDatabase& database,
                      const Clock& clock, AssistantModelSettings model);

    void install();

    static std::variant<ChatRequest, ApiError> readRequest(const QJsonObject& body);
    // `answer` short enough to come back as an entry of the history: a longer one is cut at the
    // last word boundary that leaves room for a closing "…".
    static QString fitForHistory(const QString& answer);

private:
    void chat(const HttpRequest& request, const ReplyCallback& reply);

    CloudServer& m_server;
    StoreCatalog& m_catalog;
    const Clock& m_clock;
    ShopAssistant m_assistant;
    ChatModelClient m_model;
};

} // namespace tarvo::cloud
