#pragma once

#include "AIHTTPTransport.h"
#include "AIProvider.h"

#include <QString>
#include <QUrl>

// What the three network clients have in common: they take 400 blocks per request, are trusted
// with more than typos, and share the transport's time-outs.
class HTTPProvider : public AIProvider
{
public:
    int maxBlocksPerRequest() const override { return 400; }
    bool fixesOCRTyposOnly() const override { return false; }

protected:
    explicit HTTPProvider(AIHTTP::Timeouts timeouts)
        : m_timeouts(timeouts)
    {
    }

    AIHTTP::Timeouts m_timeouts;
};

// A service with its own fixed address that needs a key and a model name (Anthropic, Gemini).
class KeyedHTTPProvider : public HTTPProvider
{
public:
    QString apiKey() const { return m_apiKey; }
    QString model() const { return m_model; }
    // The service root; the client appends its own path.
    QUrl baseURL() const { return m_baseURL; }

protected:
    KeyedHTTPProvider(QString apiKey, QString model, QUrl baseURL, AIHTTP::Timeouts timeouts)
        : HTTPProvider(timeouts)
        , m_apiKey(std::move(apiKey))
        , m_model(std::move(model))
        , m_baseURL(std::move(baseURL))
    {
    }

    QString m_apiKey;
    QString m_model;
    QUrl m_baseURL;
};
