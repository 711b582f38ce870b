/*
 * Builds the recognition settings and keeps the language rows in step with the stored selection,
 * the installed files and this tab's download. The constructor creates the controls and fills
 * m_rows; showEvent then loads the stored codes. User actions go through setLanguageSelected or
 * download, which change the members and call refresh, and refresh turns that state into what the
 * rows show. It also writes to the error label, so the label must exist before the first refresh.
 */
#include "OCRSettingsTab.h"

#include "ActivityIndicator.h"
#include "Engine/LanguageDownload.h"
#include "Engine/ResourceLocator.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QColor errorRed()
{
    return HV::isDarkAppearance() ? QColor(0xFF, 0x45, 0x3A) : QColor(0xD7, 0x1E, 0x12);
}

} // namespace

OCRSettingsTab::OCRSettingsTab(QWidget *parent)
    : SettingsForm(parent)
{
    setObjectName(QStringLiteral("ocrSettingsTab"));
    const LocalizationManager &localization = LocalizationManager::shared();

    auto *engineHeader = hintHeader(localization.t(L::section_ocr_engine), localization.t(L::engine_hint));
    engineHeader->setObjectName(QStringLiteral("ocrEngineHintHeader"));
    QVBoxLayout *engine = addSection(engineHeader);
    auto *enginePicker = new PopupPicker(enumOptions<OCREngine>(), localization.t(L::engine_label), this);
    enginePicker->setObjectName(QStringLiteral("ocrEnginePicker"));
    // A stored text that names no engine shows the default.
    enginePicker->setSelectedRaw(Enums::rawValue(AppSettings::shared().ocrEngine()));
    // Connected after the stored engine has been selected, so building the tab cannot write the
    // setting back.
    connect(enginePicker, &PopupPicker::chosen, this,
            [](const QString &raw) { AppSettings::shared().setOcrEngineRaw(raw); });
    engine->addWidget(enginePicker, 0, Qt::AlignLeft);

    auto *bundledTitle = sectionTitle(localization.t(L::section_bundled_languages));
    bundledTitle->setObjectName(QStringLiteral("bundledLanguagesTitleLabel"));
    QVBoxLayout *bundled = addSection(bundledTitle);
    for (const OCRLanguage &language : AppSettings::bundledLanguages()) {
        LanguageRow row = addBundledLanguage(language, bundled->parentWidget());
        bundled->addWidget(row.toggle);
        m_rows.append(row);
    }

    auto *additionalHeader =
        hintHeader(localization.t(L::section_additional_languages), localization.t(L::download_hint));
    additionalHeader->setObjectName(QStringLiteral("additionalLanguagesHintHeader"));
    QVBoxLayout *additional = addSection(additionalHeader);
    for (const OCRLanguage &language : AppSettings::downloadableLanguages()) {
        LanguageRow row = addDownloadableLanguage(language, additional->parentWidget());
        // LanguageRow holds no pointer to the row widget; it is reached as the toggle's parent.
        // Adding the toggle itself would pull it out of its row.
        additional->addWidget(row.toggle->parentWidget());
        m_rows.append(row);
    }
    m_errorLabel = new QLabel(additional->parentWidget());
    m_errorLabel->setObjectName(QStringLiteral("downloadErrorLabel"));
    m_errorLabel->setFont(HV::manrope(11));
    m_errorLabel->setWordWrap(true);
    HV::setTextColor(m_errorLabel, errorRed());
    additional->addWidget(m_errorLabel);

    // A file installed by any transfer, also one started by an earlier tab, turns its row into a
    // switch. The view state of this tab stays as it is.
    connect(LanguageDownload::notifier(), &LanguageDownload::languageInstalled, this, &OCRSettingsTab::refresh);
    // The selection is still empty here, so the switches start off until showEvent reads the
    // stored codes. This call is needed to pick one control per downloadable row and to hide the
    // error label.
    refresh();
}

SwitchToggle *OCRSettingsTab::languageToggle(const OCRLanguage &language, const QString &text, QWidget *parent)
{
    auto *toggle = new SwitchToggle(text, parent);
    toggle->setObjectName(language.code + u"LanguageToggle");
    toggle->setAccessibleName(language.displayName);
    // The handler keeps its own copy of the code, since the language reference is only good for
    // the duration of this call.
    const QString code = language.code;
    connect(toggle, &QAbstractButton::toggled, this, [this, code](bool on) { setLanguageSelected(code, on); });
    return toggle;
}

OCRSettingsTab::LanguageRow OCRSettingsTab::addBundledLanguage(const OCRLanguage &language, QWidget *parent)
{
    // The spinner and load pointers stay null, and refresh uses the null load button to recognise
    // a row that is always a plain switch.
    return {language.code, languageToggle(language, language.displayName, parent)};
}

OCRSettingsTab::LanguageRow OCRSettingsTab::addDownloadableLanguage(const OCRLanguage &language, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(language.code + u"LanguageRow");
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *name = new TokenLabel(language.displayName, HV::Token::tinte, row);
    layout->addWidget(name);
    layout->addStretch();

    // The switch's own text stays empty: the name at the row's start labels it.
    SwitchToggle *toggle = languageToggle(language, QString(), row);
    toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(toggle);
    auto *spinner = new ActivityIndicator(row);
    spinner->setObjectName(language.code + u"DownloadIndicator");
    layout->addWidget(spinner);
    auto *load = new HVButton(LocalizationManager::shared().t(L::load_button), false, row);
    load->setObjectName(language.code + u"LoadButton");
    // The language is captured by value, because the button outlives the reference it was built
    // from.
    connect(load, &QPushButton::clicked, this, [this, language] { download(language); });
    layout->addWidget(load);
    // The row keeps its height whichever control it shows, so the rows below never jump.
    row->setMinimumHeight(load->sizeHint().height());
    return {language.code, toggle, spinner, load};
}

void OCRSettingsTab::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. They do not reread the settings; only a show made by the program does.
    if (!event->spontaneous()) {
        // Duplicates collapse; codes that no row shows stay selected and are written back.
        const QStringList stored = AppSettings::shared().ocrLanguages();
        m_selectedLanguages = QSet<QString>(stored.begin(), stored.end());
        refresh();
    }
    SettingsForm::showEvent(event);
}

void OCRSettingsTab::setLanguageSelected(const QString &code, bool selected)
{
    if (selected) {
        m_selectedLanguages.insert(code);
    } else {
        m_selectedLanguages.remove(code);
    }
    // A set has no fixed order, so the codes may be stored in a different order than they were
    // read. With "deu" and "eng" selected the text is "deu,eng" or "eng,deu"; with nothing
    // selected it is empty.
    const QStringList codes(m_selectedLanguages.cbegin(), m_selectedLanguages.cend());
    AppSettings::shared().setOcrLanguagesRaw(codes.join(u','));
    refresh();
}

void OCRSettingsTab::download(const OCRLanguage &language)
{
    // A second download replaces the code of the first, so the spinner moves to the newer row. An
    // error from an earlier attempt is cleared at the same time.
    m_downloadingCode = language.code;
    m_downloadError.reset();
    LanguageDownload *transfer = LanguageDownload::start(language.code);
    if (!transfer) {
        // No address for this code: nothing was started and there is nothing to report.
        m_downloadingCode.reset();
    } else {
        // Whichever transfer of this tab ends first takes the spinner away, even from a row whose
        // own transfer still runs.
        connect(transfer, &LanguageDownload::finished, this, [this](bool installed) {
            // The tab is the context of this connection, so the handler no longer runs once the
            // tab is gone. The code is reset on success and on failure alike; after a failure the
            // row therefore offers its load button again, next to the message.
            m_downloadingCode.reset();
            if (!installed) {
                m_downloadError = LocalizationManager::shared().t(L::download_failed_message);
            }
            refresh();
        });
    }
    // Runs in both cases: it shows the spinner for a started transfer and leaves the load button
    // in place when none was started.
    refresh();
}

void OCRSettingsTab::refresh()
{
    for (const LanguageRow &row : std::as_const(m_rows)) {
        {
            // Without the blocker, setChecked would emit toggled, which leads to
            // setLanguageSelected, stores the selection and enters refresh again in the middle of
            // this loop.
            const QSignalBlocker blocker(row.toggle);
            row.toggle->setChecked(m_selectedLanguages.contains(row.code));
        }
        if (!row.load) {
            continue;
        }
        // The file is looked up on each refresh and outranks the download state, so exactly one
        // control shows. Installed gives the switch, even if m_downloadingCode still names the
        // row; not installed with a matching code gives the spinner; otherwise the load button. An
        // empty m_downloadingCode matches no row.
        const bool installed = ResourceLocator::hasLanguage(row.code);
        const bool downloading = !installed && m_downloadingCode == row.code;
        row.toggle->setVisible(installed);
        row.spinner->setVisible(downloading);
        row.load->setVisible(!installed && !downloading);
    }
    m_errorLabel->setText(m_downloadError.value_or(QString()));
    m_errorLabel->setVisible(m_downloadError.has_value());
}
