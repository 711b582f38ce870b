#include "Engine/AppIconManager.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Views/AppThemeManager.h"
#include "Views/ContentView.h"
#include "Views/HalvestraTheme.h"
#include "Views/MenuCommands.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pagora"));
    QApplication::setApplicationName(QStringLiteral("Pagora"));
    QApplication::setApplicationVersion(QStringLiteral(PAGORA_VERSION));
    // Closing the main window ends the program, and quitting is never held up.
    QApplication::setQuitOnLastWindowClosed(true);

    AppSettings &settings = AppSettings::shared();
    LocalizationManager::shared();
    settings.setThemeApplier(&AppThemeManager::apply);
    // Last before any window exists, so that the views find their families.
    HV::registerFonts();

    ContentView window;
    MenuCommands::install(window);

    // The stored theme and icon, as the window first appears; later icon choices at once.
    AppThemeManager::apply(settings.theme());
    AppIconManager::apply(settings.appIcon());
    QObject::connect(&settings, &AppSettings::appIconRawChanged, &app,
                     [](const QString &raw) { AppIconManager::apply(Enums::fromRaw<AppIconChoice>(raw)); });

    window.show();
    return QApplication::exec();
}
