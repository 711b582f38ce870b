/*
 * Builds a new QFileDialog for each request, shows it over the window and suspends the calling
 * coroutine until the dialog closes. makeDialog names the dialog after its identifier and presets
 * the remembered folder; makeSavePanel adds the type, the starting folder and the proposed name.
 * The pick methods then await run, which reads the answer, stores the folder in QSettings and
 * schedules the dialog's deletion. A dialog that is made must therefore go through run, or it
 * stays alive as long as its parent window.
 */
#include "FileDialogPanels.h"

#include "Models/LocalizationManager.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

QString t(L key)
{
    return LocalizationManager::shared().t(key);
}

QString memoryKey(QStringView identifier)
{
    // For example "Panels/PagoraMergePDFSavePanel/directory", so each identifier has its own
    // entry.
    return u"Panels/"_s + identifier + u"/directory"_s;
}

// Where a save panel opens that is given no folder and has no memory yet.
QString fallbackFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

FileDialogPanels::FileDialogPanels(QWidget *window)
    : m_window(window)
{
}

QStringList FileDialogPanels::openPanelPatterns(bool pdfOnly)
{
    if (pdfOnly) {
        return {QStringLiteral("*.pdf")};
    }
    return {QStringLiteral("*.pdf"),  QStringLiteral("*.png"),  QStringLiteral("*.jpg"),  QStringLiteral("*.jpeg"),
            QStringLiteral("*.tif"),  QStringLiteral("*.tiff"), QStringLiteral("*.heic"), QStringLiteral("*.bmp")};
}

std::optional<QString> FileDialogPanels::rememberedFolder(QStringView identifier)
{
    const QString folder = QSettings().value(memoryKey(identifier)).toString();
    // A folder deleted or unmounted since then counts as no memory, and the callers fall back to
    // their default.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return std::nullopt;
    }
    return folder;
}

QFileDialog *FileDialogPanels::makeDialog(QStringView identifier, const QString &title, const QString &prompt)
{
    auto *dialog = new QFileDialog(m_window, title);
    // run reads the identifier back from the object name to know where to store the folder.
    dialog->setObjectName(identifier.toString());
    if (!prompt.isEmpty()) {
        dialog->setLabelText(QFileDialog::Accept, prompt);
    }
    if (identifier == openPanelName) {
        return dialog;
    }
    if (const std::optional<QString> folder = rememberedFolder(identifier)) {
        dialog->setDirectory(*folder);
    }
    return dialog;
}

QFileDialog *FileDialogPanels::makeSavePanel(QStringView identifier, const QString &title, const QString &prompt,
                                             const QString &suggestedName, std::optional<QUrl> directory)
{
    QFileDialog *dialog = makeDialog(identifier, title, prompt);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Only the type of the proposed name; a name without an extension restricts nothing.
    const QString extension = QFileInfo(suggestedName).suffix();
    // "Merged.pdf" gives the filter "*.pdf" and the default suffix "pdf", so a typed "Report"
    // comes back as "Report.pdf".
    if (!extension.isEmpty()) {
        dialog->setNameFilter(u"*."_s + extension);
        dialog->setDefaultSuffix(extension);
    }
    // A given folder replaces the remembered one that makeDialog has already set; the fallback
    // applies only when there is neither.
    if (directory) {
        dialog->setDirectory(directory->toLocalFile());
    } else if (!rememberedFolder(identifier)) {
        dialog->setDirectory(fallbackFolder());
    }
    dialog->selectFile(suggestedName);
    return dialog;
}

QCoro::Task<std::optional<QList<QUrl>>> FileDialogPanels::run(QFileDialog *dialog)
{
    // In front of every other application's windows, like the window it belongs to.
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
    dialog->open();
    dialog->raise();
    dialog->activateWindow();

    const auto finished = co_await qCoro(dialog, &QDialog::finished);
    const bool accepted = finished == QDialog::Accepted;
    const QList<QUrl> chosen = accepted ? dialog->selectedUrls() : QList<QUrl>{};
    const QString identifier = dialog->objectName();
    // The folder is stored after a cancel too, since the memory follows where the panel was
    // closed, not what was chosen.
    if (identifier != openPanelName) {
        QSettings().setValue(memoryKey(identifier), dialog->directory().absolutePath());
    }
    // Deletion waits for the event loop because the coroutine may resume from inside the dialog's
    // own finished signal. Everything needed from the dialog has been read by now.
    dialog->deleteLater();
    // Acceptance without a selection counts as a cancel, so a returned list has at least one entry
    // and the callers can take first().
    if (!accepted || chosen.isEmpty()) {
        co_return std::nullopt;
    }
    co_return chosen;
}

QCoro::Task<std::optional<QUrl>> FileDialogPanels::pickSaveLocation(QString suggestedName,
                                                                    std::optional<QUrl> defaultDirectory)
{
    QFileDialog *dialog = makeSavePanel(savePanelIdentifier, savePanelTitle(), savePanelPrompt(),
                                        suggestedName, defaultDirectory);
    const std::optional<QList<QUrl>> chosen = co_await run(dialog);
    if (!chosen) {
        co_return std::nullopt;
    }
    co_return chosen->first();
}

QCoro::Task<std::optional<QUrl>> FileDialogPanels::pickDestinationFolder()
{
    QFileDialog *dialog = makeDialog(folderPanelIdentifier, folderPanelTitle(), folderPanelPrompt());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // Without a usable memory the folder panel starts in the home folder, not in the documents
    // folder as save panels do.
    if (!rememberedFolder(folderPanelIdentifier)) {
        dialog->setDirectory(QDir::homePath());
    }
    const std::optional<QList<QUrl>> chosen = co_await run(dialog);
    if (!chosen) {
        co_return std::nullopt;
    }
    co_return chosen->first();
}

QCoro::Task<std::optional<QList<QUrl>>> FileDialogPanels::pickFilesToOpen(bool pdfOnly)
{
    QFileDialog *dialog = makeDialog(openPanelName, {}, {});
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // Joined by spaces, the patterns form a single filter that shows all the types at once instead
    // of one choice per type.
    dialog->setNameFilter(openPanelPatterns(pdfOnly).join(u' '));
    co_return co_await run(dialog);
}

QCoro::Task<std::optional<QUrl>> FileDialogPanels::pickMergedPDFSaveLocation()
{
    // No folder is passed, so this panel opens in its remembered folder or else in the fallback.
    QFileDialog *dialog = makeSavePanel(mergedPDFSavePanelIdentifier, t(L::pdf_save_panel_title), t(L::pdf_save_prompt),
                                        t(L::merged_pdf_default_name) + u".pdf"_s, std::nullopt);
    const std::optional<QList<QUrl>> chosen = co_await run(dialog);
    if (!chosen) {
        co_return std::nullopt;
    }
    co_return chosen->first();
}
