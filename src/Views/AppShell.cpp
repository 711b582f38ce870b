#include "AppShell.h"

#include "AppThemeManager.h"
#include "Engine/AppIconManager.h"
#include "Models/AppSettings.h"

namespace AppShell {

void applyStoredAppearance()
{
    const AppSettings &settings = AppSettings::shared();
    AppThemeManager::apply(settings.theme());
    AppIconManager::apply(settings.appIcon());
}

void followAppIconChoice(QObject *context)
{
    // The signal carries the new text before it is stored, so it is parsed here, not read back.
    QObject::connect(&AppSettings::shared(), &AppSettings::appIconRawChanged, context,
                     [](const QString &raw) { AppIconManager::apply(Enums::fromRaw<AppIconChoice>(raw)); });
}

} // namespace AppShell
