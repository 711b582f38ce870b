#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

// The transport the three HTTP clients share: one JSON POST, its status check and the walk down
// the client's answer path.
namespace AIHTTP {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

struct Timeouts {
    // Longest wait without any data moving.
    std::chrono::milliseconds idle{std::chrono::seconds(60)};
    // Longest a whole request may take, however steadily its data arrives.
    std::chrono::milliseconds total{std::chrono::seconds(300)};
};

// Sends `body` to `url` with the headers in the given order (a later header of the same name
// replaces an earlier one) on a network session of its own, checks the status and returns the
// answer body. TLS certificates are verified as usual. Fails with AITransportError or
// AIProviderError::httpError.
QCoro::Task<QByteArray> postJSON(QUrl url, Headers headers, QJsonObject body, Timeouts timeouts);

// Fails with AIProviderError::httpError, carrying the status and the body as UTF-8 text, when an
// HTTP status lies outside 200 to 299. A response without an HTTP status passes.
void checkHTTPStatus(std::optional<int> status, const QByteArray &body);

// The body as UTF-8 text; empty when it is not valid UTF-8.
QString utf8OrEmpty(const QByteArray &body);

// Parses the body (JSONReadError when it is not JSON) and follows `path` from the top object:
// a key steps into an object member, an empty step takes the first element of a non-empty array,
// and the last value must be a text, returned unchanged. Any missing or mistyped step fails with
// AIProviderError::invalidResponse carrying the whole body.
QString textAtPath(const QByteArray &body, const QStringList &path);

// `base` with one more path segment, without doubling a trailing slash.
QUrl appendingPathComponent(const QUrl &base, const QString &component);

} // namespace AIHTTP
