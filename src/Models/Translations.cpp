/*
 * Builds one hash per language from the entry lists and serves them all from a single shared
 * object.
 */
#include "Translations.h"

namespace Translations {

namespace {

// Each text is copied into a QString. If a key occurs twice in a list, the later entry replaces
// the earlier one.
LanguageTable build(std::span<const Entry> entries)
{
    LanguageTable table;
    table.reserve(static_cast<qsizetype>(LocalizationKeys::count));
    for (const Entry &entry : entries) {
        table.insert(entry.key, QString::fromUtf16(entry.text));
    }
    return table;
}

} // namespace

const QHash<AppLanguage, LanguageTable> &table()
{
    // A function-local static is initialised once, safely against concurrent first use.
    static const QHash<AppLanguage, LanguageTable> tables = {
        {AppLanguage::de, build(german())},  {AppLanguage::en, build(english())},
        {AppLanguage::fr, build(french())},  {AppLanguage::es, build(spanish())},
        {AppLanguage::it, build(italian())},
    };
    return tables;
}

} // namespace Translations
