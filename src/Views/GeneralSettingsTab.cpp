/*
 * Builds the general settings page in its constructor, one section after another, and keeps no
 * copy of the settings. A control gets its stored value first and is connected afterwards; from
 * then on its signal writes the choice straight to AppSettings. The icon buttons take one step
 * more: a click changes the setting, and the setting's change signal brings the selection back
 * through showStoredIcon.
 */
#include "GeneralSettingsTab.h"

#include "AppIconOptionButton.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The picker offers every interface language but `system`, which follows the desktop and is
// never chosen here.
QList<PickerOption> languageOptions()
{
    QList<PickerOption> options;
    for (const AppLanguage language : Enums::allCases<AppLanguage>()) {
        if (language != AppLanguage::system) {
            options.append({Enums::rawValue(language), displayName(language)});
        }
    }
    return options;
}

} // namespace

GeneralSettingsTab::GeneralSettingsTab(QWidget *parent)
    : SettingsForm(parent)
{
    setObjectName(QStringLiteral("generalSettingsTab"));
    // Held as a reference for reading the initial values and for the connection below; the lambdas
    // fetch the shared object again and so need no capture.
    AppSettings &settings = AppSettings::shared();
    const LocalizationManager &localization = LocalizationManager::shared();

    QVBoxLayout *language = addSection(
        hintHeader(localization.t(L::section_language), localization.t(L::language_restart_hint)));
    auto *languagePicker = new PopupPicker(languageOptions(), localization.t(L::language_label), this);
    languagePicker->setObjectName(QStringLiteral("languagePicker"));
    // A stored "system" names a language that is not offered, so nothing is shown selected.
    languagePicker->setSelectedRaw(Enums::rawValue(Enums::fromRaw<AppLanguage>(settings.appLanguageRaw())));
    connect(languagePicker, &PopupPicker::chosen, this,
            [](const QString &raw) { AppSettings::shared().setAppLanguageRaw(raw); });
    language->addWidget(languagePicker, 0, Qt::AlignLeft);

    QVBoxLayout *appearance = addSection(sectionTitle(localization.t(L::section_appearance)));
    auto *themePicker = new SegmentedPicker(enumOptions<AppTheme>(), localization.t(L::theme_label), this);
    themePicker->setObjectName(QStringLiteral("themePicker"));
    themePicker->setSelectedRaw(Enums::rawValue(settings.theme()));
    connect(themePicker, &SegmentedPicker::chosen, this,
            [](const QString &raw) { AppSettings::shared().setTheme(Enums::fromRaw<AppTheme>(raw)); });
    appearance->addWidget(themePicker);

    QVBoxLayout *icon =
        addSection(hintHeader(localization.t(L::section_app_icon), localization.t(L::icon_updated_hint)));
    auto *iconRow = new QHBoxLayout;
    iconRow->setSpacing(16);
    const AppIconChoice storedIcon = settings.appIcon();
    for (const AppIconChoice choice : Enums::allCases<AppIconChoice>()) {
        auto *button = new AppIconOptionButton(choice, choice == storedIcon, this);
        // Built for two choices: whatever is not `light` takes the dark name and the m_darkIcon
        // pointer, so a third choice would overwrite the second.
        button->setObjectName(choice == AppIconChoice::light ? QStringLiteral("appIconLightButton")
                                                             : QStringLiteral("appIconDarkButton"));
        (choice == AppIconChoice::light ? m_lightIcon : m_darkIcon) = button;
        // The click does not touch the selection itself, so a change of the stored icon made
        // elsewhere shows in the same way.
        connect(button, &QAbstractButton::clicked, this,
                [choice] { AppSettings::shared().setAppIconRaw(Enums::rawValue(choice)); });
        iconRow->addWidget(button);
    }
    iconRow->addStretch();
    icon->addLayout(iconRow);
    // Connected after the loop, because showStoredIcon uses both button pointers unchecked.
    connect(&settings, &AppSettings::appIconRawChanged, this, &GeneralSettingsTab::showStoredIcon);

    QVBoxLayout *autoOpen = addSection();
    auto *autoOpenToggle = new SwitchToggle(localization.t(L::auto_open_document_toggle), this);
    autoOpenToggle->setObjectName(QStringLiteral("autoOpenDocumentToggle"));
    // Set before the connection, or QAbstractButton's toggled signal would write the stored value
    // back while the page is being built.
    autoOpenToggle->setChecked(settings.autoOpenAfterConvert());
    connect(autoOpenToggle, &QAbstractButton::toggled, this,
            [](bool on) { AppSettings::shared().setAutoOpenAfterConvert(on); });
    autoOpen->addWidget(autoOpenToggle);
}

// Sets both buttons from the one stored value, so selecting dark also clears light.
void GeneralSettingsTab::showStoredIcon(const QString &raw)
{
    const AppIconChoice stored = Enums::fromRaw<AppIconChoice>(raw);
    m_lightIcon->setSelected(stored == AppIconChoice::light);
    m_darkIcon->setSelected(stored == AppIconChoice::dark);
}
