#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pagora"));
    QApplication::setApplicationName(QStringLiteral("Pagora"));
    QApplication::setApplicationVersion(QStringLiteral(PAGORA_VERSION));

    AppSettings::shared();
    LocalizationManager::shared();

    QTextStream(stdout) << QStringLiteral("Pagora %1: the main window is not built yet.\n").arg(QApplication::applicationVersion());
    return 0;
}
