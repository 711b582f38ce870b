/*
 * Sends one prompt pair as a single generateContent request and returns the text of the answer.
 * The model name is part of the address here, so it is encoded and the address checked before
 * anything is sent.
 */
#include "GeminiProvider.h"

#include "AIProviderError.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

QUrl GeminiProvider::defaultBaseURL()
{
    return QUrl(u"https://generativelanguage.googleapis.com"_s);
}

QCoro::Task<QString> GeminiProvider::complete(QString systemPrompt, QString userPrompt) const
{
    if (m_apiKey.isEmpty()) {
        throw AIProviderError::missingAPIKey();
    }
    // Everything a path may hold stays as it is except "/", so the model name remains one segment.
    const QByteArray model = QUrl::toPercentEncoding(m_model, "!$&'()*+,;=:@");
    const QUrl url = AIHTTP::appendingPathComponent(
        m_baseURL, u"v1beta/models/"_s + QString::fromLatin1(model) + u":generateContent"_s);
    if (!url.isValid()) {
        throw AIProviderError::invalidResponse(m_model);
    }
    const AIHTTP::Headers headers = {{"x-goog-api-key", m_apiKey.toUtf8()}, {"Content-Type", "application/json"}};
    // The system prompt has its own field beside the conversation, and both wrap their text in a
    // list of parts.
    const QJsonObject body = {
        {u"system_instruction"_s, QJsonObject{{u"parts"_s, QJsonArray{QJsonObject{{u"text"_s, systemPrompt}}}}}},
        {u"contents"_s, QJsonArray{QJsonObject{{u"role"_s, u"user"_s},
                                               {u"parts"_s, QJsonArray{QJsonObject{{u"text"_s, userPrompt}}}}}}},
    };
    const QByteArray answer = co_await AIHTTP::postJSON(url, headers, body, m_timeouts);
    co_return AIHTTP::textAtPath(answer,
                                 {u"candidates"_s, QString(), u"content"_s, u"parts"_s, QString(), u"text"_s});
}
