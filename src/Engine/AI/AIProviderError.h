#pragma once

#include "Models/PagoraError.h"

#include <QJsonParseError>
#include <QNetworkReply>
#include <QString>

// The error of the AI subsystem. Ready-made messages of other AI units (on-device availability,
// invalid server address, download failures) travel as invalidResponse too.
class AIProviderError final : public PagoraError
{
public:
    enum class Kind { invalidResponse, httpError, missingAPIKey };

    static AIProviderError invalidResponse(const QString &text);
    static AIProviderError httpError(int status, const QString &body);
    static AIProviderError missingAPIKey();

    Kind kind() const noexcept { return m_kind; }
    // The payload of invalidResponse.
    QString text() const { return m_text; }
    // The payload of httpError.
    int status() const noexcept { return m_status; }
    QString body() const { return m_text; }

    // "Unexpected AI response: …", "AI request failed (HTTP …): " with the first 300 characters
    // of the body, or "No API key configured.", in the current interface language.
    QString localizedDescription() const override;

private:
    AIProviderError(Kind kind, int status, const QString &text);

    Kind m_kind;
    int m_status = 0;
    QString m_text;
};

// A request that never got an HTTP answer: no connection, unknown host, a time-out.
class AITransportError final : public PagoraError
{
public:
    AITransportError(QNetworkReply::NetworkError code, const QString &message);

    QNetworkReply::NetworkError code() const noexcept { return m_code; }
    QString localizedDescription() const override { return m_message; }

private:
    QNetworkReply::NetworkError m_code;
    QString m_message;
};

// An answer body that is not JSON at all.
class JSONReadError final : public PagoraError
{
public:
    explicit JSONReadError(const QJsonParseError &error);

    QJsonParseError::ParseError code() const noexcept { return m_code; }
    QString localizedDescription() const override { return m_message; }

private:
    QJsonParseError::ParseError m_code;
    QString m_message;
};
