#pragma once

#include "AppSettings.h"

#include <QList>
#include <QString>

// The two OCR language tables searched as one list, shipped languages first.
namespace OCRLanguageCatalogue {

QList<OCRLanguage> allLanguages();

// The first entry with this Tesseract code, or null.
const OCRLanguage *entryForCode(const QString &code);

// The first entry with this recognizer language tag, or null.
const OCRLanguage *entryForVisionCode(const QString &visionCode);

} // namespace OCRLanguageCatalogue
