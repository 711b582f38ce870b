/*
 * Maps each settings category to its title, its icon and the tabs that make up its page. Titles
 * and icons come from one constant table searched by lookOf, while content creates the widgets in
 * a separate switch. A new category therefore needs both a table row and a case.
 */
#include "SettingsCategory.h"

#include "AISettingsTab.h"
#include "Engine/TipJarManager.h"
#include "GeneralSettingsTab.h"
#include "Models/LocalizationManager.h"
#include "OCRSettingsTab.h"
#include "OutputLocationTab.h"
#include "QualityFormatTab.h"
#include "TipJarTab.h"
#include "TypographySettingsTab.h"

#include <array>

namespace {

struct CategoryLook {
    SettingsCategory category;
    L title;
    HV::Symbol icon;
};

// Rows are found by their category, so their order here is free. Every category needs one, because
// lookOf dereferences the search result without comparing it with the end.
constexpr std::array looks = {
    CategoryLook{SettingsCategory::general, L::settings_tab_general, HV::Symbol::settings},
    CategoryLook{SettingsCategory::output, L::settings_area_output, HV::Symbol::documentText},
    CategoryLook{SettingsCategory::text, L::settings_area_text, HV::Symbol::textViewfinder},
    CategoryLook{SettingsCategory::ai, L::settings_tab_ai, HV::Symbol::sparkles},
    CategoryLook{SettingsCategory::support, L::settings_tab_support, HV::Symbol::supportOutline},
};

const CategoryLook &lookOf(SettingsCategory category)
{
    return *std::find_if(looks.begin(), looks.end(),
                         [category](const CategoryLook &look) { return look.category == category; });
}

} // namespace

namespace SettingsCategories {

L titleKey(SettingsCategory category)
{
    return lookOf(category).title;
}

QString title(SettingsCategory category)
{
    return LocalizationManager::shared().t(titleKey(category));
}

HV::Symbol icon(SettingsCategory category)
{
    return lookOf(category).icon;
}

// The order in each returned list is the order in which the tabs are stacked, so for output the
// format tab comes before the location tab.
QList<QWidget *> content(SettingsCategory category, QWidget *parent)
{
    switch (category) {
    case SettingsCategory::general:
        return {new GeneralSettingsTab(parent)};
    case SettingsCategory::output:
        return {new QualityFormatTab(parent), new OutputLocationTab(parent)};
    case SettingsCategory::text:
        return {new OCRSettingsTab(parent), new TypographySettingsTab(parent)};
    case SettingsCategory::ai:
        return {new AISettingsTab(parent)};
    case SettingsCategory::support:
        return {new TipJarTab(TipJarManager::shared(), parent)};
    }
    // Reached only by a value outside the enumeration. Leaving out a default case lets compilers
    // warn when a new category is not handled.
    return {};
}

} // namespace SettingsCategories
