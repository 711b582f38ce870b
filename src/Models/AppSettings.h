#pragma once

#include <QObject>
#include <QString>

// The one settings object of the application, persisted key by key in QSettings.
class AppSettings final : public QObject
{
    Q_OBJECT

public:
    static AppSettings &shared();

    QString appLanguageRaw() const;
    void setAppLanguageRaw(const QString &value);

private:
    explicit AppSettings(QObject *parent = nullptr);
};
