/*
 * Answers whether the selected AI method can be used, consulting just the source that method
 * depends on. Both key-based methods go through hasKey, which turns a key-store exception into a
 * plain no, so callers need not handle KeychainError.
 */
#include "AIConfiguration.h"

#include "AIProviderFactory.h"
#include "AppleOnDeviceProvider.h"
#include "KeychainStore.h"
#include "Models/AppSettings.h"

namespace {

bool hasKey(const APIKeySlot &slot)
{
    try {
        const std::optional<QString> key = KeychainStore::readAPIKey(slot);
        return key && !key->isEmpty();
    } catch (const KeychainError &) {
        return false;
    }
}

} // namespace

bool aiIsConfigured(const AppSettings &settings)
{
    switch (settings.aiMethod()) {
    case AIMethod::appleOnDevice:
        return AppleOnDevice::currentStatus() == AppleOnDeviceStatus::available;
    case AIMethod::localHuggingFace:
        return !settings.aiLocalModelFile().isEmpty();
    case AIMethod::directAPI:
        // The slot depends on the provider, so switching providers can change the answer even
        // though another provider's key is stored.
        return hasKey(APIKeySlot::directAPI(settings.aiAPIProvider()));
    case AIMethod::openRouter:
        return hasKey(APIKeySlot::openRouter());
    case AIMethod::ollamaOpenWebUI:
        return AIProviderFactory::serverURL(settings.aiOllamaBaseURL()) && !settings.aiOllamaModel().isEmpty();
    }
    return false;
}
