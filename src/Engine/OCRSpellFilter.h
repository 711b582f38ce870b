#pragma once

#include <QStringList>

// Which spell-checker languages belong to the chosen OCR languages, for the AI refinement pass.
namespace OCRSpellFilter {

// The spell checker's languages for `ocrCodes`, each once, in the order of the codes: the
// language part of each code's recognizer tag ("de" for "de-DE") when the spell checker offers it.
QStringList languages(const QStringList &ocrCodes) noexcept;

// The same against a given list of available spell-checker languages.
QStringList languages(const QStringList &ocrCodes, const QStringList &availableLanguages);

} // namespace OCRSpellFilter
