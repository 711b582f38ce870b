// Photographs the batch-mode dialog and the merge-result dialog in both looks:
//   xvfb-run -a pagora_dialog_screenshots <folder>

#include "Engine/ConversionPipeline.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Views/AppThemeManager.h"
#include "Views/ConfirmationDialog.h"
#include "Views/ContentView.h"
#include "Views/FileIntake.h"
#include "Views/HalvestraTheme.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// Spends at least 150 ms (five rounds of 30 ms) handling events, so that layout, painting and
// posted events are done before a picture is taken. It is a fixed wait and doesn't check that a
// window is ready.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

// The painter is destroyed before the writer, because it is declared after it. Both are gone when
// the caller receives the path, so the PDF is complete on disk by then.
QString writePDF(const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    QPdfWriter writer(path);
    QPainter painter(&writer);
    // The position counts in device dots. At the writer's default of 1200 dpi, (200, 400) is a
    // sixth of an inch across and a third of an inch down.
    painter.drawText(QPointF(200, 400), name);
    return path;
}

// A null dialog counts as a failed picture and nothing is waited for. Otherwise the dialog is
// rejected only after it has been grabbed, and the second settle() lets the closing finish before
// the caller starts the next action.
bool photograph(ConfirmationDialog *dialog, const QString &path)
{
    if (!dialog) {
        return false;
    }
    settle();
    const bool written = dialog->grab().save(path);
    dialog->reject();
    settle();
    return written;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: pagora_dialog_screenshots <folder>\n";
        return 2;
    }
    // Never the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setOrganizationName(QStringLiteral("Pagora"));
    QApplication::setApplicationName(QStringLiteral("Pagora"));
    AppSettings::shared().setAppLanguageRaw(QStringLiteral("en"));
    LocalizationManager::shared();
    HV::registerFonts();

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Deletes the sample PDFs when main returns, so it has to outlive the window and both rounds
    // of pictures.
    QTemporaryDir inputs;
    const QDir input(inputs.path());
    const QList<QUrl> pdfs = {QUrl::fromLocalFile(writePDF(input, QStringLiteral("Contract.pdf"))),
                              QUrl::fromLocalFile(writePDF(input, QStringLiteral("Annex.pdf"))),
                              QUrl::fromLocalFile(writePDF(input, QStringLiteral("Invoice.pdf")))};

    ContentView window;
    window.show();
    FileIntake *intake = window.fileIntake();
    bool written = true;
    for (const AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        AppThemeManager::apply(theme);
        const QString look = theme == AppTheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        intake->startConversion(pdfs);
        // The &= always evaluates its right side, so after a failed picture the remaining ones are
        // still taken and the exit code becomes 1.
        written &= photograph(intake->batchModeDialog(), folder.filePath(QStringLiteral("batch-dialog-%1.png").arg(look)));
        // Merges just the first two samples, Contract.pdf and Annex.pdf.
        intake->startPDFMerge(pdfs.mid(0, 2));
        written &= photograph(intake->mergeResultDialog(), folder.filePath(QStringLiteral("merge-dialog-%1.png").arg(look)));
    }
    return written ? 0 : 1;
}
