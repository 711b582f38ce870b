#pragma once

#include <QObject>
#include <QStringView>

// The application-wide notifications. "PagoraToggleSettingsPanel" is posted by the Settings menu
// command, without payload; the main window answers it by showing or hiding the settings sheet.
class AppNotifications final : public QObject
{
    Q_OBJECT

public:
    static AppNotifications &shared();

    static constexpr QStringView toggleSettingsPanelName = u"PagoraToggleSettingsPanel";

    void postToggleSettingsPanel() { Q_EMIT toggleSettingsPanel(); }

Q_SIGNALS:
    void toggleSettingsPanel();

private:
    explicit AppNotifications(QObject *parent = nullptr) : QObject(parent) {}
};
