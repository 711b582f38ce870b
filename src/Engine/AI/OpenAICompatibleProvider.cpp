/*
 * Sends one system and one user message as a chat-completions request and returns the text of the
 * answer. The constructor only stores its arguments; complete() builds address, headers and body
 * anew for each call, changes no member, and leaves sending and reading the JSON to AIHTTP.
 */
#include "OpenAICompatibleProvider.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

OpenAICompatibleProvider::OpenAICompatibleProvider(QUrl baseURL, std::optional<QString> apiKey, QString model,
                                                   AIHTTP::Headers extraHeaders, AIHTTP::Timeouts timeouts)
    : HTTPProvider(timeouts)
    , m_baseURL(std::move(baseURL))
    , m_apiKey(std::move(apiKey))
    , m_model(std::move(model))
    , m_extraHeaders(std::move(extraHeaders))
{
}

QCoro::Task<QString> OpenAICompatibleProvider::complete(QString systemPrompt, QString userPrompt) const
{
    const QUrl url = AIHTTP::appendingPathComponent(m_baseURL, u"chat/completions"_s);
    AIHTTP::Headers headers = {{"Content-Type", "application/json"}};
    // An empty key counts as no key, since "Bearer " with nothing after it would be a header
    // without a credential.
    if (m_apiKey && !m_apiKey->isEmpty()) {
        headers.append({"Authorization", "Bearer " + m_apiKey->toUtf8()});
    }
    headers.append(m_extraHeaders);
    const QJsonObject body = {
        {u"model"_s, m_model},
        {u"messages"_s, QJsonArray{QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, systemPrompt}},
                                   QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, userPrompt}}}},
    };
    const QByteArray answer = co_await AIHTTP::postJSON(url, headers, body, m_timeouts);
    co_return AIHTTP::textAtPath(answer, {u"choices"_s, QString(), u"message"_s, u"content"_s});
}
