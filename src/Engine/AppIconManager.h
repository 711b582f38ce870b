#pragma once

#include "Models/SettingsEnums.h"

#include <QString>

// Sets the application's window icon from "AppIcon-Light.png" or "AppIcon-Dark.png" in the
// resources folder. A missing or unreadable icon leaves the current one as it is. (The file
// manager's icon of the program is not changed on Linux.)
namespace AppIconManager {

QString iconFileName(AppIconChoice choice);

// Returns whether the icon was set.
bool apply(AppIconChoice choice);
bool apply(AppIconChoice choice, const QString &resourcesFolder);

} // namespace AppIconManager
