/*
 * Builds the exceptions of an AI request and the messages shown for them. The three
 * AIProviderError kinds share one text field, filled through the factories, and their wording is
 * looked up when asked for, so it follows the current language.
 */
#include "AIProviderError.h"

#include "Models/LocalizationKeys.h"
#include "Models/TextUtils.h"

AIProviderError::AIProviderError(Kind kind, int status, const QString &text)
    : m_kind(kind)
    , m_status(status)
    , m_text(text)
{
}

AIProviderError AIProviderError::invalidResponse(const QString &text)
{
    return {Kind::invalidResponse, 0, text};
}

AIProviderError AIProviderError::httpError(int status, const QString &body)
{
    return {Kind::httpError, status, body};
}

AIProviderError AIProviderError::missingAPIKey()
{
    return {Kind::missingAPIKey, 0, {}};
}

QString AIProviderError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::invalidResponse:
        return Text::format(localized(L::error_ai_unexpected_response), {m_text});
    case Kind::httpError:
        // Only the message is shortened; body() still returns the whole answer.
        return Text::format(localized(L::error_ai_http_failed), {m_status, Text::leadingCharacters(m_text, 300)});
    case Kind::missingAPIKey:
        return localized(L::error_missing_api_key);
    }
    return {};
}

AITransportError::AITransportError(QNetworkReply::NetworkError code, const QString &message)
    : m_code(code)
    , m_message(message)
{
}

// Keeps the parser's code and message but not the offset of the error.
JSONReadError::JSONReadError(const QJsonParseError &error)
    : m_code(error.error)
    , m_message(error.errorString())
{
}
