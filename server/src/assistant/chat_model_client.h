#pragma once

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace tarvo::cloud {

// Where an outside model answers: an OpenAI-compatible chat endpoint, as llama.cpp's server or
// Ollama serve on the shop's own machine. No URL: the built-in answers only.
struct AssistantModelSettings {
    QUrl url;
    QString model = QStringLiteral("default");
    // Well inside the program's own 30 seconds, so its question still gets the built-in answer.
    std::chrono::milliseconds timeout{std::chrono::seconds(20)};
};

// Sends one conversation to the model's "/v1/chat/completions" and hands back its answer.
class ChatModelClient final {
public:
    explicit ChatModelClient(AssistantModelSettings settings);

    bool enabled() const { return m_settings.url.isValid() && !m_settings.url.isEmpty(); }

    // The endpoint a base URL names: the URL itself when it already ends in
    // "/chat/completions", else the URL with "/v1/chat/completions" added to its path (to the
    // path before a final "/v1").
    static QUrl completionsUrl(const QUrl& base);

    // `messages` in the chat format ({"role", "content"} objects). `done` gets the answer, or
    // nothing when the model failed, took too long or answered in another shape; it runs on
    // this thread, and not at all when the client is destroyed first.
    void ask(const QJsonArray& messages, std::function<void(std::optional<QString>)> done);

private:
    AssistantModelSettings m_settings;
    QNetworkAccessManager m_network;
};

} // namespace tarvo::cloud
