#pragma once

#include "HTTPProvider.h"

// The Anthropic Messages API.
class AnthropicProvider final : public KeyedHTTPProvider
{
public:
    static QUrl defaultBaseURL();

    // `baseURL` is the service root below which "/v1/messages" lies.
    AnthropicProvider(QString apiKey, QString model, QUrl baseURL = defaultBaseURL(),
                      AIHTTP::Timeouts timeouts = {})
        : KeyedHTTPProvider(std::move(apiKey), std::move(model), std::move(baseURL), timeouts)
    {
    }

    QCoro::Task<QString> complete(QString systemPrompt, QString userPrompt) const override;

    // The status check all three HTTP clients share.
    static void checkHTTPStatus(std::optional<int> status, const QByteArray &data)
    {
        AIHTTP::checkHTTPStatus(status, data);
    }
};
