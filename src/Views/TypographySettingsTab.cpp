/*
 * Edits the stored typography, its preset and the custom template, keeping working copies next to
 * AppSettings. The constructor reads these copies, builds the blocks and ends in updateState(). An
 * edited row writes its style into m_typography, which is then stored whole; a new preset goes the
 * other way and pushes its styles into the rows. Template and output format leave the styles
 * alone: a change of either ends in updateState(), which decides what is visible and what is
 * dimmed.
 */
#include "TypographySettingsTab.h"

#include "ElidedLabel.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Platform/SystemFontInventory.h"
#include "TypographyRow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMimeDatabase>
#include <QVBoxLayout>

namespace {

// Drawn at 0.4 and unusable, or as usual.
void setDimmed(QWidget *widget, bool dimmed)
{
    widget->setEnabled(!dimmed);
    if (!dimmed) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(TypographySettingsTab::dimmedOpacity);
    // The widget owns its effect and deletes the one it had before, so dimming twice in a row
    // leaves a single effect.
    widget->setGraphicsEffect(effect);
}

QColor cautionOrange()
{
    return HV::isDarkAppearance() ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xC9, 0x6A, 0x00);
}

// Whatever is stored counts as Word unless it names one of the other two formats.
bool isWordOutput(const QString &raw)
{
    // A text that matches no format gives an empty optional, which differs from both formats, so
    // the result is true.
    const std::optional<OutputFormat> format = Enums::match<OutputFormat>(raw);
    return format != OutputFormat::rtf && format != OutputFormat::odt;
}

} // namespace

TypographySettingsTab::TypographySettingsTab(QWidget *parent)
    : SettingsForm(parent)
    , m_typography(AppSettings::shared().typography())
    , m_preset(AppSettings::shared().typographyPreset())
    , m_customTemplateURL(AppSettings::shared().customTemplateURL())
    , m_wordOutput(isWordOutput(AppSettings::shared().outputFormatRaw()))
{
    setObjectName(QStringLiteral("typographySettingsTab"));
    buildTemplateBlock();

    QVBoxLayout *divider = addSection();
    auto *line = new TokenPanel(HV::Token::linie, divider->parentWidget());
    line->setObjectName(QStringLiteral("typographyDivider"));
    line->setFixedHeight(1);
    divider->addWidget(line);

    buildPresetBlock();

    const LocalizationManager &localization = LocalizationManager::shared();
    // Pointers to members let one loop serve the six levels. Their order has to follow the levels:
    // level 1 takes index 0, which is h1.
    constexpr std::array headingMembers = {&TypographySettings::h1, &TypographySettings::h2, &TypographySettings::h3,
                                           &TypographySettings::h4, &TypographySettings::h5, &TypographySettings::h6};
    m_headingsBlock = buildStyleBlock(localization.t(L::section_headings), QStringLiteral("headingsBlock"), 6);
    for (int level = 1; level <= 6; ++level) {
        addRow(m_headingsBlock, headingLabel(level), headingMembers.at(level - 1),
               QStringLiteral("h%1TypographyRow").arg(level));
    }
    m_bodyBlock = buildStyleBlock(localization.t(L::section_body_text), QStringLiteral("bodyBlock"), 6);
    addRow(m_bodyBlock, localization.t(L::body_label), &TypographySettings::body,
           QStringLiteral("bodyTypographyRow"));
    addRow(m_bodyBlock, localization.t(L::small_text_label), &TypographySettings::small,
           QStringLiteral("smallTypographyRow"));

    // The change signal carries the new format before it is stored.
    connect(&AppSettings::shared(), &AppSettings::outputFormatRawChanged, this,
            &TypographySettingsTab::showOutputFormat);
    // Has to come after the build calls: it uses widgets of the template block and both style
    // blocks, which are null until then.
    updateState();
}

QString TypographySettingsTab::headingLabel(int level)
{
    const QString prefix = QStringLiteral("H%1").arg(level);
    const LocalizationManager &localization = LocalizationManager::shared();
    switch (level) {
    case 1:
        return prefix + u" \u2014 " + localization.t(L::heading_h1_suffix);
    case 2:
        return prefix + u" \u2014 " + localization.t(L::heading_h2_suffix);
    default:
        return prefix;
    }
}

void TypographySettingsTab::buildTemplateBlock()
{
    const LocalizationManager &localization = LocalizationManager::shared();
    auto *header = hintHeader(localization.t(L::section_custom_template), localization.t(L::template_info_message));
    header->setObjectName(QStringLiteral("templateHeader"));
    m_templateHeaderHint = header->hint();
    m_templateHeaderHint->setObjectName(QStringLiteral("templateHelpHint"));
    QVBoxLayout *block = addSection(header);

    // The button and the file row share this parent so that updateState() can dim them together.
    // They take turns: the button shows without a template, the file row with one.
    m_templateControls = new QWidget(block->parentWidget());
    m_templateControls->setObjectName(QStringLiteral("templateControlRow"));
    auto *controls = new QHBoxLayout(m_templateControls);
    controls->setContentsMargins(0, 0, 0, 0);
    m_chooseButton = new HVButton(localization.t(L::choose_template_button), false, m_templateControls);
    m_chooseButton->setObjectName(QStringLiteral("chooseTemplateButton"));
    connect(m_chooseButton, &QPushButton::clicked, this, &TypographySettingsTab::chooseTemplate);
    controls->addWidget(m_chooseButton);

    m_templateFile = new QWidget(m_templateControls);
    m_templateFile->setObjectName(QStringLiteral("templateFile"));
    auto *file = new QHBoxLayout(m_templateFile);
    file->setContentsMargins(0, 0, 0, 0);
    file->setSpacing(6);
    auto *icon = new TokenLabel(HV::glyph(HV::Symbol::documentText), HV::Token::tinte, m_templateFile);
    icon->setFont(HV::symbolFont(14));
    file->addWidget(icon);
    m_templateName = new ElidedLabel(m_templateFile);
    m_templateName->setObjectName(QStringLiteral("templateFileLabel"));
    HV::setTextColor(m_templateName, HV::tinte());
    file->addWidget(m_templateName);
    auto *remove = new HVButton(localization.t(L::remove_button), false, m_templateFile);
    remove->setObjectName(QStringLiteral("removeTemplateButton"));
    connect(remove, &QPushButton::clicked, this, &TypographySettingsTab::removeTemplate);
    file->addWidget(remove);
    controls->addWidget(m_templateFile);
    controls->addStretch();
    block->addWidget(m_templateControls);

    // Its parent is the block, not the control row, so it stays fully drawn while the controls are
    // dimmed.
    m_templateDisabledCaption = new QLabel(localization.t(L::template_disabled_message), block->parentWidget());
    m_templateDisabledCaption->setObjectName(QStringLiteral("templateDisabledLabel"));
    m_templateDisabledCaption->setFont(HV::manrope(11));
    m_templateDisabledCaption->setWordWrap(true);
    HV::setTextColor(m_templateDisabledCaption, cautionOrange());
    block->addWidget(m_templateDisabledCaption);
}

void TypographySettingsTab::buildPresetBlock()
{
    const LocalizationManager &localization = LocalizationManager::shared();
    auto *header = hintHeader(localization.t(L::section_preset), localization.t(L::preset_hint));
    header->setObjectName(QStringLiteral("presetHeader"));
    QVBoxLayout *block = addSection(header);
    block->parentWidget()->setObjectName(QStringLiteral("presetBlock"));
    m_presetPicker = new SegmentedPicker(enumOptions<TypographyPreset>(), localization.t(L::preset_label),
                                         block->parentWidget());
    m_presetPicker->setObjectName(QStringLiteral("presetPicker"));
    // Selected before the signal is connected, so showing the stored preset cannot count as a
    // choice.
    m_presetPicker->setSelectedRaw(Enums::rawValue(m_preset));
    connect(m_presetPicker, &SegmentedPicker::chosen, this,
            [this](const QString &raw) { choosePreset(Enums::fromRaw<TypographyPreset>(raw)); });
    block->addWidget(m_presetPicker);
}

QWidget *TypographySettingsTab::buildStyleBlock(const QString &title, const QString &name, int spacing)
{
    QVBoxLayout *block = addSection(sectionTitle(title));
    block->setSpacing(spacing);
    // The layout's parent is the widget of the section; updateState() dims the block through it.
    QWidget *widget = block->parentWidget();
    widget->setObjectName(name);
    return widget;
}

void TypographySettingsTab::addRow(QWidget *block, const QString &label, TextStyleSetting TypographySettings::*member,
                                   const QString &name)
{
    auto *row = new TypographyRow(label, m_typography.*member, SystemFontInventory::availableFamilies(), block);
    row->setObjectName(name);
    // The row has already refreshed itself when this runs, so only the working copy and the
    // settings are brought up to date.
    connect(row, &TypographyRow::styleChanged, this, [this, member](const TextStyleSetting &style) {
        m_typography.*member = style;
        AppSettings::shared().setTypography(m_typography);
    });
    block->layout()->addWidget(row);
    // The two lists run in parallel: row i edits member i, and choosePreset() relies on it. Index
    // 0 is h1, 5 is h6, 6 the body and 7 the small text.
    m_rows.append(row);
    m_rowMembers.append(member);
}

void TypographySettingsTab::choosePreset(TypographyPreset preset)
{
    // Picking the current preset again must not throw away edits made to its styles.
    if (preset == m_preset) {
        return;
    }
    // The preset replaces all eight styles, earlier edits of single levels included.
    m_preset = preset;
    AppSettings &settings = AppSettings::shared();
    settings.setTypographyPreset(preset);
    settings.setTypography(defaultSettings(preset));
    // Read back so that the working copy and the rows hold what the settings return, not merely
    // what was passed in.
    m_typography = settings.typography();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // setStyle() does not emit styleChanged, so refilling the eight rows does not store the
        // typography eight more times.
        m_rows.at(i)->setStyle(m_typography.*m_rowMembers.at(i));
    }
}

void TypographySettingsTab::chooseTemplate()
{
    if (m_templatePanel) {
        m_templatePanel->raise();
        return;
    }
    auto *panel = new QFileDialog(this);
    panel->setObjectName(QStringLiteral("templateOpenPanel"));
    panel->setWindowModality(Qt::WindowModal);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    // Only the two Word kinds when the system knows both; otherwise any file.
    const QMimeDatabase types;
    // Only the extension is looked at, so the names need not belong to real files. An unknown
    // extension gives the default type.
    const auto known = [&types](const QString &fileName) {
        return !types.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).isDefault();
    };
    const bool knowsBoth = known(QStringLiteral("template.dotx")) && known(QStringLiteral("document.docx"));
    if (knowsBoth) {
        panel->setNameFilter(QStringLiteral("*.dotx *.docx"));
    }
    panel->setWindowTitle(LocalizationManager::shared().t(L::error_template_dialog_message));
    m_templatePanel = panel;
    // Runs after cancelling as well as after accepting, so the pointer is cleared in both cases
    // and the next chooseTemplate() can open a new panel.
    connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        const QList<QUrl> chosen = panel->selectedUrls();
        m_templatePanel = nullptr;
        // Deleted later, because the panel is still inside its own signal here.
        panel->deleteLater();
        // Cancelling, or anything but one local file, leaves the template as it was.
        if (result == QDialog::Accepted && chosen.size() == 1 && chosen.first().isLocalFile()) {
            // The file is only named, neither opened nor copied.
            setTemplate(chosen.first());
        }
    });
    panel->open();
}

void TypographySettingsTab::removeTemplate()
{
    setTemplate(std::nullopt);
}

void TypographySettingsTab::setTemplate(std::optional<QUrl> url)
{
    m_customTemplateURL = std::move(url);
    // Choosing and removing both come through here, so the copy, the setting and the page change
    // together. No template is stored as an empty path.
    AppSettings::shared().setCustomTemplatePathRaw(m_customTemplateURL ? m_customTemplateURL->toLocalFile() : QString());
    updateState();
}

void TypographySettingsTab::showOutputFormat(const QString &raw)
{
    // The template itself is left alone, so one chosen earlier counts again once the output
    // returns to Word.
    m_wordOutput = isWordOutput(raw);
    updateState();
}

void TypographySettingsTab::updateState()
{
    // Works everything out from m_wordOutput and m_customTemplateURL alone, so it can be called
    // after a change to either, and repeatedly.
    m_templateHeaderHint->setVisible(m_wordOutput);
    m_chooseButton->setVisible(!m_customTemplateURL);
    m_templateFile->setVisible(m_customTemplateURL.has_value());
    if (m_customTemplateURL) {
        m_templateName->setFullText(QFileInfo(m_customTemplateURL->toLocalFile()).fileName());
    }
    setDimmed(m_templateControls, !m_wordOutput);
    m_templateDisabledCaption->setVisible(!m_wordOutput);
    // The template's own styles win over the rows, but only where a template is used at all.
    const bool templateWins = m_customTemplateURL.has_value() && m_wordOutput;
    // With a template, Word output dims the rows and odt output leaves them usable. Without one
    // they are usable for any format. Dimming changes no style, so the stored typography stays as
    // it was.
    setDimmed(m_headingsBlock, templateWins);
    setDimmed(m_bodyBlock, templateWins);
}
