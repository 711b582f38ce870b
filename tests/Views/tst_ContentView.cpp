/*
 * Drives a complete main window in English and checks how it answers conversion stages, the merge
 * switch, drags, menu commands, notifications and stored settings. init() puts the shared settings
 * back to known values and then builds a fresh window, in that order, because the window takes up
 * the stored status bar choice when it is built. Stages are set by hand on the window's pipeline
 * instead of running a conversion, and the widgets are then read by object name. AppSettings
 * outlives each window, so whatever a test stores stays until something sets it again.
 */
#include "Views/AppNotifications.h"
#include "Views/AppShell.h"
#include "Views/AppVersion.h"
#include "Views/ContentView.h"
#include "Views/DropZone.h"
#include "Views/ElidedLabel.h"
#include "Engine/ConversionPipeline.h"
#include "Views/HalvestraTheme.h"
#include "Views/MenuCommands.h"
#include "Models/AppSettings.h"
#include "Views/SettingsPanel.h"
#include "TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMimeData>
#include <QGuiApplication>
#include <QIcon>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class tst_ContentView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void windowHasFixedContentSize();
    void stageDrivesStatusAreaAndStatusBar_data();
    void stageDrivesStatusAreaAndStatusBar();
    void cancelButtonNamesTheAIStepDuringRefinement();
    void escapePressesCancelWhileBusy();
    void mergeModeTurnsTheMarkAndSwapsTexts();
    void dragWithFilesTargetsTheDropZone();
    void viewMenuTogglesStatusBar();
    void statusBarStartsHiddenWhenStoredSo();
    void twoToggleNotificationsLeaveSheetAsItWas();
    void supportButtonOpensOrSwitchesSheetToSupport();
    void sheetClosesWithDone();
    void versionString_data();
    void versionString();
    void helpMenuGitHubItemIsDisabled();
    void iconFollowsTheStoredChoice();

private:
    // Looks up a widget or action by object name below the current window. QVERIFY returns without
    // a value and so cannot stand in a function with a result; a missing name ends the whole
    // program through qFatal() instead. Callers can therefore use the pointer without a null
    // check.
    template <typename T>
    T *child(const char *name) const
    {
        auto *found = m_window->findChild<T *>(QString::fromLatin1(name));
        if (!found) {
            qFatal("no child %s", name);
        }
        return found;
    }
    // Menu actions are found only after makeWindow() has installed the commands on the window.
    QAction *action(const char *name) const { return child<QAction>(name); }
    void makeWindow();

    // Rebuilt for each test. Pointers obtained from child() or action() are valid only until it is
    // reset or replaced.
    std::unique_ptr<ContentView> m_window;
};

void tst_ContentView::initTestCase()
{
    TestSupport::initTestEnvironment();
    // The interface language is read once per run.
    AppSettings::shared().setAppLanguageRaw(QStringLiteral("en"));
    HV::registerFonts();
}

void tst_ContentView::init()
{
    // Both values are changed by tests below, and the settings object is shared, so they are set
    // again before each window is built.
    AppSettings::shared().setShowStatusBar(true);
    AppSettings::shared().setSettingsPanelCategory(QStringLiteral("general"));
    makeWindow();
}

void tst_ContentView::makeWindow()
{
    // The new window is built before the assignment destroys an old one. A caller that must not
    // have two at once resets m_window first.
    m_window = std::make_unique<ContentView>();
    MenuCommands::install(*m_window);
    m_window->show();
    // isVisible(), key events and grabbed pixels below depend on a window that is really shown. If
    // this fails during init(), Qt Test does not run the test function.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_ContentView::cleanup()
{
    // Destroys the window while the application still runs, and before the next init() touches the
    // settings.
    m_window.reset();
}

void tst_ContentView::windowHasFixedContentSize()
{
    QCOMPARE(m_window->centralWidget()->size(), QSize(560, 380));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Pagora"));
    // QMainWindow would otherwise offer a context menu for hiding its toolbars and dock widgets.
    QVERIFY(m_window->createPopupMenu() == nullptr);
}

// Each row gives one stage and everything the window must show for it. The same text is expected
// in the status bar and the status area except for idle, which leaves the area empty, and failed,
// where the bar shows a fixed line.
void tst_ContentView::stageDrivesStatusAreaAndStatusBar_data()
{
    QTest::addColumn<ConversionStage>("stage");
    QTest::addColumn<QString>("statusBarText");
    QTest::addColumn<QString>("areaText"); // progress label or result text; empty: nothing shown
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("actionsShown");
    QTest::addColumn<int>("progressMaximum"); // 0: indeterminate

    const QUrl report = QUrl::fromLocalFile(QStringLiteral("/tmp/out/report.final.docx"));
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/tmp/out/other.docx"));
    // The status bar still says "Ready" while the empty area text asks for the whole status area
    // to be hidden.
    QTest::addRow("idle") << ConversionStage::idle() << "Ready" << QString() << false << false << 0;
    QTest::addRow("loading") << ConversionStage::loading() << "Loading file..." << "Loading file..." << true << false << 0;
    // Current and total come from the stage: page 2 of 5 must give a progress bar with maximum 5
    // and value 2.
    QTest::addRow("extracting") << ConversionStage::extractingText(2, 5) << "Reading text (page 2 of 5)..."
                                << "Reading text (page 2 of 5)..." << true << false << 5;
    QTest::addRow("ocr") << ConversionStage::runningOCR(3, 8) << "Running OCR (page 3 of 8)..."
                         << "Running OCR (page 3 of 8)..." << true << false << 8;
    QTest::addRow("refining") << ConversionStage::refiningWithAI(1, 4) << "AI refinement: part 1 of 4…"
                              << "AI refinement: part 1 of 4…" << true << false << 4;
    QTest::addRow("building") << ConversionStage::buildingDocx() << "Creating Word document..."
                              << "Creating Word document..." << true << false << 0;
    // A single document is named and several are counted. The name has two dots, so a name cut at
    // the first dot would show up as "report".
    QTest::addRow("done one") << ConversionStage::done({report}) << "Done: report.final.docx"
                              << "Done: report.final.docx" << false << true << 0;
    QTest::addRow("done two") << ConversionStage::done({report, other}) << "Done: 2 Word documents created"
                              << "Done: 2 Word documents created" << false << true << 0;
    // No documents is still a finished conversion: the count reads 0, but the result actions stay
    // hidden because there is nothing to act on.
    QTest::addRow("done empty") << ConversionStage::done({}) << "Done: 0 Word documents created"
                                << "Done: 0 Word documents created" << false << false << 0;
    // The line break must reach the status area unchanged, while the one-line status bar only
    // points to the window.
    QTest::addRow("failed") << ConversionStage::failed(QStringLiteral("First line\nsecond line"))
                            << "Error – see window for details" << "First line\nsecond line" << false << false << 0;
    QTest::addRow("cancelled") << ConversionStage::cancelled() << "Conversion cancelled."
                               << "Conversion cancelled." << false << false << 0;
}

// Sets each stage and compares every widget that depends on it, so a widget left over from the
// stage before is noticed.
void tst_ContentView::stageDrivesStatusAreaAndStatusBar()
{
    QFETCH(ConversionStage, stage);
    QFETCH(QString, statusBarText);
    QFETCH(QString, areaText);
    QFETCH(bool, busy);
    QFETCH(bool, actionsShown);
    QFETCH(int, progressMaximum);

    // From another stage, so that every row shows a change.
    m_window->pipeline()->setStage(ConversionStage::runningOCR(1, 2));
    m_window->pipeline()->setStage(stage);

    // Compares fullText(), so the check does not depend on how much of the text fits into the
    // label.
    QCOMPARE(child<ElidedLabel>("statusTextLabel")->fullText(), statusBarText);
    QCOMPARE(child<TokenPanel>("statusSquare")->background(), busy ? HV::Token::signal : HV::Token::linie);
    // isVisible() is true only if all parents are visible too, so these checks also need the
    // window itself to be shown.
    QCOMPARE(child<QWidget>("resultActionsWidget")->isVisible(), actionsShown);
    QCOMPARE(child<QWidget>("statusArea")->isVisible(), !areaText.isEmpty());
    QCOMPARE(child<QWidget>("progressRow")->isVisible(), busy);
    QCOMPARE(child<QPushButton>("cancelButton")->isVisible(), busy);
    if (busy) {
        QCOMPARE(child<QLabel>("progressLabel")->text(), areaText);
        QCOMPARE(child<QProgressBar>("progressBar")->maximum(), progressMaximum);
        // A maximum of 0 turns QProgressBar into a busy indicator, whose value says nothing. For
        // refiningWithAI(1, 4) the maximum is 4 and the value must be 1.
        if (progressMaximum > 0) {
            QCOMPARE(child<QProgressBar>("progressBar")->value(), stage.current());
        }
    } else if (!areaText.isEmpty()) {
        QVERIFY(child<QWidget>("resultRow")->isVisible());
        QCOMPARE(child<QLabel>("resultTextLabel")->text(), areaText);
    }
}

void tst_ContentView::cancelButtonNamesTheAIStepDuringRefinement()
{
    // The pointer is kept over both stage changes: one button is relabelled, not replaced.
    auto *cancel = child<QPushButton>("cancelButton");
    m_window->pipeline()->setStage(ConversionStage::refiningWithAI(2, 3));
    QCOMPARE(cancel->text(), QStringLiteral("Finish without AI"));
    // QAbstractButton::setText() clears the shortcut when the new text has no "&". Escape must
    // therefore still be set after the label has changed, or the key would stop working during
    // refinement.
    QCOMPARE(cancel->shortcut(), QKeySequence(Qt::Key_Escape));
    m_window->pipeline()->setStage(ConversionStage::buildingDocx());
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
}

void tst_ContentView::escapePressesCancelWhileBusy()
{
    auto *cancel = child<QPushButton>("cancelButton");
    QSignalSpy pressed(cancel, &QPushButton::clicked);
    // Qt matches a shortcut only in the active window, so the key would be lost without waiting
    // for activation.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    m_window->pipeline()->setStage(ConversionStage::refiningWithAI(1, 3));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_COMPARE(pressed.count(), 1); // a shortcut animates the click

    // Without a conversion the key does nothing.
    m_window->pipeline()->setStage(ConversionStage::done({}));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    // An animated click arrives about 100 ms after the key. Waiting 300 ms gives an unwanted
    // second click time to be counted.
    QTest::qWait(300);
    QCOMPARE(pressed.count(), 1);
}

void tst_ContentView::mergeModeTurnsTheMarkAndSwapsTexts()
{
    auto *dropZone = child<DropZone>("dropZone");
    auto *merge = child<QCheckBox>("mergeCheckBox");
    QVERIFY(!m_window->mergeMode());
    QVERIFY(!dropZone->mark()->isTurned());
    QCOMPARE(dropZone->titleLabel()->text(), QStringLiteral("Drop PDF(s) or image(s) here"));

    // A check box reacts only to clicks on its indicator or label. The point near the left edge
    // hits the indicator even where the widget is wider than its text.
    QTest::mouseClick(merge, Qt::LeftButton, {}, QPoint(6, merge->height() / 2));
    QVERIFY(m_window->mergeMode());
    QVERIFY(dropZone->mark()->isTurned());
    QCOMPARE(dropZone->titleLabel()->text(), QStringLiteral("Drop PDFs here to merge"));
    QCOMPARE(dropZone->subtitleLabel()->text(), QStringLiteral("File order determines page order"));

    // This time the state is changed from code, which shows that the window follows the box itself
    // and not just mouse clicks.
    merge->setChecked(false);
    QVERIFY(!m_window->mergeMode());
    QVERIFY(!dropZone->mark()->isTurned());
    QCOMPARE(dropZone->subtitleLabel()->text(),
             QStringLiteral("PNG . JPG . TIFF . HEIC . PDF (even without text layer) - multiple files at once"));
}

void tst_ContentView::dragWithFilesTargetsTheDropZone()
{
    auto *dropZone = child<DropZone>("dropZone");
    // grab() paints the zone anew at each call, so both lambdas read the colours of the current
    // state. The point at half width and y = 0 lies on the top border, and (8, 8) lies inside it.
    const auto borderColour = [dropZone] { return dropZone->grab().toImage().pixelColor(dropZone->width() / 2, 0); };
    const auto fillColour = [dropZone] { return dropZone->grab().toImage().pixelColor(8, 8); };
    QCOMPARE(fillColour(), HV::papier2());

    // A drag that carries only text must leave the zone untouched; the second drag differs from it
    // by its file URL.
    QMimeData text;
    text.setText(QStringLiteral("no files"));
    QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dropZone, &textEnter);
    QVERIFY(!dropZone->isTargeted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/scan.pdf"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dropZone, &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(dropZone->isTargeted());
    QVERIFY(fillColour() != HV::papier2());
    // The dashed line is antialiased: its pixels lean to the accent rather than match it.
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    QVERIFY(distance(borderColour(), HV::signal()) < distance(borderColour(), HV::linie()));

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(dropZone, &leave);
    QVERIFY(!dropZone->isTargeted());
    // The fill has to return to its first colour, not merely differ from the targeted one.
    QCOMPARE(fillColour(), HV::papier2());
}

void tst_ContentView::viewMenuTogglesStatusBar()
{
    QAction *toggle = action("statusBarAction");
    auto *statusBar = child<QWidget>("statusBarWidget");
    QCOMPARE(toggle->text(), QStringLiteral("Hide Status Bar"));
    QCOMPARE(toggle->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Slash));
    QVERIFY(statusBar->isVisible());

    // One trigger has to change three things together: the bar, the stored setting and the
    // action's text, which names what the next trigger will do.
    toggle->trigger();
    QVERIFY(!statusBar->isVisible());
    QVERIFY(!AppSettings::shared().showStatusBar());
    QCOMPARE(toggle->text(), QStringLiteral("Show Status Bar"));
    // The main content takes the bar's height.
    QTRY_COMPARE(child<QWidget>("mainContent")->height(), 380);

    // The second trigger must bring all three back, so the action works from either state.
    toggle->trigger();
    QVERIFY(statusBar->isVisible());
    QVERIFY(AppSettings::shared().showStatusBar());
    QCOMPARE(toggle->text(), QStringLiteral("Hide Status Bar"));
}

void tst_ContentView::statusBarStartsHiddenWhenStoredSo()
{
    // The window goes first, so that no open window sees the setting change and only the new one
    // can take it up.
    m_window.reset();
    AppSettings::shared().setShowStatusBar(false);
    makeWindow();
    QVERIFY(!child<QWidget>("statusBarWidget")->isVisible());
    QCOMPARE(action("statusBarAction")->text(), QStringLiteral("Show Status Bar"));
}

void tst_ContentView::twoToggleNotificationsLeaveSheetAsItWas()
{
    // The checks follow without any event processing in between, so the notification must act
    // before this call returns.
    AppNotifications::shared().postToggleSettingsPanel();
    QVERIFY(m_window->isSettingsShown());
    QVERIFY(m_window->settingsPanel());
    QVERIFY(child<QDialog>("settingsSheet")->isVisible());
    AppNotifications::shared().postToggleSettingsPanel();
    QVERIFY(!m_window->isSettingsShown());
    // The closed sheet has to exist still as a hidden child, since child() ends the program on a
    // missing name.
    QVERIFY(!child<QDialog>("settingsSheet")->isVisible());

    // The Settings command posts the notification.
    QAction *settings = action("settingsAction");
    QCOMPARE(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->trigger();
    QVERIFY(m_window->isSettingsShown());
    settings->trigger();
    QVERIFY(!m_window->isSettingsShown());
}

void tst_ContentView::supportButtonOpensOrSwitchesSheetToSupport()
{
    auto *support = child<QWidget>("supportButton");
    QTest::mouseClick(support, Qt::LeftButton);
    QVERIFY(m_window->isSettingsShown());
    // The button has to store the category as well as show it.
    QCOMPARE(AppSettings::shared().settingsPanelCategory(), QStringLiteral("support"));
    QCOMPARE(m_window->settingsPanel()->shownCategory(), QStringLiteral("support"));

    // Open on another category: the sheet stays open and switches.
    m_window->setShowSettings(false);
    // The category is changed while the sheet is closed, so the next opening must read it from the
    // settings.
    AppSettings::shared().setSettingsPanelCategory(QStringLiteral("output"));
    QTest::mouseClick(child<QWidget>("settingsButton"), Qt::LeftButton);
    QCOMPARE(m_window->settingsPanel()->shownCategory(), QStringLiteral("output"));
    // Kept to tell switching from reopening: after the second click the pointer must be the same,
    // so the open panel changed its category and was not built again.
    SettingsPanel *panel = m_window->settingsPanel();
    QTest::mouseClick(support, Qt::LeftButton);
    QVERIFY(m_window->isSettingsShown());
    QCOMPARE(m_window->settingsPanel(), panel);
    QCOMPARE(panel->shownCategory(), QStringLiteral("support"));
}

void tst_ContentView::sheetClosesWithDone()
{
    m_window->setShowSettings(true);
    auto *done = m_window->settingsPanel()->findChild<QPushButton *>(QStringLiteral("settingsDoneButton"));
    QVERIFY(done);
    // As the default button, Done also answers the Return key.
    QVERIFY(done->isDefault());
    QTest::mouseClick(done, Qt::LeftButton);
    QVERIFY(!m_window->isSettingsShown());
    QVERIFY(!child<QDialog>("settingsSheet")->isVisible());

    // Each opening gets a fresh panel; Escape closes it as Done does.
    m_window->setShowSettings(true);
    QDialog *sheet = child<QDialog>("settingsSheet");
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QTest::keyClick(m_window->settingsPanel(), Qt::Key_Escape);
    QVERIFY(!m_window->isSettingsShown());
}

void tst_ContentView::versionString_data()
{
    // Optional columns keep a missing value apart from an empty text.
    QTest::addColumn<std::optional<QString>>("shortVersion");
    QTest::addColumn<std::optional<QString>>("build");
    QTest::addColumn<QString>("expected");
    // With both values the build goes in brackets. A missing version falls back to "1.0", as in
    // "1.0 (7)", and a missing build drops the brackets altogether.
    QTest::addRow("version and build") << std::optional<QString>(QStringLiteral("2.1"))
                                       << std::optional<QString>(QStringLiteral("45")) << "2.1 (45)";
    QTest::addRow("build alone") << std::optional<QString>() << std::optional<QString>(QStringLiteral("7")) << "1.0 (7)";
    QTest::addRow("version alone") << std::optional<QString>(QStringLiteral("1.2.3")) << std::optional<QString>() << "1.2.3";
    QTest::addRow("neither") << std::optional<QString>() << std::optional<QString>() << "1.0";
}

void tst_ContentView::versionString()
{
    QFETCH(std::optional<QString>, shortVersion);
    QFETCH(std::optional<QString>, build);
    QFETCH(QString, expected);
    QCOMPARE(AppVersion::versionString(shortVersion, build), expected);
    // Independent of the row: the label shows the program's own version behind a "v", so "2.1
    // (45)" would read "v2.1 (45)".
    QCOMPARE(child<QLabel>("versionLabel")->text(), u'v' + AppVersion::versionString());
}

void tst_ContentView::helpMenuGitHubItemIsDisabled()
{
    QAction *github = action("githubAction");
    // The item stays in the menu but cannot be triggered, so both properties are checked.
    QVERIFY(github->isVisible());
    QVERIFY(!github->isEnabled());
    QVERIFY(action("websiteAction")->isEnabled());
    QVERIFY(action("emailAction")->isEnabled());
    QCOMPARE(action("aboutAction")->text(), QStringLiteral("About Pagora"));
}

void tst_ContentView::iconFollowsTheStoredChoice()
{
    QObject observer;
    AppShell::followAppIconChoice(&observer);
    // Applied once before the choice changes, so that there is an icon to compare the later ones
    // with.
    AppShell::applyStoredAppearance();
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    // The cache key changes when a different icon is set, which shows the switch without comparing
    // pictures.
    const qint64 light = QGuiApplication::windowIcon().cacheKey();

    AppSettings::shared().setAppIconRaw(QStringLiteral("dark"));
    // Read straight after the setter, so the new choice must reach the application icon without a
    // turn of the event loop.
    const qint64 dark = QGuiApplication::windowIcon().cacheKey();
    QVERIFY(dark != light);
    // Only "dark" itself names the dark icon.
    AppSettings::shared().setAppIconRaw(QStringLiteral("Dark"));
    QVERIFY(QGuiApplication::windowIcon().cacheKey() != dark);
}

QTEST_MAIN(tst_ContentView)
#include "tst_ContentView.moc"
