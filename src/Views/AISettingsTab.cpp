/*
 * Builds the page of AI settings and keeps it in step with the stored values. The constructor
 * makes the section of each method once; later changes only show or hide them, so typed text
 * survives a change of method. A choice of method goes through changeMethod() and methodChanged(),
 * which may ask for confirmation and take the choice back. Model names and the server address are
 * stored at each edit, while keys wait for saveAPIKey(). The connection test and the downloads are
 * coroutines, and each checks that the tab still exists before it touches a widget again.
 */
#include "AISettingsTab.h"

#include "Engine/AI/AIProviderFactory.h"
#include "Engine/AI/AppleOnDeviceProvider.h"
#include "Engine/AI/KeychainStore.h"
#include "Engine/AI/LocalModelManager.h"
#include "Engine/DesktopActions.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Models/TextUtils.h"
#include "SettingsForm.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString t(L key)
{
    return LocalizationManager::shared().t(key);
}

// A static inside a function is made at its first use, so no order of static initialisation
// matters. It starts empty and is shared by all tabs of the process; confirmExternal() reads it.
AISettingsTab::ExternalConfirmer &externalConfirmer()
{
    static AISettingsTab::ExternalConfirmer confirmer;
    return confirmer;
}

// While this holds no value, download() leaves the choice of the source to LocalModelManager.
std::optional<QUrl> &modelSourceOverride()
{
    static std::optional<QUrl> folder;
    return folder;
}

// The system's green and orange of the availability line, in the light and the dark look.
QColor statusGreen()
{
    return HV::isDarkAppearance() ? QColor(48, 209, 88) : QColor(52, 199, 89);
}

// Besides an unavailable on-device status, this colours the row that reports Ollama as missing.
QColor statusOrange()
{
    return HV::isDarkAppearance() ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

QFont captionFont()
{
    return HV::manrope(11);
}

QWidget *divider(QWidget *parent)
{
    auto *line = new TokenPanel(HV::Token::linie, parent);
    line->setFixedHeight(1);
    return line;
}

// Layouts otherwise take their margins from the style, which would add up in nested columns. A
// caller that wants margins sets them on the returned layout. The top alignment keeps the contents
// together when the widget is taller than they need.
QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

// A text field under its title. Its whole text is stored on every change, untrimmed, also when
// empty; `store` receives it.
QLineEdit *titledField(const QString &title, const QString &objectName, const QString &text,
                       std::function<void(const QString &)> store, QVBoxLayout *layout, QWidget *parent)
{
    auto *label = new TokenLabel(title, HV::Token::tinte, parent);
    label->setWordWrap(true);
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(objectName);
    field->setAccessibleName(title);
    label->setBuddy(field);
    // The field already has its text when the signal is connected, so building the page stores
    // nothing. Without a `store`, as keyField() calls it, edits stay in the field.
    if (store) {
        QObject::connect(field, &QLineEdit::textChanged, parent, std::move(store));
    }
    layout->addWidget(label);
    layout->addWidget(field);
    return field;
}

// A field that hides what is typed and keeps it out of input methods and the clipboard.
QLineEdit *keyField(const QString &title, const QString &objectName, QVBoxLayout *layout, QWidget *parent)
{
    // The field starts empty even when a key is stored, and with no store callback the typed key
    // waits for saveAPIKey().
    QLineEdit *field = titledField(title, objectName, QString(), nullptr, layout, parent);
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    return field;
}

// A caption-sized link: its text and a rightwards arrow.
QToolButton *linkButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text + u" \u2192"_s);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(captionFont());
    return button;
}

QList<PickerOption> methodOptions()
{
    return enumOptions<AIMethod>([](AIMethod method) { return t(labelKey(method)); });
}

QList<PickerOption> providerOptions()
{
    return enumOptions<AIAPIProvider>([](AIAPIProvider provider) { return t(labelKey(provider)); });
}

} // namespace

// m_method is read through m_settings, so m_settings must stay declared before it in the class.
// The builders run first and the state is applied last, because showMethod() and restyle() reach
// into widgets and lists that the builders fill.
AISettingsTab::AISettingsTab(QWidget *parent)
    : QWidget(parent)
    , m_settings(AppSettings::shared())
    , m_method(m_settings.aiMethod())
{
    setObjectName(u"aiSettingsTab"_s);
    // Maximum lets the tab shrink but not grow above its size hint, so spare height in the window
    // does not stretch the sections.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    QVBoxLayout *layout = column(this, SettingsForm::sectionSpacing);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(buildIntroSection());
    layout->addWidget(divider(this));
    layout->addWidget(buildAppleSection());
    layout->addWidget(divider(this));

    m_advancedButton = new QToolButton(this);
    m_advancedButton->setObjectName(u"aiAdvancedDisclosureButton"_s);
    m_advancedButton->setText(t(L::ai_advanced_section));
    // Not checkable: a checked tool button would draw as pressed while the group is open.
    m_advancedButton->setAutoRaise(true);
    m_advancedButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_advancedButton->setCursor(Qt::PointingHandCursor);
    m_advancedButton->setFont(HV::manrope(13, QFont::DemiBold));
    layout->addWidget(m_advancedButton);

    m_advancedContent = new QWidget(this);
    m_advancedContent->setObjectName(u"aiAdvancedContent"_s);
    QVBoxLayout *advanced = column(m_advancedContent, 14);
    advanced->setContentsMargins(0, 8, 0, 0);
    advanced->addWidget(buildMethodSection());
    layout->addWidget(m_advancedContent);

    connect(m_advancedButton, &QToolButton::clicked, this, [this] { setAdvancedShown(!m_showAdvanced); });
    // Open for every stored method but the on-device one; afterwards it follows only the clicks.
    setAdvancedShown(m_method != AIMethod::appleOnDevice);

    // Called directly, since changeMethod() would return at once for the method m_method already
    // holds. So a stored external method opens without a question.
    showMethod();
    showAppleStatus();
    restyle();
}

AISettingsTab::~AISettingsTab() = default;

QWidget *AISettingsTab::buildIntroSection()
{
    auto *section = new QWidget(this);
    section->setObjectName(u"aiIntroSection"_s);
    QVBoxLayout *layout = column(section, 8);

    auto *note = new TokenLabel(t(L::ai_speed_privacy_note), HV::Token::grau, section);
    note->setObjectName(u"aiSpeedPrivacyNoteLabel"_s);
    note->setFont(HV::manrope(12));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    auto *title = new TokenLabel(t(L::section_ai_enhancement), HV::Token::tinte, section);
    title->setObjectName(u"aiEnhancementTitleLabel"_s);
    title->setFont(HV::manrope(13, QFont::Bold));
    heading->addWidget(title);
    auto *hint = new HelpHint(t(L::ai_description), section);
    hint->setObjectName(u"aiDescriptionHint"_s);
    heading->addWidget(hint);
    heading->addStretch();
    layout->addLayout(heading);

    m_refinementToggle = new SwitchToggle(t(L::toggle_ai_refinement), section);
    m_refinementToggle->setObjectName(u"aiRefinementToggle"_s);
    m_refinementToggle->setChecked(m_settings.aiRefinementEnabled());
    // Connected only after the stored flag is shown; the other way round, opening the page with
    // refinement on could bring up the confirmation.
    connect(m_refinementToggle, &QAbstractButton::toggled, this, &AISettingsTab::refinementToggled);
    // The switch shows the stored flag, whoever writes it.
    connect(&m_settings, &AppSettings::aiRefinementEnabledChanged, this, [this](bool enabled) {
        // When the flag is written from elsewhere, an unblocked setChecked() would emit toggled
        // and run refinementToggled(), which could ask for confirmation and write the flag again.
        const QSignalBlocker blocker(m_refinementToggle);
        m_refinementToggle->setChecked(enabled);
    });
    layout->addWidget(m_refinementToggle);
    return section;
}

QWidget *AISettingsTab::buildAppleSection()
{
    auto *section = new QWidget(this);
    section->setObjectName(u"aiAppleSection"_s);
    QVBoxLayout *layout = column(section, 8);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    // This switch and the method picker are two views of m_method, and showMethod() sets both.
    // There is no state without a method, so switching off selects directAPI, even if another
    // method was chosen before the on-device one.
    m_appleToggle = new SwitchToggle(t(labelKey(AIMethod::appleOnDevice)), section);
    m_appleToggle->setObjectName(u"appleOnDeviceToggle"_s);
    // Always enabled, whatever the availability: the line below tells the user.
    connect(m_appleToggle, &QAbstractButton::toggled, this,
            [this](bool on) { changeMethod(on ? AIMethod::appleOnDevice : AIMethod::directAPI); });
    row->addWidget(m_appleToggle, 1);
    auto *hint = new HelpHint(explanation(AIMethod::appleOnDevice), section);
    hint->setObjectName(u"appleOnDeviceHint"_s);
    row->addWidget(hint);
    layout->addLayout(row);

    auto *status = new QHBoxLayout;
    status->setSpacing(4);
    // Icon and text stay empty here; showAppleStatus() fills them and restyle() gives them their
    // colour.
    m_appleStatusIcon = new QLabel(section);
    m_appleStatusIcon->setObjectName(u"appleStatusIconLabel"_s);
    m_appleStatusIcon->setFont(HV::symbolFont(13));
    status->addWidget(m_appleStatusIcon, 0, Qt::AlignTop);
    m_appleStatusText = new QLabel(section);
    m_appleStatusText->setObjectName(u"appleStatusLabel"_s);
    m_appleStatusText->setFont(captionFont());
    m_appleStatusText->setWordWrap(true);
    status->addWidget(m_appleStatusText, 1);
    layout->addLayout(status);
    return section;
}

QWidget *AISettingsTab::buildMethodSection()
{
    auto *section = new QWidget(this);
    section->setObjectName(u"aiMethodSection"_s);
    QVBoxLayout *layout = column(section, 8);

    // Kept as a member because showMethod() later puts the hint of the current method into this
    // row.
    m_methodRow = new QHBoxLayout;
    m_methodRow->setSpacing(6);
    auto *title = new TokenLabel(t(L::method_label), HV::Token::tinte, section);
    m_methodRow->addWidget(title);
    m_methodPicker = new PopupPicker(methodOptions(), t(L::method_label), section);
    m_methodPicker->setObjectName(u"aiMethodPicker"_s);
    connect(m_methodPicker, &PopupPicker::chosen, this,
            [this](const QString &raw) { changeMethod(Enums::fromRaw<AIMethod>(raw)); });
    m_methodRow->addWidget(m_methodPicker);
    m_methodRow->addStretch();
    layout->addLayout(m_methodRow);

    auto *methodBody = new QWidget(section);
    methodBody->setObjectName(u"aiMethodBody"_s);
    QVBoxLayout *body = column(methodBody, 8);
    body->setContentsMargins(0, 4, 0, 0);
    m_directAPISection = buildDirectAPISection();
    m_openRouterSection = buildOpenRouterSection();
    m_ollamaSection = buildOllamaSection();
    m_localModelSection = buildLocalModelSection();
    for (QWidget *methodSection : {m_localModelSection, m_directAPISection, m_openRouterSection, m_ollamaSection}) {
        // The builders parent their section to the tab, and here it moves into the body. The order
        // of the list is the order on the page, though showMethod() leaves at most one of the four
        // visible.
        methodSection->setParent(methodBody);
        body->addWidget(methodSection);
    }
    layout->addWidget(methodBody);

    // Saving a key, testing and downloading all report on this one line. It takes no space until
    // setStatusMessage() shows it for the first time.
    m_statusLabel = SettingsForm::caption(QString(), section);
    m_statusLabel->setObjectName(u"aiStatusLabel"_s);
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusLabel->hide();
    layout->addWidget(m_statusLabel);
    return section;
}

QWidget *AISettingsTab::buildDirectAPISection()
{
    auto *section = new QWidget(this);
    section->setObjectName(u"directAPISection"_s);
    QVBoxLayout *layout = column(section, 8);

    auto *pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(6);
    pickerRow->addWidget(new TokenLabel(t(L::ai_provider_label), HV::Token::tinte, section));
    m_providerPicker = new PopupPicker(providerOptions(), t(L::ai_provider_label), section);
    m_providerPicker->setObjectName(u"aiProviderPicker"_s);
    m_providerPicker->setSelectedRaw(Enums::rawValue(m_settings.aiAPIProvider()));
    connect(m_providerPicker, &PopupPicker::chosen, this,
            [this](const QString &raw) { providerChosen(Enums::fromRaw<AIAPIProvider>(raw)); });
    pickerRow->addWidget(m_providerPicker);
    pickerRow->addStretch();
    layout->addLayout(pickerRow);

    m_apiModelField = titledField(t(L::api_model_label), u"apiModelField"_s, m_settings.aiAPIModel(),
                                  [this](const QString &text) { m_settings.setAiAPIModel(text); }, layout, section);
    m_apiKeyField = keyField(t(L::api_key_label), u"apiKeyField"_s, layout, section);

    auto *link = linkButton(t(L::manage_account_link), u"manageAccountLink"_s, section);
    // The provider is read from the picker at the click, so the link follows the current choice
    // and not the one at the time of building.
    connect(link, &QToolButton::clicked, this,
            [this] { DesktopActions::open(keyManagementURL(Enums::fromRaw<AIAPIProvider>(m_providerPicker->selectedRaw()))); });
    layout->addLayout(keyButtonRow(u"directAPI"_s, link, section));
    return section;
}

QWidget *AISettingsTab::buildOpenRouterSection()
{
    auto *section = new QWidget(this);
    section->setObjectName(u"openRouterSection"_s);
    QVBoxLayout *layout = column(section, 8);

    m_openRouterModelField =
        titledField(t(L::openrouter_model_hint), u"openRouterModelField"_s, m_settings.aiOpenRouterModel(),
                    [this](const QString &text) { m_settings.setAiOpenRouterModel(text); }, layout, section);
    // This key has a slot of its own, apart from the slots of the direct providers; saveAPIKey()
    // picks it while openRouter is the method.
    m_openRouterKeyField = keyField(t(L::openrouter_key_label), u"openRouterKeyField"_s, layout, section);

    auto *link = linkButton(t(L::openrouter_link), u"openRouterLink"_s, section);
    connect(link, &QToolButton::clicked, this, [] { DesktopActions::open(openRouterHomeURL()); });
    layout->addLayout(keyButtonRow(u"openRouter"_s, link, section));
    return section;
}

QWidget *AISettingsTab::buildOllamaSection()
{
    auto *section = new QWidget(this);
    section->setObjectName(u"ollamaSection"_s);
    QVBoxLayout *layout = column(section, 8);

    m_ollamaURLField =
        titledField(t(L::ollama_url_hint), u"ollamaURLField"_s, m_settings.aiOllamaBaseURL(),
                    [this](const QString &text) { m_settings.setAiOllamaBaseURL(text); }, layout, section);
    m_ollamaModelField =
        titledField(t(L::ollama_model_hint), u"ollamaModelField"_s, m_settings.aiOllamaModel(),
                    [this](const QString &text) { m_settings.setAiOllamaModel(text); }, layout, section);
    // The server is addressed without a key: no key field, no save button, no link.
    layout->addWidget(testButton(u"ollamaTestButton"_s, section), 0, Qt::AlignLeft);
    return section;
}

QWidget *AISettingsTab::buildLocalModelSection()
{
    auto *section = new QWidget(this);
    section->setObjectName(u"localModelSection"_s);
    QVBoxLayout *layout = column(section, 8);

    // Whether this row appears is decided at each refresh in showLocalModels(), so installing
    // Ollama while the application runs is noticed.
    m_ollamaMissing = new QWidget(section);
    m_ollamaMissing->setObjectName(u"ollamaNotFoundRow"_s);
    auto *missing = new QHBoxLayout(m_ollamaMissing);
    missing->setContentsMargins(0, 0, 0, 0);
    missing->setSpacing(4);
    auto *icon = new QLabel(HV::glyph(HV::Symbol::warning), m_ollamaMissing);
    icon->setFont(HV::symbolFont(13));
    missing->addWidget(icon, 0, Qt::AlignTop);
    auto *text = new QLabel(t(L::ollama_not_found_label), m_ollamaMissing);
    text->setObjectName(u"ollamaNotFoundLabel"_s);
    text->setFont(captionFont());
    text->setWordWrap(true);
    missing->addWidget(text, 1);
    // restyle() colours the labels in this list; one left out would keep its default colour.
    m_warningLabels << icon << text;
    layout->addWidget(m_ollamaMissing);

    // The rows are built once from the catalogue. showLocalModels() walks the same catalogue and
    // expects to find a row for each entry.
    for (const LocalModelCatalogEntry &entry : LocalModelCatalog::entries()) {
        layout->addWidget(buildLocalModelRow(entry, section));
    }
    return section;
}

QWidget *AISettingsTab::buildLocalModelRow(const LocalModelCatalogEntry &entry, QWidget *parent)
{
    auto *row = new QWidget(parent);
    // showLocalModels() finds the row by this name among the direct children of the section and
    // uses the result without a null check. The ids must therefore differ from each other, and the
    // row must not be wrapped in another widget.
    row->setObjectName(entry.id());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(new TokenLabel(entry.displayName, HV::Token::tinte, row));
    // One decimal: 4.68 reads 4.7. QString::number() writes a point as the separator in every
    // locale.
    const QString size = Text::format(t(L::approx_size_label), {QString::number(entry.approxSizeGB, 'f', 1)});
    auto *sizeLabel = SettingsForm::caption(size, row);
    sizeLabel->setObjectName(u"modelSizeLabel"_s);
    names->addWidget(sizeLabel);
    layout->addLayout(names);
    layout->addStretch();

    // Every status control is made once; showLocalModels() shows the one that applies.
    auto *active = new QLabel(HV::glyph(HV::Symbol::success), row);
    // The names of the status controls repeat in each row, so a search for them has to start at
    // the row and not at the section.
    active->setObjectName(u"modelActiveIcon"_s);
    active->setFont(HV::symbolFont(13));
    auto *activeText = new QLabel(t(L::model_active_label), row);
    activeText->setObjectName(u"modelActiveLabel"_s);
    m_activeLabels << active << activeText;
    layout->addWidget(active);
    layout->addWidget(activeText);

    auto *use = new HVButton(t(L::model_use_button), false, row);
    use->setObjectName(u"modelUseButton"_s);
    // The file name is copied into the handler, as the reference `entry` need not be valid when
    // the click comes.
    connect(use, &QPushButton::clicked, this, [this, fileName = entry.fileName] {
        // Only makes it the active model; nothing is downloaded or registered.
        m_settings.setAiLocalModelFile(fileName);
        showLocalModels();
    });
    layout->addWidget(use);

    auto *progress = new QProgressBar(row);
    progress->setObjectName(u"modelDownloadProgress"_s);
    // The bar counts in whole thousandths, so a fraction of 0.375 is shown as 375. The factor in
    // showLocalModels() must match this range.
    progress->setRange(0, 1000);
    progress->setTextVisible(false);
    progress->setFixedWidth(100);
    layout->addWidget(progress);

    auto *download = new HVButton(t(L::model_download_button), false, row);
    download->setObjectName(u"modelDownloadButton"_s);
    // The local variable `download` hides the method of that name, hence the explicit `this->`.
    // The returned task is dropped; the coroutine reports through the status line and
    // downloadFinished().
    connect(download, &QPushButton::clicked, this, [this, entry] { this->download(entry); });
    layout->addWidget(download);
    return row;
}

// The prefix forms the object names: "openRouter" gives openRouterSaveKeyButton and
// openRouterTestButton. Both rows connect to the same saveAPIKey(), which tells from m_method
// which field to read.
QHBoxLayout *AISettingsTab::keyButtonRow(const QString &namePrefix, QToolButton *link, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    auto *save = new HVButton(t(L::save_key_button), false, parent);
    save->setObjectName(namePrefix + u"SaveKeyButton"_s);
    connect(save, &QPushButton::clicked, this, &AISettingsTab::saveAPIKey);
    row->addWidget(save);
    row->addWidget(testButton(namePrefix + u"TestButton"_s, parent));
    row->addWidget(link);
    // Only links in this list get their colour from restyle().
    m_links.append(link);
    row->addStretch();
    return row;
}

QPushButton *AISettingsTab::testButton(const QString &objectName, QWidget *parent)
{
    auto *button = new HVButton(t(L::test_button), false, parent);
    button->setObjectName(objectName);
    button->setEnabled(!m_isTesting);
    connect(button, &QPushButton::clicked, this, [this] { testConnection(); });
    // setTesting() reaches the buttons through this list; a button missing from it would stay
    // clickable while a test runs.
    m_testButtons.append(button);
    return button;
}

// --- Method choice ---

void AISettingsTab::refinementToggled(bool on)
{
    // Only switching on with an external method asks; switching off goes straight to the settings.
    // The switch has already flipped when this slot runs, so a refusal has to turn it back.
    if (on && isExternal(m_method) && !confirmExternal()) {
        // Refused: nothing is stored and the switch stays off.
        const QSignalBlocker blocker(m_refinementToggle);
        // Without the blocker this would enter the slot again with false and write the setting
        // after all.
        m_refinementToggle->setChecked(false);
        return;
    }
    m_settings.setAiRefinementEnabled(on);
}

// Both the on-device switch and the picker end here. The page shows the new method before
// methodChanged() may ask, so the question appears over the new choice, and a refusal has to
// restore m_method and the widgets.
void AISettingsTab::changeMethod(AIMethod next)
{
    const AIMethod previous = m_method;
    if (next == previous) {
        return;
    }
    m_method = next;
    showMethod();
    methodChanged(previous, next);
}

// Asks only when the choice goes from a method that is not external to one that is, with
// refinement on. From one external method to another there is no question. With refinement off
// there is none either, because refinementToggled() asks when it is switched on later.
void AISettingsTab::methodChanged(AIMethod previous, AIMethod next)
{
    if (isExternal(next) && !isExternal(previous) && m_settings.aiRefinementEnabled() && !confirmExternal()) {
        // Refused: the previous method comes back. Storing it again leaves the stored value as it
        // was, since the shown and the stored method agree after every handled change.
        m_method = previous;
        showMethod();
        // The second call has the methods swapped, and its target is known not to be external. Its
        // condition therefore fails at the first term, so it neither asks nor recurses again and
        // goes on to store the method.
        methodChanged(next, previous);
        return;
    }
    m_settings.setAiMethod(next);
}

// Brings every widget that depends on the method in line with m_method. It stores nothing and asks
// nothing, so it can be called again at any time once the sections exist.
void AISettingsTab::showMethod()
{
    {
        // Unblocked, the switch would make a choice of its own. If the picker goes from
        // appleOnDevice to openRouter, switching off here would emit toggled(false), and
        // changeMethod() would replace openRouter with directAPI.
        const QSignalBlocker blocker(m_appleToggle);
        m_appleToggle->setChecked(m_method == AIMethod::appleOnDevice);
    }
    m_methodPicker->setSelectedRaw(Enums::rawValue(m_method));

    // The explanation follows the method; the on-device one has its own beside its switch.
    delete m_methodHint;
    // The on-device method creates no new hint, so a pointer left as it was would be deleted a
    // second time at the next change.
    m_methodHint = nullptr;
    if (m_method != AIMethod::appleOnDevice) {
        m_methodHint = new HelpHint(explanation(m_method), m_methodPicker->parentWidget());
        m_methodHint->setObjectName(u"aiMethodHint"_s);
        // The title is at index 0 and the picker at 1, so the hint goes in at 2, ahead of the
        // stretch that fills the rest of the row.
        m_methodRow->insertWidget(m_methodRow->indexOf(m_methodPicker) + 1, m_methodHint);
    }

    // With the on-device method all four conditions are false and the body shows no section.
    m_directAPISection->setVisible(m_method == AIMethod::directAPI);
    m_openRouterSection->setVisible(m_method == AIMethod::openRouter);
    m_ollamaSection->setVisible(m_method == AIMethod::ollamaOpenWebUI);
    m_localModelSection->setVisible(m_method == AIMethod::localHuggingFace);
    // Needed because the rows are not refreshed while another method is selected, and may be out
    // of date when the local section appears.
    showLocalModels();
}

void AISettingsTab::setAdvancedShown(bool shown)
{
    // The button is not checkable, so this flag alone holds the open state; the click handler
    // inverts it.
    m_showAdvanced = shown;
    m_advancedButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_advancedContent->setVisible(shown);
}

void AISettingsTab::providerChosen(AIAPIProvider provider)
{
    // The provider is stored first, so that the model read back below is the one that goes with
    // it.
    m_settings.setAiAPIProvider(provider);
    // The field stores this change like any other, so it always shows the model the provider
    // will be asked for (see AppSettings::aiAPIModel for the shared key).
    m_apiModelField->setText(m_settings.aiAPIModel());
    // saveAPIKey() takes the slot from the picker, so a key typed for the former provider would
    // otherwise be saved under the new one.
    m_apiKeyField->clear();
}

bool AISettingsTab::confirmExternal()
{
    // An empty std::function tests false, which leads on to the message box. A confirmer that is
    // set gives the answer alone, and no dialog opens.
    if (const ExternalConfirmer &confirmer = externalConfirmer()) {
        return confirmer();
    }
    std::unique_ptr<QMessageBox> warning(makeExternalWarning(QApplication::activeWindow()));
    warning->exec();
    const QAbstractButton *clicked = warning->clickedButton();
    // Anything but the accepting button counts as a refusal, also when no button was clicked and
    // the pointer is null. The name must match the one given in makeExternalWarning().
    return clicked && clicked->objectName() == u"aiExternalWarningOkButton"_s;
}

// Creates the box without showing it. With a null parent the caller alone owns it;
// confirmExternal() holds it in a unique_ptr in either case.
QMessageBox *AISettingsTab::makeExternalWarning(QWidget *parent)
{
    auto *warning = new QMessageBox(parent);
    warning->setObjectName(u"aiExternalWarning"_s);
    warning->setIcon(QMessageBox::Warning);
    warning->setWindowTitle(t(L::ai_external_warning_title));
    warning->setText(t(L::ai_external_warning_title));
    warning->setInformativeText(t(L::ai_external_warning_message));
    QPushButton *accept = warning->addButton(t(L::ai_external_warning_ok), QMessageBox::AcceptRole);
    accept->setObjectName(u"aiExternalWarningOkButton"_s);
    QPushButton *cancel = warning->addButton(t(L::ai_external_warning_cancel), QMessageBox::RejectRole);
    cancel->setObjectName(u"aiExternalWarningCancelButton"_s);
    // Return accepts, while Escape and closing the window count as the cancel button.
    warning->setDefaultButton(accept);
    warning->setEscapeButton(cancel);
    return warning;
}

void AISettingsTab::setExternalConfirmer(ExternalConfirmer confirmer)
{
    // Replaces the confirmer for every tab; an empty function brings the dialog back.
    externalConfirmer() = std::move(confirmer);
}

// --- Links ---

QUrl AISettingsTab::keyManagementURL(AIAPIProvider provider)
{
    // Without a default label the compiler can warn when a provider is added but has no link here.
    // A value outside the enumeration falls through to the empty URL below.
    switch (provider) {
    case AIAPIProvider::anthropic:
        return QUrl(u"https://console.anthropic.com/settings/keys"_s);
    case AIAPIProvider::openAI:
        return QUrl(u"https://platform.openai.com/api-keys"_s);
    case AIAPIProvider::grok:
        return QUrl(u"https://console.x.ai/"_s);
    case AIAPIProvider::gemini:
        return QUrl(u"https://aistudio.google.com/app/apikey"_s);
    }
    return {};
}

QUrl AISettingsTab::openRouterHomeURL()
{
    return QUrl(u"https://openrouter.ai/"_s);
}

// --- Keys and the connection test ---

void AISettingsTab::saveAPIKey()
{
    QLineEdit *field = nullptr;
    // The variable needs a value from the start; the openRouter case keeps this one and directAPI
    // replaces it.
    APIKeySlot slot = APIKeySlot::openRouter();
    QString saved;
    switch (m_method) {
    case AIMethod::openRouter:
        field = m_openRouterKeyField;
        saved = t(L::openrouter_key_saved);
        break;
    case AIMethod::directAPI: {
        // The picker decides the slot, and the same provider is named in the success message.
        const AIAPIProvider provider = Enums::fromRaw<AIAPIProvider>(m_providerPicker->selectedRaw());
        field = m_apiKeyField;
        slot = APIKeySlot::directAPI(provider);
        saved = Text::format(t(L::api_key_saved), {t(labelKey(provider))});
        break;
    }
    // The on-device, Ollama and local methods have no key field, so there is nothing to save.
    default:
        return;
    }
    try {
        // Exactly as typed; an empty field removes the stored key and reports the same success.
        KeychainStore::saveAPIKey(field->text(), slot);
    } catch (const PagoraError &error) {
        // Returning here skips the clear() below, so the typed key stays in the field and can be
        // saved again without retyping.
        setStatusMessage(Text::format(t(L::save_failed), {error.localizedDescription()}));
        return;
    }
    field->clear();
    setStatusMessage(saved);
}

// Both prompts go to the provider exactly as written here and are not looked up through t(), so
// the interface language does not change them.
QString AISettingsTab::testSystemPrompt()
{
    return u"Antworte nur mit dem einen Wort: OK"_s;
}

QString AISettingsTab::testUserPrompt()
{
    return u"Bist du erreichbar?"_s;
}

QCoro::Task<> AISettingsTab::testConnection()
{
    // Turns null when the tab is destroyed, which can happen during the wait below. Between the
    // co_await and the check of this pointer, only locals may be used.
    const QPointer<AISettingsTab> self(this);
    // Disables the test buttons before the first wait, so a second click cannot start another test
    // beside this one.
    setTesting(true);
    setStatusMessage(t(L::testing_message));
    QString result;
    try {
        // Built from what is stored, so a typed but unsaved key is not used.
        const std::unique_ptr<AIProvider> provider = AIProviderFactory::makeProvider(m_settings);
        // The provider belongs to the coroutine's frame and so lives through the wait, even if the
        // tab does not. The reply is not compared with the requested word: any answer that arrives
        // counts as success, and its beginning is shown to the user.
        const QString answer = co_await provider->complete(testSystemPrompt(), testUserPrompt());
        result = Text::format(t(L::test_success), {Text::leadingCharacters(answer, 80)});
    } catch (const PagoraError &error) {
        result = Text::format(t(L::test_failed), {error.localizedDescription()});
    } catch (const std::exception &error) {
        result = Text::format(t(L::test_failed), {QString::fromLocal8Bit(error.what())});
    }
    // A test still running when the tab goes away ends without a visible result.
    if (!self) {
        co_return;
    }
    setStatusMessage(result);
    // The buttons are enabled before the signal goes out, so a receiver of testFinished() finds
    // the tab ready for the next test.
    setTesting(false);
    Q_EMIT testFinished();
}

void AISettingsTab::setTesting(bool testing)
{
    m_isTesting = testing;
    // One flag for all three buttons, also after switching to another method.
    for (QPushButton *button : std::as_const(m_testButtons)) {
        button->setEnabled(!testing);
    }
}

// --- Local models ---

void AISettingsTab::overrideModelSource(std::optional<QUrl> folder)
{
    // Applies to downloads of every tab that start from now on; std::nullopt returns to the
    // manager's own source.
    modelSourceOverride() = std::move(folder);
}

// Works out each row afresh from the stored active file, the models folder and m_downloadingEntry.
// No row keeps a state of its own, so a call after any change of these is enough.
void AISettingsTab::showLocalModels()
{
    // Reading the models folder creates it, so only the local method looks.
    if (m_method != AIMethod::localHuggingFace) {
        return;
    }
    m_ollamaMissing->setVisible(!LocalModelManager::isOllamaInstalled());
    const QString activeFile = m_settings.aiLocalModelFile();
    const QDir models(LocalModelManager::modelsDirectory());
    for (const LocalModelCatalogEntry &entry : LocalModelCatalog::entries()) {
        auto *row = m_localModelSection->findChild<QWidget *>(entry.id(), Qt::FindDirectChildrenOnly);
        // The first that applies: active, present, downloading, else downloadable. None is ever
        // disabled, also while another model downloads.
        const bool active = activeFile == entry.fileName;
        // The active model is recognised by its stored name alone; the folder is consulted only
        // for the others.
        const bool present = !active && QFileInfo(models.filePath(entry.fileName)).isFile();
        // An empty optional equals no entry, so without a download this is false for all rows.
        const bool downloading = !active && !present && m_downloadingEntry == entry;
        row->findChild<QWidget *>(u"modelActiveIcon"_s)->setVisible(active);
        row->findChild<QWidget *>(u"modelActiveLabel"_s)->setVisible(active);
        row->findChild<QWidget *>(u"modelUseButton"_s)->setVisible(present);
        auto *progress = row->findChild<QProgressBar *>(u"modelDownloadProgress"_s);
        progress->setVisible(downloading);
        // The cast drops the remainder: 0.4567 becomes 456. Each row gets the value, but only the
        // bar of a downloading row is visible.
        progress->setValue(static_cast<int>(m_downloadProgress * 1000));
        row->findChild<QWidget *>(u"modelDownloadButton"_s)->setVisible(!active && !present && !downloading);
    }
}

void AISettingsTab::setDownloadProgress(double fraction)
{
    m_downloadProgress = fraction;
    // The full refresh also looks at the folder again, so a row can change its controls between
    // two reports.
    showLocalModels();
}

// The entry is taken by value because the coroutine needs it after the wait. The click handler
// owns the caller's copy, and that goes away with the tab.
QCoro::Task<> AISettingsTab::download(LocalModelCatalogEntry entry)
{
    const QPointer<AISettingsTab> self(this);
    // A reference held in the frame, because reaching the settings through m_settings after the
    // wait would read from a tab that may be gone.
    AppSettings &settings = m_settings;
    m_downloadingEntry = entry;
    m_downloadProgress = 0;
    showLocalModels();

    // Each report is handed to the main thread on its own; once the tab has gone it is dropped.
    // The manager reports from the main thread, so the guard is only ever read there.
    auto progress = [self](double fraction) {
        // The application object is the context, since the tab may no longer exist. The pointer is
        // tested inside the queued call, at the moment it is delivered, and not when the report is
        // made.
        QMetaObject::invokeMethod(
            qApp, [self, fraction] {
                if (self) {
                    self->setDownloadProgress(fraction);
                }
            },
            Qt::QueuedConnection);
    };
    QString result;
    try {
        if (const std::optional<QUrl> &folder = modelSourceOverride()) {
            QUrl source = *folder;
            // The override names a folder, so the file name is added to its path: "/tmp/models"
            // and "a.gguf" give "/tmp/models/a.gguf".
            source.setPath(source.path() + u"/"_s + entry.fileName);
            co_await LocalModelManager::downloadAndRegister(entry, source, progress);
        } else {
            co_await LocalModelManager::downloadAndRegister(entry, progress);
        }
        // The downloaded model becomes the active one, also when the tab has gone meanwhile.
        settings.setAiLocalModelFile(entry.fileName);
        result = Text::format(t(L::model_downloaded), {entry.displayName});
    } catch (const PagoraError &error) {
        result = Text::format(t(L::download_failed), {error.localizedDescription()});
    } catch (const std::exception &error) {
        result = Text::format(t(L::download_failed), {QString::fromLocal8Bit(error.what())});
    }
    // Storing the active model above works without the tab; everything from here on uses its
    // members.
    if (!self) {
        co_return;
    }
    // The first download to end clears it, whichever started last; the progress keeps its value.
    m_downloadingEntry.reset();
    setStatusMessage(result);
    // Runs after the entry has been cleared and the setting written. After a success the row
    // therefore shows as active, and after a failure it is no longer drawn as downloading.
    showLocalModels();
    Q_EMIT downloadFinished();
}

// --- Status ---

void AISettingsTab::setStatusMessage(const QString &message)
{
    m_statusMessage = message;
    m_statusLabel->setText(message);
    m_statusLabel->show();
}

void AISettingsTab::showAppleStatus()
{
    const AppleOnDeviceStatus status = AppleOnDevice::currentStatus();
    // Remembered so that restyle() can choose the colour on a palette change without querying the
    // status again.
    m_appleAvailable = status == AppleOnDeviceStatus::available;
    m_appleStatusIcon->setText(HV::glyph(m_appleAvailable ? HV::Symbol::success : HV::Symbol::warning));
    m_appleStatusText->setText(AppleOnDevice::text(status));
    // The colour depends on the flag just set, so the labels have to be coloured again even though
    // the palette is the same.
    restyle();
}

void AISettingsTab::showEvent(QShowEvent *event)
{
    // Availability and installed programs may have changed while the tab was away.
    showAppleStatus();
    showLocalModels();
    QWidget::showEvent(event);
}

void AISettingsTab::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ApplicationPaletteChange) {
        // The colours are handed out as fixed values for the light or the dark look, so they must
        // be set again when the look changes.
        restyle();
    }
    QWidget::changeEvent(event);
}

// Uses the status labels and the advanced button without a null check, so it may run only after
// the constructor has built them. The lists may be empty.
void AISettingsTab::restyle()
{
    const QColor status = m_appleAvailable ? statusGreen() : statusOrange();
    HV::setTextColor(m_appleStatusIcon, status);
    HV::setTextColor(m_appleStatusText, status);
    HV::setTextColor(m_advancedButton, HV::tinte());
    // std::as_const keeps the loop from detaching the shared list, which would copy it.
    for (QToolButton *link : std::as_const(m_links)) {
        HV::setTextColor(link, HV::signalText());
    }
    for (QLabel *label : std::as_const(m_warningLabels)) {
        HV::setTextColor(label, statusOrange());
    }
    for (QLabel *label : std::as_const(m_activeLabels)) {
        HV::setTextColor(label, statusGreen());
    }
}
