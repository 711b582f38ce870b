#pragma once

#include "Models/AISettings.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The local AI method's models: a catalog model's GGUF file is downloaded into a per-user folder,
// checked to really be a GGUF file, and registered with the separately installed Ollama under the
// name the provider factory addresses on the local Ollama server.
namespace LocalModelManager {

// Takes the fraction done, from 0 to 1. Called only while the total size is known.
using ProgressHandler = std::function<void(double)>;

// "Pagora/Models" in the user's data folder, created with its parents at every read (a failure to
// create it is ignored).
QString modelsDirectory();

// The places where Ollama is looked for, in order; the first that holds a file is used. The
// search path of the environment is not consulted.
QStringList ollamaSearchPaths();
// Puts other places in place of the fixed ones (tests); none restores them.
void overrideOllamaSearchPaths(std::optional<QStringList> paths);

// The Ollama program found, or none.
std::optional<QString> ollamaBinaryPath();
bool isOllamaInstalled();

// The model file's Modelfile next to it: the whole file name, then ".Modelfile".
QString modelfilePath(const QString &fileName);

// Downloads the entry's file unless it is already in the models folder, then registers it with
// Ollama. Fails with AIProviderError::invalidResponse (Ollama missing, a download that is not a
// GGUF file or has a bad status, an import Ollama refused), AITransportError for a download that
// got no answer, or SystemError for a file that cannot be moved or written. A failed download
// leaves nothing at the target; a failed registration leaves the file and its Modelfile, so the
// next attempt only registers.
//
// `progress` runs on the main thread, as the transfer proceeds.
QCoro::Task<> downloadAndRegister(LocalModelCatalogEntry entry, ProgressHandler progress);
// The same with the file fetched from `source` instead of the model hub.
QCoro::Task<> downloadAndRegister(LocalModelCatalogEntry entry, QUrl source, ProgressHandler progress);

} // namespace LocalModelManager
