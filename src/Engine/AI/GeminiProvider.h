#pragma once

#include "HTTPProvider.h"

// The Gemini generateContent API. The key travels only in a header, never in the address.
class GeminiProvider final : public KeyedHTTPProvider
{
public:
    static QUrl defaultBaseURL();

    // `baseURL` is the service root below which "/v1beta/models/…" lies.
    GeminiProvider(QString apiKey, QString model, QUrl baseURL = defaultBaseURL(), AIHTTP::Timeouts timeouts = {})
        : KeyedHTTPProvider(std::move(apiKey), std::move(model), std::move(baseURL), timeouts)
    {
    }

    QCoro::Task<QString> complete(QString systemPrompt, QString userPrompt) const override;
};
