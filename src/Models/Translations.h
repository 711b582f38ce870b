#pragma once

#include "LocalizationKeys.h"
#include "LocalizationManager.h"

#include <QHash>
#include <QString>

#include <span>

// The table of every interface text in German, English, French, Spanish and Italian.
namespace Translations {

struct Entry {
    L key;
    const char16_t *text;
};

// Each language's list of (key, text) pairs, one per key, as a translator edits it.
std::span<const Entry> german();
std::span<const Entry> english();
std::span<const Entry> french();
std::span<const Entry> spanish();
std::span<const Entry> italian();

using LanguageTable = QHash<L, QString>;

// The five tables, built once on first use and read-only afterwards. `system` has no table.
const QHash<AppLanguage, LanguageTable> &table();

} // namespace Translations
