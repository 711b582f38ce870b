/*
 * Builds the main window and keeps it in step with the conversion pipeline. The constructor
 * assembles toolbar, content and status bar, connects the settings, the notifications and the
 * pipeline, and then sets the first state, which needs the widgets to exist. From there on
 * stageChanged drives showStage(), which sets texts and visibility and ends in restyle() for the
 * colours. Drops, the file picker and the clipboard are passed to the intake, which asks for the
 * merge flag through a callback. The settings sheet is kept between openings, while its panel is
 * made anew.
 */
#include "ContentView.h"

#include "AppNotifications.h"
#include "AppVersion.h"
#include "DropZone.h"
#include "ElidedLabel.h"
#include "FileIntake.h"
#include "Engine/ConversionPipeline.h"
#include "Engine/DesktopActions.h"
#include "HalvestraTheme.h"
#include "HelpMenuButton.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Models/TextUtils.h"
#include "SettingsPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString t(L key)
{
    return LocalizationManager::shared().t(key);
}

QString doneText(const QList<QUrl> &files)
{
    // A single file is named; every other number of files, zero included, is given as a count.
    if (files.size() == 1) {
        return Text::format(t(L::done_single_file), {files.first().fileName()});
    }
    // qsizetype differs in width between platforms; the cast settles on one integer type.
    return Text::format(t(L::done_multiple_files), {static_cast<qlonglong>(files.size())});
}

// The toolbar keeps the inverse of the window's look.
const QColor toolBarDarkFill = QColor::fromRgb(242, 242, 245);
// Both fills are named after the window's look, not their own brightness: the light look gets this
// dark tone and the dark look the near-white one. In the dark look this tone also serves as the
// toolbar's foreground.
const QColor toolBarLightFill = QColor::fromRgb(40, 42, 57);

} // namespace

// Decides whether showStage() shows the progress or an outcome. The switch has no default, so a
// compiler that checks enumerations can report a kind not listed here; such a kind would count as
// not busy.
bool ContentView::isBusy(const ConversionStage &stage)
{
    switch (stage.kind()) {
    case ConversionStage::Kind::loading:
    case ConversionStage::Kind::extractingText:
    case ConversionStage::Kind::runningOCR:
    case ConversionStage::Kind::refiningWithAI:
    case ConversionStage::Kind::buildingDocx:
        return true;
    case ConversionStage::Kind::idle:
    case ConversionStage::Kind::done:
    case ConversionStage::Kind::failed:
    case ConversionStage::Kind::cancelled:
        return false;
    }
    return false;
}

// Gives the text for the status bar, and for the progress label while busy. The counted stages
// pass current and total in that order, which the translated texts must expect.
QString ContentView::statusText(const ConversionStage &stage)
{
    switch (stage.kind()) {
    case ConversionStage::Kind::idle:
        return t(L::status_ready);
    case ConversionStage::Kind::loading:
        return t(L::file_loading_progress);
    case ConversionStage::Kind::extractingText:
        return Text::format(t(L::text_extracting_progress), {stage.current(), stage.total()});
    case ConversionStage::Kind::runningOCR:
        return Text::format(t(L::ocr_running_progress), {stage.current(), stage.total()});
    case ConversionStage::Kind::refiningWithAI:
        return Text::format(t(L::ai_refining_progress), {stage.current(), stage.total()});
    case ConversionStage::Kind::buildingDocx:
        return t(L::docx_building_progress);
    case ConversionStage::Kind::done:
        return doneText(stage.files());
    case ConversionStage::Kind::failed:
        // Only the general error text goes here; the stage's own message is shown in the result
        // row by showStage().
        return t(L::status_error);
    case ConversionStage::Kind::cancelled:
        return t(L::conversion_cancelled);
    }
    return {};
}

QString ContentView::version()
{
    return AppVersion::versionString();
}

// The intake is given the pipeline, so the pipeline has to be initialised first; members are
// initialised in the order of their declaration in the class, not of this list. The merge flag is
// passed as a callback, so that the intake reads its value at the time of asking and not the one
// from construction.
ContentView::ContentView(QWidget *parent)
    : QMainWindow(parent)
    , m_pipeline(new ConversionPipeline(this))
    , m_intake(new FileIntake(m_pipeline, this, [this] { return m_mergeMode; }))
{
    setObjectName(QStringLiteral("contentView"));
    setWindowTitle(QStringLiteral("Pagora"));
    setUnifiedTitleAndToolBarOnMac(true);
    // Without this, a right click could open QMainWindow's own menu for hiding toolbars, and with
    // it the buttons for help and settings.
    setContextMenuPolicy(Qt::NoContextMenu);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->toggleViewAction()->setVisible(false);
    m_toolBar->addWidget(buildToolBarContent());
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    auto *central = new TokenPanel(HV::Token::papier, this);
    central->setObjectName(QStringLiteral("centralPanel"));
    central->setFixedSize(contentSize);
    central->setFont(HV::manrope(13));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The panel's size is fixed and this part takes the stretch, so hiding the status bar gives
    // its 24 pixels to the content and leaves the window's size alone.
    column->addWidget(buildMainContent(), 1);
    column->addWidget(buildStatusBar());
    setCentralWidget(central);
    // The window is exactly as large as its parts: content, toolbar and menus.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    AppSettings &settings = AppSettings::shared();
    // The stored value is applied once by hand, because the signal only reports later changes.
    m_statusBar->setVisible(settings.showStatusBar());
    connect(&settings, &AppSettings::showStatusBarChanged, this, [this](bool shown) { m_statusBar->setVisible(shown); });
    // The notification carries no wish to open or close; the flag kept here decides which of the
    // two it means.
    connect(&AppNotifications::shared(), &AppNotifications::toggleSettingsPanel, this,
            [this] { setShowSettings(!m_showSettings); });
    connect(m_pipeline, &ConversionPipeline::stageChanged, this, &ContentView::showStage);

    // No signal has arrived yet, so these calls bring the drop zone and the status widgets to
    // their first state by hand. They touch widgets from all the build methods and must stay
    // behind them.
    setMergeMode(false);
    showStage(m_pipeline->stage());
    restyle();
}

ContentView::~ContentView()
{
    // Left to QObject's cleanup of children, the sheet and its panel would be destroyed only after
    // this class's members, which their callbacks use. If the settings were never opened, the
    // pointer is null and nothing happens.
    delete m_settingsSheet;
}

QWidget *ContentView::buildToolBarContent()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("toolBarContent"));
    // The 16 pixels make up for the padding of 8 on either side in the toolbar's style sheet, so
    // toolbar and content end up equally wide. Change both together.
    bar->setFixedWidth(contentSize.width() - 16);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 0, 4);
    row->setSpacing(6);

    m_productName = new QLabel(QStringLiteral("Pagora"), bar);
    m_productName->setObjectName(QStringLiteral("productNameLabel"));
    m_productName->setFont(HV::manrope(14, QFont::Bold));
    row->addWidget(m_productName);
    row->addStretch();

    // A function and not a colour, because the result depends on the look at the moment of asking;
    // a fixed value would go stale when the theme changes.
    const auto foreground = [this] { return toolBarForeground(); };
    row->addWidget(new HelpMenuButton(foreground, bar));

    auto *support = new SymbolButton(HV::Symbol::support, 17, [] { return HV::signal(); }, bar);
    support->setObjectName(QStringLiteral("supportButton"));
    support->setToolTip(t(L::support_toolbar_tooltip));
    connect(support, &QToolButton::clicked, this, &ContentView::showSupport);
    row->addWidget(support);

    auto *settingsButton = new SymbolButton(HV::Symbol::settings, 17, foreground, bar);
    settingsButton->setObjectName(QStringLiteral("settingsButton"));
    settingsButton->setToolTip(t(L::settings_tooltip));
    connect(settingsButton, &QToolButton::clicked, this, [this] { setShowSettings(!m_showSettings); });
    row->addWidget(settingsButton);
    return bar;
}

QWidget *ContentView::buildMainContent()
{
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("mainContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 14, 24, 20);
    column->setSpacing(20);

    // Header row: merge mode at the left, the actions on finished documents at the right.
    auto *header = new QWidget(content);
    header->setObjectName(QStringLiteral("headerRow"));
    // The action buttons are 22 high as well, so showing or hiding them does not move the drop
    // zone below.
    header->setFixedHeight(22);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    m_mergeCheckBox = new QCheckBox(t(L::merge_pdfs_toggle), header);
    m_mergeCheckBox->setObjectName(QStringLiteral("mergeCheckBox"));
    m_mergeCheckBox->setToolTip(t(L::merge_pdfs_hint));
    connect(m_mergeCheckBox, &QCheckBox::toggled, this, &ContentView::setMergeMode);
    headerRow->addWidget(m_mergeCheckBox);
    headerRow->addStretch();

    m_resultActions = new QWidget(header);
    m_resultActions->setObjectName(QStringLiteral("resultActionsWidget"));
    auto *actions = new QHBoxLayout(m_resultActions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(14);
    // The three actions share one signature, a plain function taking the list of files, which lets
    // a function pointer stand for each.
    const auto addAction = [this, actions](HV::Symbol symbol, const QString &objectName, L tooltip,
                                           void (*action)(const QList<QUrl> &)) {
        auto *button = new SymbolButton(symbol, 15, [] { return HV::tinte(); }, m_resultActions);
        button->setObjectName(objectName);
        button->setToolTip(t(tooltip));
        button->setFixedSize(22, 22);
        // The files are read from the pipeline at the click, so an action gets the current result
        // and not the empty state from construction.
        connect(button, &QToolButton::clicked, this, [this, action] { action(m_pipeline->stage().files()); });
        actions->addWidget(button);
    };
    addAction(HV::Symbol::share, QStringLiteral("shareButton"), L::share_button, &DesktopActions::share);
    addAction(HV::Symbol::print, QStringLiteral("printButton"), L::print_button, &DesktopActions::printDocuments);
    addAction(HV::Symbol::reveal, QStringLiteral("revealButton"), L::show_in_finder_button, &DesktopActions::reveal);
    headerRow->addWidget(m_resultActions);
    column->addWidget(header);

    m_dropZone = new DropZone(content);
    connect(m_dropZone, &DropZone::dropped, this, &ContentView::handleDrop);
    // The drop zone takes the spare height: it shrinks when the status area appears and grows back
    // when that is hidden.
    column->addWidget(m_dropZone, 1);

    column->addWidget(buildStatusArea());

    // Action row: plain buttons at the left.
    auto *actionRow = new QHBoxLayout;
    actionRow->setSpacing(8);
    auto *select = new HVButton(t(L::select_files_button), false, content);
    select->setObjectName(QStringLiteral("selectFilesButton"));
    select->setSymbol(HV::Symbol::folder);
    connect(select, &QPushButton::clicked, this, &ContentView::openFilePicker);
    actionRow->addWidget(select);
    auto *paste = new HVButton(t(L::paste_clipboard_button), false, content);
    paste->setObjectName(QStringLiteral("pasteButton"));
    paste->setSymbol(HV::Symbol::clipboard);
    paste->setToolTip(t(L::paste_clipboard_help));
    connect(paste, &QPushButton::clicked, this, &ContentView::pasteFromClipboard);
    actionRow->addWidget(paste);
    actionRow->addStretch();
    column->addLayout(actionRow);
    return content;
}

// Makes the progress row and the result row in one area. They stay in the layout for good;
// showStage() only switches their visibility and fills in their texts.
QWidget *ContentView::buildStatusArea()
{
    m_statusArea = new QWidget(this);
    m_statusArea->setObjectName(QStringLiteral("statusArea"));
    auto *column = new QVBoxLayout(m_statusArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // While busy: the progress with its label, and the cancel button beside it.
    m_progressRow = new QWidget(m_statusArea);
    m_progressRow->setObjectName(QStringLiteral("progressRow"));
    auto *progress = new QHBoxLayout(m_progressRow);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(12);
    auto *progressColumn = new QVBoxLayout;
    progressColumn->setSpacing(4);
    m_progressLabel = new QLabel(m_progressRow);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    m_progressBar = new QProgressBar(m_progressRow);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(6);
    progressColumn->addWidget(m_progressLabel);
    progressColumn->addWidget(m_progressBar);
    progress->addLayout(progressColumn, 1);
    m_cancelButton = new QPushButton(m_progressRow);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setAutoDefault(false);
    // The click makes the same request at every stage; in the AI step only the caption differs.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_pipeline->cancel(); });
    progress->addWidget(m_cancelButton, 0, Qt::AlignBottom);
    column->addWidget(m_progressRow);

    // Otherwise: the outcome of the last conversion.
    m_resultRow = new QWidget(m_statusArea);
    m_resultRow->setObjectName(QStringLiteral("resultRow"));
    auto *result = new QHBoxLayout(m_resultRow);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(8);
    m_resultIcon = new QLabel(m_resultRow);
    m_resultIcon->setObjectName(QStringLiteral("resultIconLabel"));
    m_resultIcon->setFont(HV::symbolFont(17));
    m_resultText = new QLabel(m_resultRow);
    m_resultText->setObjectName(QStringLiteral("resultTextLabel"));
    m_resultText->setWordWrap(true);
    m_resultText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lets the user copy the text of a failure.
    m_resultText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    result->addWidget(m_resultIcon, 0, Qt::AlignTop);
    result->addWidget(m_resultText, 1);
    column->addWidget(m_resultRow);
    return m_statusArea;
}

QWidget *ContentView::buildStatusBar()
{
    m_statusBar = new TokenPanel(HV::Token::papier2, this);
    m_statusBar->setObjectName(QStringLiteral("statusBarWidget"));
    m_statusBar->setTopLine(HV::Token::linie);
    m_statusBar->setFixedHeight(24);
    auto *row = new QHBoxLayout(m_statusBar);
    // The single pixel at the top keeps the row off the panel's top line.
    row->setContentsMargins(12, 1, 12, 0);
    row->setSpacing(8);
    m_statusSquare = new TokenPanel(HV::Token::linie, m_statusBar);
    m_statusSquare->setObjectName(QStringLiteral("statusSquare"));
    m_statusSquare->setFixedSize(6, 6);
    row->addWidget(m_statusSquare);
    m_statusText = new ElidedLabel(m_statusBar);
    m_statusText->setObjectName(QStringLiteral("statusTextLabel"));
    m_statusText->setFont(HV::mono(11));
    // With the only positive stretch, the status text gets the width that the square and the
    // version leave over.
    row->addWidget(m_statusText, 1);
    row->addStretch(0);
    // With short version 2.1 and build 45 the label reads "v2.1 (45)".
    m_versionLabel = new QLabel(u'v' + version(), m_statusBar);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setFont(HV::mono(11));
    row->addWidget(m_versionLabel);
    return m_statusBar;
}

// Derives what is visible from the given stage alone and remembers nothing of the one before, so
// stages may follow each other in any order.
void ContentView::showStage(const ConversionStage &stage)
{
    const bool busy = isBusy(stage);
    const auto kind = stage.kind();

    // Idle hides the whole area, a busy stage shows the progress row and any other stage the
    // result row, so the two rows are never visible together.
    m_statusArea->setVisible(kind != ConversionStage::Kind::idle);
    m_progressRow->setVisible(busy);
    m_resultRow->setVisible(!busy && kind != ConversionStage::Kind::idle);
    if (busy) {
        m_progressLabel->setText(statusText(stage));
        // Only these stages have a current and a total to show; loading and building the document
        // get the indicator without a measure.
        const bool counted = kind == ConversionStage::Kind::extractingText || kind == ConversionStage::Kind::runningOCR
                             || kind == ConversionStage::Kind::refiningWithAI;
        if (counted) {
            // A negative total is treated as 0, and the value is kept inside the range: 7 of 5
            // shows as 5. With a total of 0 the range is 0 to 0, which QProgressBar shows as a
            // busy indicator.
            m_progressBar->setRange(0, std::max(stage.total(), 0));
            m_progressBar->setValue(std::clamp(stage.current(), 0, std::max(stage.total(), 0)));
        } else {
            m_progressBar->setRange(0, 0);
        }
        m_cancelButton->setText(kind == ConversionStage::Kind::refiningWithAI ? t(L::ai_skip_button)
                                                                               : t(L::cancel_button));
        // A new text replaces the button's shortcut with its mnemonic.
        m_cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    } else if (kind == ConversionStage::Kind::done) {
        m_resultIcon->setText(HV::glyph(HV::Symbol::success));
        m_resultText->setText(doneText(stage.files()));
    } else if (kind == ConversionStage::Kind::failed) {
        m_resultIcon->setText(HV::glyph(HV::Symbol::warning));
        m_resultText->setText(stage.message());
    } else if (kind == ConversionStage::Kind::cancelled) {
        m_resultIcon->setText(HV::glyph(HV::Symbol::cancelled));
        m_resultText->setText(t(L::conversion_cancelled));
    }

    // The buttons act on the stage's files, so a finished stage without files offers none of them.
    m_resultActions->setVisible(kind == ConversionStage::Kind::done && !stage.files().isEmpty());
    m_statusSquare->setBackground(busy ? HV::Token::signal : HV::Token::linie);
    m_statusText->setFullText(statusText(stage));
    // restyle() takes the result colour from the pipeline's own stage, not from the argument here.
    // The pipeline must therefore already hold the new stage when it emits stageChanged, or the
    // outcome would appear in the colour of the previous one.
    restyle();
}

void ContentView::setMergeMode(bool on)
{
    m_mergeMode = on;
    // setChecked() emits toggled, which calls this method again. The nested call finds box and
    // value equal and does not set the box a second time, so it ends after one round. When the
    // user clicked the box, they are equal from the start.
    if (m_mergeCheckBox->isChecked() != on) {
        m_mergeCheckBox->setChecked(on);
    }
    m_dropZone->mark()->setTurned(on);
    if (on) {
        m_dropZone->setTexts(t(L::merge_drop_zone_title), t(L::merge_drop_zone_subtitle));
    } else {
        m_dropZone->setTexts(t(L::drop_zone_title), t(L::drop_zone_subtitle));
    }
}

void ContentView::showSupport()
{
    // The category is stored before the panel is touched, since an open panel is told to select
    // the stored one. An open sheet is thus switched over, not closed and opened again.
    AppSettings::shared().setSettingsPanelCategory(QStringLiteral("support"));
    if (m_showSettings && m_settingsPanel) {
        m_settingsPanel->selectStoredCategory();
    } else {
        setShowSettings(true);
    }
}

void ContentView::setShowSettings(bool shown)
{
    // Ends repeated requests, so a second request to open makes no second panel.
    if (shown == m_showSettings) {
        return;
    }
    // The flag changes before anything is hidden or built. A call that comes back through the
    // sheet's finished signal or the panel's callback then finds the new state and returns at
    // once.
    m_showSettings = shown;
    if (!shown) {
        if (m_settingsSheet) {
            m_settingsSheet->hide();
        }
        if (m_settingsPanel) {
            // The request may come from the panel's own callback, with the panel's code still
            // running, so it must not be deleted on the spot. Clearing the pointer keeps
            // showSupport() from using a panel that is about to go.
            m_settingsPanel->deleteLater();
            m_settingsPanel = nullptr;
        }
        return;
    }

    // A sheet of its own beside the window, so that the window's commands keep working while
    // it is open; each opening gets a fresh panel.
    if (!m_settingsSheet) {
        m_settingsSheet = new QDialog(this, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        m_settingsSheet->setObjectName(QStringLiteral("settingsSheet"));
        m_settingsSheet->setWindowTitle(t(L::settings_tooltip));
        auto *layout = new QVBoxLayout(m_settingsSheet);
        layout->setContentsMargins(0, 0, 0, 0);
        // The sheet takes its size from the panel inside it.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        // Escape and the title bar's close button end the dialog without passing through this
        // method; the signal brings the flag and the panel into line with them.
        connect(m_settingsSheet, &QDialog::finished, this, [this] { setShowSettings(false); });
    }
    m_settingsPanel = new SettingsPanel([this] { setShowSettings(false); }, m_settingsSheet);
    m_settingsSheet->layout()->addWidget(m_settingsPanel);
    // The size has to be settled before the frame is read, or the sheet would be centred by the
    // wrong measure.
    m_settingsSheet->adjustSize();
    QRect frame = m_settingsSheet->frameGeometry();
    frame.moveCenter(frameGeometry().center());
    m_settingsSheet->move(frame.topLeft());
    m_settingsSheet->show();
    m_settingsSheet->raise();
    m_settingsSheet->activateWindow();
}

// The intake flows (single files, the batch question, merge mode) are not wired up yet.
void ContentView::handleDrop(const QList<QUrl> &urls)
{
    // Nothing is decided here: the intake was given the pipeline and the merge callback at
    // construction and needs only the dropped addresses.
    m_intake->handleDrop(urls);
}

void ContentView::openFilePicker()
{
    m_intake->openFilePicker();
}

void ContentView::pasteFromClipboard()
{
    m_intake->pasteFromClipboard();
}

QColor ContentView::toolBarForeground() const
{
    // Must match the fill chosen in restyle(): dark text on the near-white bar in the dark look,
    // white on the dark bar otherwise.
    return HV::isDarkAppearance() ? toolBarLightFill : QColor(Qt::white);
}

void ContentView::restyle()
{
    // The changes below can cause palette and style events, and changeEvent() answers those by
    // calling this method. Without the flag the two could call each other without end.
    if (m_restyling) {
        return;
    }
    m_restyling = true;
    const bool dark = HV::isDarkAppearance();
    const QColor fill = dark ? toolBarDarkFill : toolBarLightFill;
    // The selector uses the object name given in the constructor, which keeps the rule off the
    // widgets inside the toolbar. Renaming the object there without changing it here would lose
    // the background and the padding.
    m_toolBar->setStyleSheet(QStringLiteral("QToolBar#mainToolBar { background: %1; border: none; padding: 2px 8px; }")
                                 .arg(fill.name()));
    HV::setTextColor(m_productName, toolBarForeground());

    // Only the highlight is replaced in a copy of the bar's palette; its other roles are kept.
    QPalette accent = m_progressBar->palette();
    accent.setColor(QPalette::Highlight, HV::signal());
    m_progressBar->setPalette(accent);
    HV::setTextColor(m_mergeCheckBox, HV::tinte());
    HV::setTextColor(m_progressLabel, HV::tinte());

    QColor resultColor = HV::tinte();
    // The result's colour depends on the stage as well as the theme, so it is worked out anew each
    // time. For stages not listed, the plain text colour stays.
    switch (m_pipeline->stage().kind()) {
    case ConversionStage::Kind::done:
        resultColor = HV::erfolg();
        break;
    case ConversionStage::Kind::failed:
        resultColor = HV::signalText();
        break;
    case ConversionStage::Kind::cancelled:
        resultColor = QApplication::palette().color(QPalette::PlaceholderText);
        break;
    default:
        break;
    }
    HV::setTextColor(m_resultIcon, resultColor);
    HV::setTextColor(m_resultText, resultColor);
    HV::setTextColor(m_statusText, HV::grau());
    HV::setTextColor(m_versionLabel, HV::grau());
    m_dropZone->restyle();
    m_restyling = false;
}

void ContentView::changeEvent(QEvent *event)
{
    // One change of theme can bring several of these events; each run sets the same colours again,
    // so a repeat changes nothing.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
        || event->type() == QEvent::StyleChange) {
        restyle();
    }
    QMainWindow::changeEvent(event);
}

void ContentView::closeEvent(QCloseEvent *event)
{
    // Closing the one window ends the program, even with the About window still open.
    QMainWindow::closeEvent(event);
    // The event is examined after the base class has handled it, so a close that was not accepted
    // leaves the program running.
    if (event->isAccepted()) {
        QCoreApplication::quit();
    }
}
