/*
 * Makes the one notification object on first use and never deletes it.
 */
#include "AppNotifications.h"

AppNotifications &AppNotifications::shared()
{
    static auto *instance = new AppNotifications;
    return *instance;
}
