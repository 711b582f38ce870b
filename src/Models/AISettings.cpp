/*
 * Supplies the label keys, default models and download catalogue for AI refinement, and the
 * AppSettings accessors that keep the user's choices. The accessors share the store of AppSettings
 * through readValue(), readText() and writeValue(). The AI keys have no rows in the default table
 * of AppSettings.cpp, so an absent key arrives as an invalid value or an empty text, and the
 * fallback is chosen here or by Enums::fromRaw(). Setters emit before they write, so a slot that
 * calls the getter during the signal still reads the old value.
 */
#include "AISettings.h"

#include "AppSettings.h"


using namespace Qt::StringLiterals;

L labelKey(AIMethod value)
{
    switch (value) {
    case AIMethod::appleOnDevice:
        return L::enum_ai_method_apple;
    case AIMethod::localHuggingFace:
        return L::enum_ai_method_local;
    case AIMethod::directAPI:
        return L::enum_ai_method_direct;
    case AIMethod::openRouter:
        return L::enum_ai_method_openrouter;
    case AIMethod::ollamaOpenWebUI:
        return L::enum_ai_method_ollama;
    }
    // The switch has no default label, so a compiler with switch warnings on can point out an
    // enumerator that was added without a case. This return serves only values that no case names;
    // the other switches here are built the same way.
    return L::enum_ai_method_apple;
}

L explanationKey(AIMethod value)
{
    switch (value) {
    case AIMethod::appleOnDevice:
        return L::ai_method_explanation_apple;
    case AIMethod::localHuggingFace:
        return L::ai_method_explanation_local;
    case AIMethod::directAPI:
        return L::ai_method_explanation_direct;
    case AIMethod::openRouter:
        return L::ai_method_explanation_openrouter;
    case AIMethod::ollamaOpenWebUI:
        return L::ai_method_explanation_ollama;
    }
    return L::ai_method_explanation_apple;
}

QString explanation(AIMethod value)
{
    return localized(explanationKey(value));
}

bool isExternal(AIMethod value) noexcept
{
    // The external methods are listed by name, so a new method counts as not external until it is
    // added here.
    return value == AIMethod::directAPI || value == AIMethod::openRouter;
}

L labelKey(AIAPIProvider value)
{
    switch (value) {
    case AIAPIProvider::anthropic:
        return L::enum_ai_provider_anthropic;
    case AIAPIProvider::openAI:
        return L::enum_ai_provider_openai;
    case AIAPIProvider::grok:
        return L::enum_ai_provider_grok;
    case AIAPIProvider::gemini:
        return L::enum_ai_provider_gemini;
    }
    return L::enum_ai_provider_anthropic;
}

QString defaultModel(AIAPIProvider provider)
{
    switch (provider) {
    case AIAPIProvider::anthropic:
        return u"claude-sonnet-4-5"_s;
    case AIAPIProvider::openAI:
        return u"gpt-4o-mini"_s;
    case AIAPIProvider::grok:
        return u"grok-2-latest"_s;
    case AIAPIProvider::gemini:
        return u"gemini-1.5-flash"_s;
    }
    return u"claude-sonnet-4-5"_s;
}

QString LocalModelCatalogEntry::id() const
{
    // Nothing separates the two parts: the id of the Phi entry ends in
    // "-GGUFPhi-3.5-mini-instruct-Q4_K_M.gguf". Use it as a whole and take the repository from its
    // own field.
    return huggingFaceRepo + fileName;
}

QUrl LocalModelCatalogEntry::downloadURL() const
{
    // The base address already ends in "/", so none is added before the repository. The middle
    // part selects the file on the repository's main branch.
    return QUrl(QString::fromUtf16(LocalModelCatalog::hubBaseAddress) + huggingFaceRepo + u"/resolve/main/"_s
                + fileName);
}

namespace LocalModelCatalog {

namespace {

// Each repository is named after its file without "-Q4_K_M.gguf", followed by "-GGUF".
LocalModelCatalogEntry entry(const QString &displayName, const QString &fileName, double sizeGB)
{
    QString repository = fileName;
    // chop() removes the last 12 characters without looking at them, so a file with another
    // quantization suffix would give a wrong repository. "Llama-3.2-3B-Instruct-Q4_K_M.gguf"
    // becomes "Llama-3.2-3B-Instruct", and the repository ends in "Llama-3.2-3B-Instruct-GGUF".
    repository.chop(QStringView(u"-Q4_K_M.gguf").size());
    return {.displayName = displayName,
            .huggingFaceRepo = QString::fromUtf16(publisherAccount) + u'/' + repository + u"-GGUF"_s,
            .fileName = fileName,
            .approxSizeGB = sizeGB};
}

} // namespace

const QList<LocalModelCatalogEntry> &entries()
{
    static const QList<LocalModelCatalogEntry> catalog = {
        entry(u"Llama 3.2 3B Instruct (Q4, ~2 GB)"_s, u"Llama-3.2-3B-Instruct-Q4_K_M.gguf"_s, 2.0),
        entry(u"Qwen2.5 1.5B Instruct (Q4, ~1 GB)"_s, u"Qwen2.5-1.5B-Instruct-Q4_K_M.gguf"_s, 1.0),
        entry(u"Phi-3.5 Mini Instruct (Q4, ~2.2 GB)"_s, u"Phi-3.5-mini-instruct-Q4_K_M.gguf"_s, 2.2),
    };
    return catalog;
}

QString registeredModelName(const QString &fileName)
{
    QString name = fileName;
    // Works on the bare file name: "Qwen2.5-1.5B-Instruct-Q4_K_M.gguf" becomes
    // "pagora-qwen2.5-1.5b-instruct-q4-k-m". Dots inside the name stay.
    name.remove(u".gguf"_s);
    return u"pagora-"_s + name.toLower().replace(u'_', u'-');
}

} // namespace LocalModelCatalog

// AppSettings: the AI refinement block. Every accessor goes to the store; nothing is cached.

namespace {

// A text setting whose default also stands in for a stored empty text.
QString orDefault(const QString &stored, const QString &fallback)
{
    // Covers an absent key as well as a field the user cleared, since the setters store an empty
    // text unchanged.
    return stored.isEmpty() ? fallback : stored;
}

} // namespace

bool AppSettings::aiRefinementEnabled() const
{
    // An absent key gives an invalid QVariant, which toBool() turns into false, so refinement is
    // off until it is switched on.
    return readValue(AISettingsKey::aiRefinementEnabled).toBool();
}

void AppSettings::setAiRefinementEnabled(bool enabled)
{
    Q_EMIT aiRefinementEnabledChanged(enabled);
    writeValue(AISettingsKey::aiRefinementEnabled, enabled);
}

AIMethod AppSettings::aiMethod() const
{
    return Enums::fromRaw<AIMethod>(readText(AISettingsKey::aiMethod));
}

void AppSettings::setAiMethod(AIMethod method)
{
    Q_EMIT aiMethodChanged(method);
    writeValue(AISettingsKey::aiMethod, Enums::rawValue(method));
}

AIAPIProvider AppSettings::aiAPIProvider() const
{
    return Enums::fromRaw<AIAPIProvider>(readText(AISettingsKey::aiAPIProvider));
}

void AppSettings::setAiAPIProvider(AIAPIProvider provider)
{
    Q_EMIT aiAPIProviderChanged(provider);
    writeValue(AISettingsKey::aiAPIProvider, Enums::rawValue(provider));
}

QString AppSettings::aiAPIModel() const
{
    // The fallback follows the stored provider: with no model stored, a switch from openAI to
    // gemini changes the result from "gpt-4o-mini" to "gemini-1.5-flash". A stored name survives
    // the switch unchanged.
    return orDefault(readText(AISettingsKey::aiAPIModel), defaultModel(aiAPIProvider()));
}

void AppSettings::setAiAPIModel(const QString &model)
{
    Q_EMIT aiAPIModelChanged(model);
    writeValue(AISettingsKey::aiAPIModel, model);
}

QString AppSettings::aiOpenRouterModel() const
{
    return orDefault(readText(AISettingsKey::aiOpenRouterModel), u"anthropic/claude-3.5-haiku"_s);
}

void AppSettings::setAiOpenRouterModel(const QString &model)
{
    Q_EMIT aiOpenRouterModelChanged(model);
    writeValue(AISettingsKey::aiOpenRouterModel, model);
}

QString AppSettings::aiOllamaBaseURL() const
{
    return orDefault(readText(AISettingsKey::aiOllamaBaseURL), u"http://localhost:11434"_s);
}

void AppSettings::setAiOllamaBaseURL(const QString &address)
{
    Q_EMIT aiOllamaBaseURLChanged(address);
    writeValue(AISettingsKey::aiOllamaBaseURL, address);
}

QString AppSettings::aiOllamaModel() const
{
    // There is no fallback here, so callers must be ready for an empty name.
    return readText(AISettingsKey::aiOllamaModel);
}

void AppSettings::setAiOllamaModel(const QString &model)
{
    Q_EMIT aiOllamaModelChanged(model);
    writeValue(AISettingsKey::aiOllamaModel, model);
}

QString AppSettings::aiLocalModelFile() const
{
    return readText(AISettingsKey::aiLocalModelFile);
}

void AppSettings::setAiLocalModelFile(const QString &fileName)
{
    Q_EMIT aiLocalModelFileChanged(fileName);
    writeValue(AISettingsKey::aiLocalModelFile, fileName);
}
