#pragma once

#include "ConfirmationDialog.h"
#include "FileDialogPanels.h"
#include "Models/DocumentModels.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class ConversionPipeline;
class PdfDocument;
class QWidget;

// How files reach a conversion from the main window: dropped, chosen in the open panel or pasted
// from the clipboard (a file, or an image written to a temporary PNG first). One file converts at
// once; several first ask for one merged document or one per file. In merge mode every input
// must be a PDF: they are merged into one PDF, and a dialog asks whether to recognize it, save it
// as a PDF or drop it.
//
// The flows either hand files to the pipeline's convertBatch, awaited in a task on the main
// thread, or write the pipeline's stage themselves (a failure, idle after a merge, done after the
// merged PDF was saved). The dialogs are opened with open() and awaited; nothing here blocks.
class FileIntake final : public QObject
{
    Q_OBJECT

public:
    // Runs one batch to its end; the pipeline's convertBatch unless a test puts another in.
    using BatchRunner = std::function<QCoro::Task<>(QList<QUrl> fileURLs, BatchMode mode, bool fromCamera)>;

    // `window` parents the dialogs and panels; `mergeMode` is read at the moment a flow needs it.
    FileIntake(ConversionPipeline *pipeline, QWidget *window, std::function<bool()> mergeMode);
    ~FileIntake() override;

    // Extensions a pasted file may have, compared with its lower-cased extension.
    static const QList<QStringView> &acceptedPasteExtensions();
    // Name prefixes of the temporary files, in the user's temporary folder.
    static constexpr QStringView pastedImagePrefix = u"paste-";
    static constexpr QStringView mergedPDFPrefix = u"merged-";

    // The addresses of one drop in drop order; those that are not local files are skipped.
    void handleDrop(const QList<QUrl> &urls);
    // The select-files button.
    void openFilePicker();
    // The paste button and Ctrl+V.
    void pasteFromClipboard();

    void startConversion(const QList<QUrl> &fileURLs);
    void startPDFMerge(const QList<QUrl> &fileURLs);
    // The first two answers of the merge-result dialog.
    void recognizeMergedPDF();
    void saveMergedPDF();

    // State of the flows, for the window and its tests.
    const QList<QUrl> &pendingBatchURLs() const { return m_pendingBatchURLs; }
    bool holdsMergedPDF() const { return m_mergedPDFDocument != nullptr; }
    int pendingMergeFileCount() const { return m_pendingMergeFileCount; }
    ConfirmationDialog *batchModeDialog() const { return m_batchModeDialog; }
    ConfirmationDialog *mergeResultDialog() const { return m_mergeResultDialog; }

    FileDialogPanels &panels() { return m_panels; }
    void setBatchRunner(BatchRunner runner);

private:
    // Awaits one batch, then removes the temporary file it read, if any, whatever the outcome.
    QCoro::Task<> runBatch(QList<QUrl> fileURLs, BatchMode mode, bool fromCamera, QString temporaryFile);
    QCoro::Task<> runOpenPanel();
    // Shows a question and waits for its answer (1 and 2 for the answers, 0 for Cancel). While
    // one is already shown in `slot`, only its message is updated and there is no answer here.
    QCoro::Task<std::optional<int>> ask(QPointer<ConfirmationDialog> FileIntake::*slot, QString objectName,
                                        QString title, QString message, QList<ConfirmationDialog::Answer> answers,
                                        QString cancelObjectName);
    QCoro::Task<> askBatchMode();
    QCoro::Task<> askMergeResult();
    QCoro::Task<> runMergedPDFSavePanel();
    void fail(const QString &message);

    QPointer<ConversionPipeline> m_pipeline;
    QPointer<QWidget> m_window;
    std::function<bool()> m_mergeMode;
    FileDialogPanels m_panels;
    BatchRunner m_runBatch;

    QList<QUrl> m_pendingBatchURLs;
    std::shared_ptr<PdfDocument> m_mergedPDFDocument;
    int m_pendingMergeFileCount = 0;
    QPointer<ConfirmationDialog> m_batchModeDialog;
    QPointer<ConfirmationDialog> m_mergeResultDialog;
};
