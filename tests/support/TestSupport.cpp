/*
 * Sets the process-wide Qt state that test programs share and hands out folder paths fixed at
 * build time.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace TestSupport {

void initTestEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Pagora"));
    QCoreApplication::setApplicationName(QStringLiteral("Pagora"));
    clearSettings();
}

void clearSettings()
{
    // Naming the store here lets clearSettings work even before initTestEnvironment has set the
    // application's names.
    QSettings settings(QStringLiteral("Pagora"), QStringLiteral("Pagora"));
    settings.clear();
    settings.sync();
}

QString dataPath(const QString &relative)
{
    const QString base = QStringLiteral(PAGORA_TEST_DATA_DIR);
    return relative.isEmpty() ? base : QDir(base).filePath(relative);
}

QString buildResourcesPath()
{
    return QStringLiteral(PAGORA_BUILD_RESOURCES_DIR);
}

} // namespace TestSupport
