/*
 * Reads, writes and removes one secret text per slot through SecretStore. The slot's account()
 * picks the item within the fixed service name, and the text crosses that border as UTF-8 bytes. A
 * missing item is an ordinary answer, while a store that fails ends in a thrown KeychainError.
 */
#include "KeychainStore.h"

#include "Platform/SecretStore.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

QString APIKeySlot::account() const
{
    return m_provider ? u"directAPI."_s + Enums::rawValue(*m_provider) : u"openRouter"_s;
}

KeychainError::KeychainError(std::int32_t status, const QString &detail)
    : m_status(status)
    , m_detail(detail)
{
}

QString KeychainError::localizedDescription() const
{
    QString text = u"The operation couldn’t be completed. (KeychainError %1)"_s.arg(m_status);
    if (!m_detail.isEmpty()) {
        text += u" "_s + m_detail;
    }
    return text;
}

namespace KeychainStore {

namespace {

[[noreturn]] void fail(const SecretStore::Result &result)
{
    throw KeychainError(result.errorCode, result.errorMessage);
}

} // namespace

std::optional<QString> readAPIKey(const APIKeySlot &slot)
{
    const SecretStore::ReadResult result = SecretStore::read(QString::fromUtf16(service), slot.account());
    switch (result.status) {
    case SecretStore::Result::Status::itemNotFound:
        return std::nullopt;
    case SecretStore::Result::Status::success: {
        // Stateless keeps the decoder from holding back a character cut off at the end of the
        // data. The decoding itself happens when decode()'s result becomes a QString, so
        // hasError() means something only after that line.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString key = decoder.decode(result.data);
        return decoder.hasError() ? std::nullopt : std::optional<QString>(key);
    }
    case SecretStore::Result::Status::failed:
        break;
    }
    fail(result);
}

void saveAPIKey(const QString &key, const APIKeySlot &slot)
{
    const QString serviceName = QString::fromUtf16(service);
    if (key.isEmpty()) {
        const SecretStore::Result result = SecretStore::remove(serviceName, slot.account());
        // Only a failed status is an error here: with itemNotFound the slot is already empty,
        // which is what was asked for.
        if (result.status == SecretStore::Result::Status::failed) {
            fail(result);
        }
        return;
    }
    const SecretStore::Result result = SecretStore::store(serviceName, slot.account(), key.toUtf8());
    if (result.status != SecretStore::Result::Status::success) {
        fail(result);
    }
}

} // namespace KeychainStore
