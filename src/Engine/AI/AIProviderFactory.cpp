/*
 * Turns the stored AI settings into a ready client object. makeProvider() picks the branch for the
 * chosen method, fetches a key through requiredKey() where that method needs one, and hands
 * address, key and model name to the client's constructor. Nothing is cached between calls, and a
 * method that cannot be used ends in an exception, so callers have no null pointer to expect.
 */
#include "AIProviderFactory.h"

#include "AIProviderError.h"
#include "AnthropicProvider.h"
#include "AppleOnDeviceProvider.h"
#include "GeminiProvider.h"
#include "KeychainStore.h"
#include "Models/AppSettings.h"
#include "OpenAICompatibleProvider.h"

using namespace Qt::StringLiterals;

namespace AIProviderFactory {

QUrl openAIBaseURL()
{
    return QUrl(u"https://api.openai.com/v1"_s);
}

QUrl xAIBaseURL()
{
    return QUrl(u"https://api.x.ai/v1"_s);
}

QUrl openRouterBaseURL()
{
    return QUrl(u"https://openrouter.ai/api/v1"_s);
}

QUrl localOllamaBaseURL()
{
    return QUrl(u"http://localhost:11434/v1"_s);
}

// Strict parsing rejects malformed text instead of repairing it. The scheme test also catches an
// address typed without one: "localhost:11434" parses with the scheme "localhost" and gives none.
// An empty address is invalid and gives none as well.
std::optional<QUrl> serverURL(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s)) {
        return std::nullopt;
    }
    return url;
}

namespace {

// A key that is missing or empty leaves the method unusable.
QString requiredKey(const APIKeySlot &slot)
{
    const std::optional<QString> key = KeychainStore::readAPIKey(slot);
    if (!key || key->isEmpty()) {
        throw AIProviderError::missingAPIKey();
    }
    return *key;
}

} // namespace

std::unique_ptr<AIProvider> makeProvider(const AppSettings &settings)
{
    switch (settings.aiMethod()) {
    case AIMethod::appleOnDevice:
        if (AppleOnDevice::currentStatus() == AppleOnDeviceStatus::available) {
            return std::make_unique<AppleOnDeviceProvider>();
        }
        throw AIProviderError::invalidResponse(AppleOnDevice::text(AppleOnDevice::currentStatus()));

    // The server on this machine is used without a key, so the keychain is not read on this path.
    case AIMethod::localHuggingFace:
        return std::make_unique<OpenAICompatibleProvider>(
            localOllamaBaseURL(), std::nullopt, LocalModelCatalog::registeredModelName(settings.aiLocalModelFile()));

    case AIMethod::directAPI: {
        const AIAPIProvider provider = settings.aiAPIProvider();
        // The slot depends on the service, and the key is read before the client is chosen, so a
        // missing key fails alike for all four services.
        const QString key = requiredKey(APIKeySlot::directAPI(provider));
        switch (provider) {
        case AIAPIProvider::anthropic:
            return std::make_unique<AnthropicProvider>(key, settings.aiAPIModel());
        case AIAPIProvider::openAI:
            return std::make_unique<OpenAICompatibleProvider>(openAIBaseURL(), key, settings.aiAPIModel());
        case AIAPIProvider::grok:
            return std::make_unique<OpenAICompatibleProvider>(xAIBaseURL(), key, settings.aiAPIModel());
        case AIAPIProvider::gemini:
            return std::make_unique<GeminiProvider>(key, settings.aiAPIModel());
        }
        break;
    }

    case AIMethod::openRouter: {
        const QString key = requiredKey(APIKeySlot::openRouter());
        // OpenRouter asks apps to name themselves; the referrer is a placeholder, not a real site.
        return std::make_unique<OpenAICompatibleProvider>(
            openRouterBaseURL(), key, settings.aiOpenRouterModel(),
            AIHTTP::Headers{{"HTTP-Referer", "https://pagora.invalid/"}, {"X-Title", "Pagora"}});
    }

    case AIMethod::ollamaOpenWebUI: {
        // The built-in addresses above already end in `v1`; for the user's own server that segment
        // is appended below, to the address as stored.
        const std::optional<QUrl> server = serverURL(settings.aiOllamaBaseURL());
        if (!server) {
            throw AIProviderError::invalidResponse(localized(L::error_invalid_server_url));
        }
        // A server of this kind is never sent a key.
        return std::make_unique<OpenAICompatibleProvider>(AIHTTP::appendingPathComponent(*server, u"v1"_s),
                                                          std::nullopt, settings.aiOllamaModel());
    }
    }
    // Reached only when a stored value matches no case above.
    throw AIProviderError::invalidResponse(localized(L::error_invalid_server_url));
}

} // namespace AIProviderFactory
