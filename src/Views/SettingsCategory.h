#pragma once

#include "HalvestraTheme.h"
#include "Models/EnumText.h"
#include "Models/LocalizationKeys.h"

#include <QList>

class QWidget;

// The categories of the settings sheet, in the order of its icon bar. The raw text is what
// "settingsPanelCategory" stores.
enum class SettingsCategory { general, output, text, ai, support };

template <>
struct EnumText<SettingsCategory> {
    static constexpr SettingsCategory defaultValue = SettingsCategory::general;
    static constexpr std::array cases = {
        std::pair{SettingsCategory::general, u"general"}, std::pair{SettingsCategory::output, u"output"},
        std::pair{SettingsCategory::text, u"text"},       std::pair{SettingsCategory::ai, u"ai"},
        std::pair{SettingsCategory::support, u"support"}};
};

namespace SettingsCategories {

L titleKey(SettingsCategory category);
QString title(SettingsCategory category);
HV::Symbol icon(SettingsCategory category);

// The category's tabs, top to bottom, made afresh at every call and parented to `parent`.
QList<QWidget *> content(SettingsCategory category, QWidget *parent);

} // namespace SettingsCategories
