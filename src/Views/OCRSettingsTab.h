#pragma once

#include "Models/OCRLanguage.h"
#include "SettingsForm.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class ActivityIndicator;
class HVButton;

// The upper half of the text category: the recognition engine, the shipped languages as
// switches and the downloadable ones as rows that are installed (a switch), downloading (a
// spinner) or available ("Load"). The selection, the download under way and its error belong to
// this view and start empty with every new tab; a transfer goes on after the tab is gone.
class OCRSettingsTab final : public SettingsForm
{
    Q_OBJECT

public:
    explicit OCRSettingsTab(QWidget *parent = nullptr);

    // The languages switched on: read from "ocrLanguages" each time the tab appears.
    const QSet<QString> &selectedLanguages() const { return m_selectedLanguages; }
    bool isLanguageSelected(const QString &code) const { return m_selectedLanguages.contains(code); }
    // Switches a language on or off and stores the whole selection, also when nothing changed.
    void setLanguageSelected(const QString &code, bool selected);

    // Fetches the language's file into the download folder; the row shows a spinner meanwhile.
    void download(const OCRLanguage &language);
    // The code of the download started last, until any download of this tab ends.
    std::optional<QString> downloadingCode() const { return m_downloadingCode; }
    std::optional<QString> downloadError() const { return m_downloadError; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct LanguageRow {
        QString code;
        SwitchToggle *toggle = nullptr;
        ActivityIndicator *spinner = nullptr; // downloadable rows only
        HVButton *load = nullptr;             // downloadable rows only
    };

    LanguageRow addBundledLanguage(const OCRLanguage &language, QWidget *parent);
    LanguageRow addDownloadableLanguage(const OCRLanguage &language, QWidget *parent);
    SwitchToggle *languageToggle(const OCRLanguage &language, const QString &text, QWidget *parent);
    void refresh();

    QSet<QString> m_selectedLanguages;
    std::optional<QString> m_downloadingCode;
    std::optional<QString> m_downloadError;
    QList<LanguageRow> m_rows;
    QLabel *m_errorLabel = nullptr;
};
