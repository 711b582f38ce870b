// Photographs the settings sheet's text category with Word and with RTF output, each with and
// without a template, drawn tall enough to show the whole category:
//   xvfb-run -a pagora_text_screenshots <folder>

#include "Engine/ResourceLocator.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Views/AppThemeManager.h"
#include "Views/HalvestraTheme.h"
#include "Views/SettingsPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// Lets at least 150 ms of events pass. The loop below needs it twice per picture: before measuring
// the panel and after resizing it.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

// Creates or overwrites a six-byte placeholder, which is neither a real template nor real language
// data. Missing parent folders aren't created, so a path inside one returns false.
bool writeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("sample") == 6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: pagora_text_screenshots <folder>\n";
        return 2;
    }
    // Never the user's own settings or language folder.
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setOrganizationName(QStringLiteral("Pagora"));
    QApplication::setApplicationName(QStringLiteral("Pagora"));
    AppSettings &settings = AppSettings::shared();
    settings.setAppLanguageRaw(QStringLiteral("en"));
    settings.setOcrEngineRaw(QStringLiteral("tesseract"));
    settings.setOcrLanguagesRaw(QStringLiteral("deu,eng,por"));
    settings.setSettingsPanelCategory(QStringLiteral("text"));
    LocalizationManager::shared();
    HV::registerFonts();
    settings.setThemeApplier([](AppTheme theme) { AppThemeManager::apply(theme); });

    // One downloaded language, so that all row kinds show.
    const QTemporaryDir templates;
    const QString templatePath = QDir(templates.path()).filePath(QStringLiteral("Letterhead.dotx"));
    // Asked for only after test mode and the application names are set, since standard paths
    // depend on them.
    const QString downloaded = QDir(ResourceLocator::languageDownloadDirectory().toLocalFile()).filePath(QStringLiteral("por.traineddata"));
    // Checked from left to right, so nothing is written if the temporary folder couldn't be made.
    // A failure ends the run before any picture is taken.
    if (!templates.isValid() || !writeFile(templatePath) || !writeFile(downloaded)) {
        QTextStream(stderr) << "the sample files could not be written\n";
        return 1;
    }

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool written = true;
    struct Shot {
        AppTheme theme;
        const char *format;
        bool withTemplate;
    };
    // Light covers both formats with and without a template. Dark is shown once, with Word output
    // and a template, which makes five pictures.
    const Shot shots[] = {{AppTheme::light, "docx", false}, {AppTheme::light, "docx", true},
                          {AppTheme::light, "rtf", false},  {AppTheme::light, "rtf", true},
                          {AppTheme::dark, "docx", true}};
    for (const Shot &shot : shots) {
        settings.setTheme(shot.theme);
        settings.setOutputFormatRaw(QString::fromLatin1(shot.format));
        // The settings outlive each round, so the path is set every time: an empty string clears
        // the template left by the shot before.
        settings.setCustomTemplatePathRaw(shot.withTemplate ? templatePath : QString());
        SettingsPanel panel([] {});
        panel.show();
        settle();
        // Taller than the sheet, so that the whole category is in one picture.
        auto *scroll = panel.findChild<QScrollArea *>();
        // The height the content wants beyond what the scroll area shows. If the content wants 900
        // and 500 are visible, the panel grows by 400. If everything already fits, the number is
        // zero or negative and max() keeps the normal height. The viewport has its real size only
        // after the panel was shown and settled.
        const int hidden = scroll->widget()->sizeHint().height() - scroll->viewport()->height();
        panel.setFixedHeight(SettingsPanel::panelSize.height() + std::max(0, hidden));
        settle();
        // The middle part is empty without a template, so the names start with settings-text-rtf-
        // or settings-text-rtf-template-. Without it the two light pictures of a format would
        // overwrite each other.
        const QString name = QStringLiteral("settings-text-%1%2-%3.png")
                                 .arg(QString::fromLatin1(shot.format),
                                      shot.withTemplate ? QStringLiteral("-template") : QString(),
                                      Enums::rawValue(shot.theme));
        written &= panel.grab().save(folder.filePath(name));
    }
    // The language file lies outside the temporary folder, which removes only its own contents, so
    // it has to be deleted by hand.
    QFile::remove(downloaded);
    return written ? 0 : 1;
}
