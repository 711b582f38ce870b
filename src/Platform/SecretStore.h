#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// Generic-password items in the Secret Service (GNOME Keyring, KWallet), one item per service and
// account. Every operation is synchronous and answers with a status instead of throwing: a
// missing session bus, a locked or absent collection or a service that does not answer in time
// is `failed`, never a crash or an endless wait. Secrets are never logged.
namespace SecretStore {

struct Result {
    enum class Status { success, itemNotFound, failed };

    Status status = Status::success;
    // For `failed`: the service's error code and its message (which never contains a secret).
    int errorCode = 0;
    QString errorMessage;
};

struct ReadResult : Result {
    QByteArray data; // for `success`
};

ReadResult read(const QString &service, const QString &account);
// Replaces the secret of the item, or adds the item when there is none.
Result store(const QString &service, const QString &account, const QByteArray &secret);
// `itemNotFound` when there was nothing to remove.
Result remove(const QString &service, const QString &account);

// The longest any one operation may wait for the service (an unlock prompt included).
void setTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds timeout();

} // namespace SecretStore
