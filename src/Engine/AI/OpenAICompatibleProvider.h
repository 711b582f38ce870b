#pragma once

#include "HTTPProvider.h"

#include <QUrl>

#include <optional>

// Every service that speaks the OpenAI chat-completions dialect: OpenAI, xAI, OpenRouter, an
// Ollama or Open-WebUI server and the locally registered models.
class OpenAICompatibleProvider final : public HTTPProvider
{
public:
    // `baseURL` is the API root (such as a service's ".../v1"); "chat/completions" is appended.
    // Without a key (or with an empty one) no Authorization header is sent at all.
    OpenAICompatibleProvider(QUrl baseURL, std::optional<QString> apiKey, QString model,
                             AIHTTP::Headers extraHeaders = {}, AIHTTP::Timeouts timeouts = {});

    QUrl baseURL() const { return m_baseURL; }
    std::optional<QString> apiKey() const { return m_apiKey; }
    QString model() const { return m_model; }
    AIHTTP::Headers extraHeaders() const { return m_extraHeaders; }

    QCoro::Task<QString> complete(QString systemPrompt, QString userPrompt) const override;

private:
    QUrl m_baseURL;
    std::optional<QString> m_apiKey;
    QString m_model;
    AIHTTP::Headers m_extraHeaders;
};
