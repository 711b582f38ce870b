#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Views/AppShell.h"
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

    // The stored theme and icon as the window first appears; later icon choices at once.
    AppShell::applyStoredAppearance();
    AppShell::followAppIconChoice(&app);

    window.show();
    return QApplication::exec();
}
