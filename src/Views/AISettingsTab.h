#pragma once

#include "Models/AISettings.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppSettings;
class HelpHint;
class PopupPicker;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SwitchToggle;
class TokenLabel;

// The AI category: the refinement switch, the on-device model with its availability, and the
// advanced area with the other methods, their settings, key storage and a connection test.
//
// Every control but the key fields writes its setting the moment it changes. Keys reach the
// Secret Service only through "Save Key"; the key fields are never stored while typing and never
// filled from the store. Steps that would send document text to an outside service (switching
// refinement on with an outside method, choosing an outside method while refinement is on) ask
// first, every time. The field inputs and the status line live only as long as the tab.
class AISettingsTab final : public QWidget
{
    Q_OBJECT

public:
    explicit AISettingsTab(QWidget *parent = nullptr);
    ~AISettingsTab() override;

    // The outside-service warning, run modally; true when the user accepted it.
    static bool confirmExternal();
    // The warning as it is shown: warning icon, title, message, "Understood, enable" then
    // "Cancel" (which Escape also presses).
    static QMessageBox *makeExternalWarning(QWidget *parent = nullptr);
    // Replaces the warning with an answer of its own (tests); none restores the warning.
    using ExternalConfirmer = std::function<bool()>;
    static void setExternalConfirmer(ExternalConfirmer confirmer);

    // The addresses the links open.
    static QUrl keyManagementURL(AIAPIProvider provider);
    static QUrl openRouterHomeURL();

    // Fetches catalog models from this folder instead of the model hub (tests); none restores
    // the hub.
    static void overrideModelSource(std::optional<QUrl> folder);

    // The fixed prompts of the connection test; never translated.
    static QString testSystemPrompt();
    static QString testUserPrompt();

    AIMethod method() const { return m_method; }
    std::optional<QString> statusMessage() const { return m_statusMessage; }
    bool isTesting() const { return m_isTesting; }
    std::optional<LocalModelCatalogEntry> downloadingEntry() const { return m_downloadingEntry; }
    double downloadProgress() const { return m_downloadProgress; }
    // Whether the advanced group is open; never stored.
    bool isAdvancedShown() const { return m_showAdvanced; }

    // The operations behind the buttons.
    void saveAPIKey();
    QCoro::Task<> testConnection();
    // Downloads a catalog model, registers it with Ollama and makes it the active local model.
    QCoro::Task<> download(LocalModelCatalogEntry entry);

Q_SIGNALS:
    // A connection test ended and its result is in the status line.
    void testFinished();
    // A download ended and its result is in the status line.
    void downloadFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildIntroSection();
    QWidget *buildAppleSection();
    QWidget *buildMethodSection();
    QWidget *buildDirectAPISection();
    QWidget *buildOpenRouterSection();
    QWidget *buildOllamaSection();
    QWidget *buildLocalModelSection();
    QWidget *buildLocalModelRow(const LocalModelCatalogEntry &entry, QWidget *parent);
    // "Save Key", "Test" and a link, as the two key sections have them.
    QHBoxLayout *keyButtonRow(const QString &namePrefix, QToolButton *link, QWidget *parent);
    QPushButton *testButton(const QString &objectName, QWidget *parent);

    void refinementToggled(bool on);
    // Shows a method chosen by the user and runs the change handler.
    void changeMethod(AIMethod next);
    // Stores the new method, asking first where it would start sending text outside; a refusal
    // puts the previous method back (and runs the handler for that too).
    void methodChanged(AIMethod previous, AIMethod next);
    void showMethod();
    void setAdvancedShown(bool shown);
    void providerChosen(AIAPIProvider provider);

    // Redraws the local-model rows: whether Ollama is there, and each row's status control.
    void showLocalModels();
    void setDownloadProgress(double fraction);
    void showAppleStatus();
    void setStatusMessage(const QString &message);
    void setTesting(bool testing);
    void restyle();

    AppSettings &m_settings;

    AIMethod m_method;
    bool m_showAdvanced = false;
    bool m_isTesting = false;
    std::optional<QString> m_statusMessage;
    std::optional<LocalModelCatalogEntry> m_downloadingEntry;
    double m_downloadProgress = 0;

    SwitchToggle *m_refinementToggle = nullptr;
    SwitchToggle *m_appleToggle = nullptr;
    QLabel *m_appleStatusIcon = nullptr;
    QLabel *m_appleStatusText = nullptr;
    bool m_appleAvailable = false;
    QToolButton *m_advancedButton = nullptr;
    QWidget *m_advancedContent = nullptr;
    PopupPicker *m_methodPicker = nullptr;
    QHBoxLayout *m_methodRow = nullptr;
    HelpHint *m_methodHint = nullptr;
    QWidget *m_directAPISection = nullptr;
    QWidget *m_openRouterSection = nullptr;
    QWidget *m_ollamaSection = nullptr;
    QWidget *m_localModelSection = nullptr;
    QWidget *m_ollamaMissing = nullptr;
    QList<QLabel *> m_warningLabels;
    QList<QLabel *> m_activeLabels;
    PopupPicker *m_providerPicker = nullptr;
    QLineEdit *m_apiModelField = nullptr;
    QLineEdit *m_apiKeyField = nullptr;
    QLineEdit *m_openRouterModelField = nullptr;
    QLineEdit *m_openRouterKeyField = nullptr;
    QLineEdit *m_ollamaURLField = nullptr;
    QLineEdit *m_ollamaModelField = nullptr;
    QList<QPushButton *> m_testButtons;
    QList<QToolButton *> m_links;
    TokenLabel *m_statusLabel = nullptr;
};
