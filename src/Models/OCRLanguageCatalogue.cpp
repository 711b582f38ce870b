/*
 * Searches the two OCR language tables of AppSettings: both lookups pass a predicate to one shared
 * helper, which returns a pointer into a table, while allLanguages returns copies.
 */
#include "OCRLanguageCatalogue.h"

namespace OCRLanguageCatalogue {

namespace {

template <typename Matches>
const OCRLanguage *firstEntry(Matches matches)
{
    // Bundled entries come first, so one of them wins over a downloadable entry with the same
    // code.
    for (const auto *table : {&AppSettings::bundledLanguages(), &AppSettings::downloadableLanguages()}) {
        for (const OCRLanguage &language : *table) {
            if (matches(language)) {
                // The entry still belongs to its table; callers must not delete it.
                return &language;
            }
        }
    }
    return nullptr;
}

} // namespace

QList<OCRLanguage> allLanguages()
{
    QList<OCRLanguage> languages;
    for (const OCRLanguage &language : AppSettings::bundledLanguages()) {
        languages.append(language);
    }
    for (const OCRLanguage &language : AppSettings::downloadableLanguages()) {
        languages.append(language);
    }
    return languages;
}

const OCRLanguage *entryForCode(const QString &code)
{
    return firstEntry([&](const OCRLanguage &language) { return language.code == code; });
}

const OCRLanguage *entryForVisionCode(const QString &visionCode)
{
    return firstEntry([&](const OCRLanguage &language) { return language.visionCode == visionCode; });
}

} // namespace OCRLanguageCatalogue
