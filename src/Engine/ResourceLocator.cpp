/*
 * Resolves the folders for shipped files and downloaded languages. Paths are worked out afresh at
 * each call from the current resources folder, so an override takes effect with the next lookup.
 * The override is the only shared state and is read and written under its mutex.
 */
#include "ResourceLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace ResourceLocator {

namespace {

QMutex overrideMutex;
std::optional<QUrl> overriddenURL;

} // namespace

QUrl resourcesURL()
{
    {
        // The folder is copied while the lock is held; the lock is released before the file system
        // is queried.
        QMutexLocker lock(&overrideMutex);
        if (overriddenURL) {
            return *overriddenURL;
        }
    }
    const QDir executableDir(QCoreApplication::applicationDirPath());
    // An executable in /opt/app/bin gives /opt/app/share/pagora.
    const QString installed = QDir::cleanPath(executableDir.filePath(QStringLiteral("../share/pagora")));
    if (QFileInfo(installed).isDir()) {
        return QUrl::fromLocalFile(installed);
    }
    return QUrl::fromLocalFile(executableDir.absolutePath());
}

void overrideResourcesURL(std::optional<QUrl> folder)
{
    QMutexLocker lock(&overrideMutex);
    overriddenURL = std::move(folder);
}

QString resourcePath(QStringView relative)
{
    return QDir(resourcesURL().toLocalFile()).filePath(relative.toString());
}

QUrl languageDownloadDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = QDir(base).filePath(QStringLiteral("Pagora/tessdata"));
    QDir().mkpath(folder);
    return QUrl::fromLocalFile(folder);
}

bool hasLanguage(const QString &code)
{
    const QString fileName = code + u".traineddata";
    // Building this list creates the download folder even when the shipped folder has the
    // language.
    const QStringList folders = {resourcePath(tessdataPath), languageDownloadDirectory().toLocalFile()};
    for (const QString &folder : folders) {
        if (QFileInfo(QDir(folder).filePath(fileName)).isFile()) {
            return true;
        }
    }
    return false;
}

} // namespace ResourceLocator
