#pragma once

#include "SettingsForm.h"

class AppIconOptionButton;

// The general category: interface language, appearance, application icon and opening a
// converted document. The theme applies at once, the icon through the shell's observer of the
// stored icon, the language at the next launch.
class GeneralSettingsTab final : public SettingsForm
{
    Q_OBJECT

public:
    explicit GeneralSettingsTab(QWidget *parent = nullptr);

private:
    void showStoredIcon(const QString &raw);

    AppIconOptionButton *m_lightIcon = nullptr;
    AppIconOptionButton *m_darkIcon = nullptr;
};
