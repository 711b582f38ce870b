// Photographs the main window in both looks and in four states, and the About window:
//   xvfb-run -a pagora_screenshots <folder>

#include "Engine/ConversionPipeline.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Views/AboutView.h"
#include "Views/AppThemeManager.h"
#include "Views/ContentView.h"
#include "Views/HalvestraTheme.h"
#include "Views/MenuCommands.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>

namespace {

// Gives a changed stage or look at least 150 ms, in five rounds, to be laid out and drawn before
// the window is grabbed.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: pagora_screenshots <folder>\n";
        return 2;
    }
    // Never the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setOrganizationName(QStringLiteral("Pagora"));
    QApplication::setApplicationName(QStringLiteral("Pagora"));
    AppSettings::shared().setAppLanguageRaw(QStringLiteral("en"));
    AppSettings::shared().setShowStatusBar(true);
    LocalizationManager::shared();
    HV::registerFonts();

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    ContentView window;
    MenuCommands::install(window);
    window.show();

    // Each state pairs the part used in the picture's file name with the stage to display. The
    // stages are made up here and no conversion is started. A further entry adds one picture per
    // look.
    const QList<std::pair<const char *, ConversionStage>> stages = {
        {"idle", ConversionStage::idle()},
        {"converting", ConversionStage::runningOCR(3, 8)},
        {"done", ConversionStage::done({QUrl::fromLocalFile(QStringLiteral("/tmp/Quarterly report.docx"))})},
        {"failed", ConversionStage::failed(QStringLiteral("The document could not be created: the file is damaged."))},
    };
    bool written = true;
    for (const AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        // The look is switched while the window is already on screen. The settle() after the first
        // stage change therefore also covers the repainting for the new look.
        AppThemeManager::apply(theme);
        const QString look = theme == AppTheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const auto &[name, stage] : stages) {
            // Sets the stage directly on the window's own pipeline, so the same window passes
            // through all four states in turn.
            window.pipeline()->setStage(stage);
            settle();
            // Both parts are filled in by one arg() call, giving for example main-dark-idle.png. A
            // failed save is remembered in the result without ending the loop.
            written &= window.grab().save(folder.filePath(QStringLiteral("main-%1-%2.png").arg(look, QString::fromLatin1(name))));
        }
        AboutWindowController::shared().showWindow();
        settle();
        written &= AboutWindowController::shared().window()->grab().save(
            folder.filePath(QStringLiteral("about-%1.png").arg(look)));
        // Hidden again so that the About window isn't left open while the main window is
        // photographed in the next look.
        AboutWindowController::shared().window()->hide();
    }
    return written ? 0 : 1;
}
