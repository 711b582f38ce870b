#pragma once

#include "EnumText.h"
#include "LocalizationKeys.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

// Settings of the optional AI refinement that are not API keys (those live in the Secret Service).

// The names under which the AI settings are stored; they never change.
namespace AISettingsKey {
inline constexpr QStringView aiRefinementEnabled = u"aiRefinementEnabled";
inline constexpr QStringView aiMethod = u"aiMethod";
inline constexpr QStringView aiAPIProvider = u"aiAPIProvider";
inline constexpr QStringView aiAPIModel = u"aiAPIModel";
inline constexpr QStringView aiOpenRouterModel = u"aiOpenRouterModel";
inline constexpr QStringView aiOllamaBaseURL = u"aiOllamaBaseURL";
inline constexpr QStringView aiOllamaModel = u"aiOllamaModel";
inline constexpr QStringView aiLocalModelFile = u"aiLocalModelFile";
} // namespace AISettingsKey

// Which kind of language model refines the recognized text.
enum class AIMethod { appleOnDevice, localHuggingFace, directAPI, openRouter, ollamaOpenWebUI };

// Whose API the direct method talks to. The raw text "openAI" is also part of the key store's
// account name, so its spelling must never change.
enum class AIAPIProvider { anthropic, openAI, grok, gemini };

template <>
struct EnumText<AIMethod> {
    static constexpr AIMethod defaultValue = AIMethod::appleOnDevice;
    static constexpr std::array cases = {std::pair{AIMethod::appleOnDevice, u"appleOnDevice"},
                                         std::pair{AIMethod::localHuggingFace, u"localHuggingFace"},
                                         std::pair{AIMethod::directAPI, u"directAPI"},
                                         std::pair{AIMethod::openRouter, u"openRouter"},
                                         std::pair{AIMethod::ollamaOpenWebUI, u"ollamaOpenWebUI"}};
};

template <>
struct EnumText<AIAPIProvider> {
    static constexpr AIAPIProvider defaultValue = AIAPIProvider::anthropic;
    static constexpr std::array cases = {
        std::pair{AIAPIProvider::anthropic, u"anthropic"}, std::pair{AIAPIProvider::openAI, u"openAI"},
        std::pair{AIAPIProvider::grok, u"grok"}, std::pair{AIAPIProvider::gemini, u"gemini"}};
};

L labelKey(AIMethod value);
L labelKey(AIAPIProvider value);
L explanationKey(AIMethod value);

// The explanation of a method in the current interface language.
QString explanation(AIMethod value);

// True for the methods that send the document's text to an outside service; the user confirms
// those before refinement runs with them.
bool isExternal(AIMethod value) noexcept;

// The model the direct method uses with this provider while no model name is stored.
QString defaultModel(AIAPIProvider provider);

// A downloadable local model.
struct LocalModelCatalogEntry {
    QString displayName;
    QString huggingFaceRepo; // account, "/", repository
    QString fileName;        // also its name in the local models folder
    double approxSizeGB = 0;

    // The repository directly followed by the file name.
    QString id() const;
    QUrl downloadURL() const;

    friend bool operator==(const LocalModelCatalogEntry &, const LocalModelCatalogEntry &) = default;
};

namespace LocalModelCatalog {

// The public file host of the model hub; repositories and files follow below it.
inline constexpr char16_t hubBaseAddress[] = u"https://huggingface.co/";
// The account that publishes all three repositories.
inline constexpr char16_t publisherAccount[] = u"bartowski";

const QList<LocalModelCatalogEntry> &entries();

// The name under which a local model file is registered with the model server: "pagora-", then
// the file name without ".gguf", lower-cased, with "_" turned into "-".
QString registeredModelName(const QString &fileName);

} // namespace LocalModelCatalog
