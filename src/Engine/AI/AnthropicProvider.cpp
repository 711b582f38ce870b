/*
 * Sends one prompt pair as a single Messages request and returns the text of the answer. The key
 * and time-outs come from the base classes, the transport and answer reading from AIHTTP.
 */
#include "AnthropicProvider.h"

#include "AIProviderError.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

QUrl AnthropicProvider::defaultBaseURL()
{
    return QUrl(u"https://api.anthropic.com"_s);
}

QCoro::Task<QString> AnthropicProvider::complete(QString systemPrompt, QString userPrompt) const
{
    if (m_apiKey.isEmpty()) {
        throw AIProviderError::missingAPIKey();
    }
    const QUrl url = AIHTTP::appendingPathComponent(m_baseURL, u"v1/messages"_s);
    const AIHTTP::Headers headers = {{"x-api-key", m_apiKey.toUtf8()},
                                     {"anthropic-version", "2023-06-01"},
                                     {"Content-Type", "application/json"}};
    // The system prompt is a field of its own in this API, not a message with a role. An answer
    // cut off at the token limit is incomplete JSON, which the refinement pass skips like any
    // other failed chunk.
    const QJsonObject body = {
        {u"model"_s, m_model},
        {u"max_tokens"_s, 4096},
        {u"system"_s, systemPrompt},
        {u"messages"_s, QJsonArray{QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, userPrompt}}}},
    };
    const QByteArray answer = co_await AIHTTP::postJSON(url, headers, body, m_timeouts);
    co_return AIHTTP::textAtPath(answer, {u"content"_s, QString(), u"text"_s});
}
