#pragma once

#include "Models/AISettings.h"
#include "Models/PagoraError.h"

#include <QString>

#include <cstdint>
#include <optional>

// Which stored API key is meant: one per provider of the direct method, and one for OpenRouter.
class APIKeySlot
{
public:
    static APIKeySlot directAPI(AIAPIProvider provider) { return APIKeySlot(provider); }
    static APIKeySlot openRouter() { return APIKeySlot(std::nullopt); }

    bool isOpenRouter() const noexcept { return !m_provider; }
    std::optional<AIAPIProvider> provider() const noexcept { return m_provider; }

    // The item's account: "directAPI." and the provider's raw text, or "openRouter".
    QString account() const;

    friend bool operator==(const APIKeySlot &, const APIKeySlot &) = default;

private:
    explicit APIKeySlot(std::optional<AIAPIProvider> provider)
        : m_provider(provider)
    {
    }

    std::optional<AIAPIProvider> m_provider;
};

// The key store could not be asked: no session bus, a locked or missing collection, a denied or
// timed-out request. It carries the store's status code.
class KeychainError final : public PagoraError
{
public:
    explicit KeychainError(std::int32_t status, const QString &detail = {});

    std::int32_t status() const noexcept { return m_status; }
    // A generic wording with the code and the store's own message; never a key.
    QString localizedDescription() const override;

private:
    std::int32_t m_status;
    QString m_detail;
};

// The user's API keys, kept only in the Secret Service as items of the service
// "com.local.pagora.ai-api-keys", one account per slot. Keys are never logged or written anywhere
// else. All operations are synchronous.
namespace KeychainStore {

inline constexpr char16_t service[] = u"com.local.pagora.ai-api-keys";

// The stored key, or none when the slot has no item (or its data is not UTF-8).
std::optional<QString> readAPIKey(const APIKeySlot &slot);

// Stores the key exactly as given, replacing an earlier one; an empty key removes the slot's item.
void saveAPIKey(const QString &key, const APIKeySlot &slot);

} // namespace KeychainStore
