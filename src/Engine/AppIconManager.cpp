/*
 * Picks one of two PNG files by the chosen style and makes it the window icon of the running
 * application.
 */
#include "AppIconManager.h"

#include "ResourceLocator.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace AppIconManager {

QString iconFileName(AppIconChoice choice)
{
    return choice == AppIconChoice::dark ? QStringLiteral("AppIcon-Dark.png") : QStringLiteral("AppIcon-Light.png");
}

bool apply(AppIconChoice choice)
{
    return apply(choice, ResourceLocator::resourcePath(u""));
}

bool apply(AppIconChoice choice, const QString &resourcesFolder)
{
    const QString path = QDir(resourcesFolder).filePath(iconFileName(choice));
    const QImage image(path);
    // The image is null for a missing file and for one that cannot be decoded; leaving here keeps
    // the current icon.
    if (image.isNull()) {
        return false;
    }
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
    return true;
}

} // namespace AppIconManager
