/*
 * Reduces the catalogue tag of each OCR code to its language part and keeps it if the spell
 * checker offers it. The one-argument form only supplies the shared checker's list to the other.
 */
#include "OCRSpellFilter.h"

#include "Models/OCRLanguageCatalogue.h"
#include "Platform/SpellChecker.h"

#include <QSet>

namespace OCRSpellFilter {

QStringList languages(const QStringList &ocrCodes) noexcept
{
    return languages(ocrCodes, SpellChecker::shared().availableLanguages());
}

QStringList languages(const QStringList &ocrCodes, const QStringList &availableLanguages)
{
    const QSet<QString> available(availableLanguages.cbegin(), availableLanguages.cend());
    QStringList result;
    for (const QString &code : ocrCodes) {
        const OCRLanguage *language = OCRLanguageCatalogue::entryForCode(code);
        if (!language) {
            continue;
        }
        const QString &tag = language->visionCode;
        qsizetype end = 0;
        // Stops at the first separator: "de-DE" gives end = 2 and so "de"; a tag without one is
        // kept whole.
        while (end < tag.size() && tag.at(end) != u'-' && tag.at(end) != u'_') {
            ++end;
        }
        const QString spellLanguage = tag.left(end);
        if (available.contains(spellLanguage) && !result.contains(spellLanguage)) {
            result.append(spellLanguage);
        }
    }
    return result;
}

} // namespace OCRSpellFilter
