#pragma once

#include "Models/TypographySettings.h"
#include "SettingsForm.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class ElidedLabel;
class HVButton;
class QFileDialog;
class TypographyRow;

// The lower half of the text category: an optional Word template, the typography preset and the
// family, size and weight of the six heading levels, the body text and the small text. Every
// change is stored at once; the working copy of the typography is stored whole after each edit.
//
// Templates only apply to Word output: otherwise the template controls are dimmed and a caption
// says why. A template set for Word output dims the style rows instead, because the template's
// own styles win.
class TypographySettingsTab final : public SettingsForm
{
    Q_OBJECT

public:
    explicit TypographySettingsTab(QWidget *parent = nullptr);

    TypographySettings typography() const { return m_typography; }
    TypographyPreset preset() const { return m_preset; }
    std::optional<QUrl> customTemplateURL() const { return m_customTemplateURL; }

    // Opens the panel for a .dotx or .docx file; choosing one sets and stores it. The panel is a
    // window-modal child of this tab that returns at once and reports when it is closed.
    void chooseTemplate();
    QFileDialog *templatePanel() const { return m_templatePanel; }
    void removeTemplate();

    // The six heading rows, then the body and small-text rows.
    const QList<TypographyRow *> &rows() const { return m_rows; }

    // The label of each heading level, 1 to 6: "H1 — " and "H2 — " are followed by their
    // descriptions in the interface language, the others stand alone.
    static QString headingLabel(int level);

    static constexpr double dimmedOpacity = 0.4;

private:
    void buildTemplateBlock();
    void buildPresetBlock();
    QWidget *buildStyleBlock(const QString &title, const QString &name, int spacing);
    void addRow(QWidget *block, const QString &label, TextStyleSetting TypographySettings::*member,
                const QString &name);
    void choosePreset(TypographyPreset preset);
    void setTemplate(std::optional<QUrl> url);
    void showOutputFormat(const QString &raw);
    void updateState();

    TypographySettings m_typography;
    TypographyPreset m_preset;
    std::optional<QUrl> m_customTemplateURL;
    bool m_wordOutput = true;

    QWidget *m_templateHeaderHint = nullptr;
    QWidget *m_templateControls = nullptr;
    HVButton *m_chooseButton = nullptr;
    QWidget *m_templateFile = nullptr;
    ElidedLabel *m_templateName = nullptr;
    QLabel *m_templateDisabledCaption = nullptr;
    QWidget *m_headingsBlock = nullptr;
    QWidget *m_bodyBlock = nullptr;
    SegmentedPicker *m_presetPicker = nullptr;
    QList<TypographyRow *> m_rows;
    QList<TextStyleSetting TypographySettings::*> m_rowMembers;
    QFileDialog *m_templatePanel = nullptr;
};
