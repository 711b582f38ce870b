#pragma once

#include "AIProvider.h"

#include <QUrl>

#include <memory>

class AppSettings;

// Builds the provider of the stored AI method from the settings and the stored keys, afresh at
// every call, so a changed setting or key takes effect at the next use.
namespace AIProviderFactory {

// Fails with AIProviderError (unavailable on-device model, missing key, invalid server address)
// or KeychainError.
std::unique_ptr<AIProvider> makeProvider(const AppSettings &settings);

// The published API roots of the services the factory builds in, and the local model server.
QUrl openAIBaseURL();
QUrl xAIBaseURL();
QUrl openRouterBaseURL();
QUrl localOllamaBaseURL();

// The user's Ollama / Open-WebUI address when it parses and is http or https, else none.
std::optional<QUrl> serverURL(const QString &address);

} // namespace AIProviderFactory
