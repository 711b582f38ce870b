/*
 * Shows one switch for where output is saved, with a caption explaining the current choice. A
 * click writes the setting, and the setting's change signal then updates the caption, so the two
 * handlers meet only through AppSettings.
 */
#include "OutputLocationTab.h"

#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"

#include <QVBoxLayout>

namespace {

QString captionText(bool saveNextToInput)
{
    return LocalizationManager::shared().t(saveNextToInput ? L::save_to_input_location_desc_enabled
                                                           : L::save_to_input_location_desc_disabled);
}

} // namespace

OutputLocationTab::OutputLocationTab(QWidget *parent)
    : SettingsForm(parent)
{
    setObjectName(QStringLiteral("outputLocationTab"));
    AppSettings &settings = AppSettings::shared();
    const LocalizationManager &localization = LocalizationManager::shared();

    QVBoxLayout *location = addSection(sectionTitle(localization.t(L::section_output_location)));
    auto *toggle = new SwitchToggle(localization.t(L::save_to_input_location_toggle), this);
    toggle->setObjectName(QStringLiteral("saveToInputLocationToggle"));
    // Set before the toggled handler is connected, so showing the stored value does not write it
    // back.
    toggle->setChecked(settings.saveToInputLocation());
    location->addWidget(toggle);
    m_caption = caption(captionText(settings.saveToInputLocation()), this);
    m_caption->setObjectName(QStringLiteral("saveToInputLocationCaption"));
    location->addWidget(m_caption);

    connect(toggle, &QAbstractButton::toggled, this, [](bool on) { AppSettings::shared().setSaveToInputLocation(on); });
    // The caption follows the setting rather than the switch, so a change made elsewhere reaches
    // it too. With this tab as context, the connection ends when the tab is destroyed.
    connect(&settings, &AppSettings::saveToInputLocationChanged, this,
            [this](bool on) { m_caption->setText(captionText(on)); });
}
