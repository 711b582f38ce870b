/*
 * Sends one JSON request as a coroutine and, in a separate step, picks a single string out of the
 * answer. postJSON suspends until the reply finishes or a time limit aborts it, then sorts the
 * outcome in a fixed order: time-out, failure without an HTTP status, bad status, and last a
 * network error despite a good status. Callers hand the returned bytes to textAtPath, whose errors
 * carry the body as text. No state survives a call.
 */
#include "AIHTTPTransport.h"

#include "AIProviderError.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace AIHTTP {

QCoro::Task<QByteArray> postJSON(QUrl url, Headers headers, QJsonObject body, Timeouts timeouts)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(timeouts.idle.count()));
    for (const auto &[name, value] : headers) {
        request.setRawHeader(name, value);
    }

    // A session of its own per request: nothing is shared between calls.
    QNetworkAccessManager session;
    // Declared after the session so that it is destroyed first. The session is the reply's parent
    // and would otherwise delete it before the unique_ptr does so again.
    std::unique_ptr<QNetworkReply> reply(session.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));

    QTimer deadline;
    deadline.setSingleShot(true);
    // Aborting finishes the reply, which resumes the wait below with OperationCanceledError.
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    deadline.start(timeouts.total);

    co_await qCoro(reply.get()).waitForFinished();
    deadline.stop();

    const QNetworkReply::NetworkError error = reply->error();
    // Every abort here comes from one of the two time-outs: a cancelled caller destroys this
    // coroutine, and the reply with it, instead of resuming it.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        throw AITransportError(QNetworkReply::TimeoutError, u"The request timed out."_s);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt also reports an error for answers such as 404. Those have a status and must pass on to
    // the status check, which keeps the server's body for the message.
    if (!status.isValid() && error != QNetworkReply::NoError) {
        throw AITransportError(error, reply->errorString());
    }
    const QByteArray answer = reply->readAll();
    checkHTTPStatus(status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt, answer);
    // Catches a connection that broke after a 200 had arrived, where the body may be incomplete.
    if (error != QNetworkReply::NoError) {
        throw AITransportError(error, reply->errorString());
    }
    co_return answer;
}

void checkHTTPStatus(std::optional<int> status, const QByteArray &body)
{
    if (status && (*status < 200 || *status > 299)) {
        throw AIProviderError::httpError(*status, utf8OrEmpty(body));
    }
}

QString utf8OrEmpty(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens during this conversion to QString, so hasError means something only
    // afterwards. Being stateless, the decoder counts a sequence cut off at the end as an error.
    QString text = decoder.decode(body);
    return decoder.hasError() ? QString() : text;
}

QString textAtPath(const QByteArray &body, const QStringList &path)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw JSONReadError(parseError);
    }
    const auto fail = [&body] { return AIProviderError::invalidResponse(utf8OrEmpty(body)); };
    if (!document.isObject()) {
        throw fail();
    }
    // With the path {"a", "", "b"}, the body {"a":[{"b":"x"}]} leads through the array and its
    // first element to "x".
    QJsonValue current = document.object();
    for (const QString &step : path) {
        if (step.isEmpty()) {
            if (!current.isArray() || current.toArray().isEmpty()) {
                throw fail();
            }
            current = current.toArray().first();
        } else {
            if (!current.isObject() || !current.toObject().contains(step)) {
                throw fail();
            }
            current = current.toObject().value(step);
        }
    }
    if (!current.isString()) {
        throw fail();
    }
    return current.toString();
}

QUrl appendingPathComponent(const QUrl &base, const QString &component)
{
    QUrl url = base;
    // Working on the encoded path keeps an escaped slash (%2F) from turning into a separator, and
    // the tolerant mode below keeps existing escapes from being encoded twice. "/v1" and "/v1/"
    // both give "/v1/chat" for "chat".
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(u'/')) {
        path += u'/';
    }
    url.setPath(path + component, QUrl::TolerantMode);
    return url;
}

} // namespace AIHTTP
