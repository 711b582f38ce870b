#include "AppSettings.h"

#include <QSettings>

AppSettings &AppSettings::shared()
{
    static auto *instance = new AppSettings;
    return *instance;
}

AppSettings::AppSettings(QObject *parent)
    : QObject(parent)
{
}

QString AppSettings::appLanguageRaw() const
{
    return QSettings(QStringLiteral("Pagora"), QStringLiteral("Pagora")).value(QStringLiteral("appLanguage"), QStringLiteral("de")).toString();
}

void AppSettings::setAppLanguageRaw(const QString &value)
{
    QSettings(QStringLiteral("Pagora"), QStringLiteral("Pagora")).setValue(QStringLiteral("appLanguage"), value);
}
