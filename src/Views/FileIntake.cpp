/*
 * Turns a drop, a panel choice or a paste into a run of the batch runner, asking the user first
 * where there is a choice. The waiting is done in coroutines whose tasks are discarded: a QCoro
 * task starts on the call and runs on without its handle. What a question is about stays in
 * members, m_pendingBatchURLs or m_mergedPDFDocument, so input that arrives while a dialog is
 * shown replaces it and the answer applies to the latest. An await may outlast this object, so a
 * QPointer is tested before members are used again.
 */
#include "FileIntake.h"

#include "ConfirmationDialog.h"
#include "Engine/ConversionPipeline.h"
#include "Engine/PDFMerger.h"
#include "Models/LocalizationManager.h"
#include "Models/TextUtils.h"
#include "Platform/PdfDocument.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString t(L key)
{
    return LocalizationManager::shared().t(key);
}

// Takes what follows the last dot, so "/in/Scan.PDF" gives "pdf"; a name without a dot gives an
// empty string, which matches no accepted extension.
QString lowerExtension(const QUrl &url)
{
    return QFileInfo(url.path()).suffix().toLower();
}

// Callers test `path` alone, so a failure must leave it empty.
struct TemporaryFile {
    QString path;
    QString error;
};

// Writes `data` to a file of a fresh name in the user's temporary folder. The file is made new
// (never an existing name or link) and readable by its owner alone, since a pasted screenshot or
// a merged document may be private. On failure the path is empty and the system's reason given.
TemporaryFile writeTemporaryFile(QStringView prefix, QStringView extension, const QByteArray &data)
{
    const QString name = prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.' + extension;
    QString folder = QDir::tempPath();
    if (folder.isEmpty()) {
        // A TMPDIR that names no folder has no canonical path; keep it, so the write below fails
        // with the reason instead of landing in the working folder.
        folder = QDir::cleanPath(qEnvironmentVariable("TMPDIR"));
    }
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return {{}, file.errorString()};
    }
    // A write may merely fill QFile's buffer, so a full disk can first show in flush; both are
    // checked before the path is handed out.
    if (file.write(data) != data.size() || !file.flush()) {
        // Read before close, which can change the stored error.
        const QString error = file.errorString();
        file.close();
        QFile::remove(path);
        return {{}, error};
    }
    file.close();
    return {path, {}};
}

// The clipboard's image as PNG data; empty when there is none or it cannot be encoded.
QByteArray clipboardImageAsPNG(const QMimeData *data)
{
    if (!data || !data->hasImage()) {
        return {};
    }
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) {
        return {};
    }
    // QBuffer writes straight into `png`, so a failed save may leave part of an image there; the
    // empty return keeps those bytes from the caller.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return {};
    }
    return png;
}

} // namespace

// The window, as QObject parent, deletes this object. `pipeline` must not be null here, since
// setPanels is called on it unchecked; if it is deleted later, the QPointer m_pipeline turns null.
FileIntake::FileIntake(ConversionPipeline *pipeline, QWidget *window, std::function<bool()> mergeMode)
    : QObject(window)
    , m_pipeline(pipeline)
    , m_window(window)
    , m_mergeMode(std::move(mergeMode))
    , m_panels(window)
{
    setObjectName(QStringLiteral("fileIntake"));
    setBatchRunner({});
    m_pipeline->setPanels(&m_panels);
}

FileIntake::~FileIntake()
{
    if (m_pipeline) {
        // The pipeline was given the address of a member that ends with this object, so it is
        // taken back here.
        m_pipeline->setPanels(nullptr);
    }
}

const QList<QStringView> &FileIntake::acceptedPasteExtensions()
{
    static const QList<QStringView> extensions = {u"pdf", u"png", u"jpg", u"jpeg", u"tif", u"tiff", u"heic", u"bmp"};
    return extensions;
}

void FileIntake::setBatchRunner(BatchRunner runner)
{
    if (runner) {
        m_runBatch = std::move(runner);
        return;
    }
    // This lambda is not itself a coroutine: it passes on the task of convertBatch, so its capture
    // need not outlive the call. The capture is a QPointer, which is null once the pipeline is
    // deleted.
    m_runBatch = [pipeline = m_pipeline](QList<QUrl> fileURLs, BatchMode mode, bool fromCamera) -> QCoro::Task<> {
        if (pipeline) {
            return pipeline->convertBatch(std::move(fileURLs), mode, fromCamera);
        }
        // The caller awaits the result, so even doing nothing needs a task. The inner lambda must
        // capture nothing, since it is a temporary.
        return []() -> QCoro::Task<> { co_return; }();
    };
}

void FileIntake::fail(const QString &message)
{
    if (m_pipeline) {
        m_pipeline->setStage(ConversionStage::failed(message));
    }
}

// The arguments are values because they must live on in the coroutine frame after the caller
// returns. No member is touched after the await, so the file is removed even if this object was
// deleted meanwhile. An empty `temporaryFile` means the input is the user's own and stays.
QCoro::Task<> FileIntake::runBatch(QList<QUrl> fileURLs, BatchMode mode, bool fromCamera, QString temporaryFile)
{
    try {
        co_await m_runBatch(std::move(fileURLs), mode, fromCamera);
    } catch (...) {
        // The pipeline reports its own failures through its stage; the file goes in any case.
    }
    if (!temporaryFile.isEmpty()) {
        QFile::remove(temporaryFile);
    }
}

void FileIntake::handleDrop(const QList<QUrl> &urls)
{
    QList<QUrl> files;
    // A drop without local files gives an empty list, which both start methods ignore without a
    // message.
    std::copy_if(urls.cbegin(), urls.cend(), std::back_inserter(files), [](const QUrl &url) { return url.isLocalFile(); });
    if (m_mergeMode()) {
        startPDFMerge(files);
    } else {
        startConversion(files);
    }
}

void FileIntake::openFilePicker()
{
    runOpenPanel();
}

QCoro::Task<> FileIntake::runOpenPanel()
{
    QPointer<FileIntake> self(this);
    const std::optional<QList<QUrl>> chosen = co_await m_panels.pickFilesToOpen(m_mergeMode());
    if (!self || !chosen) {
        co_return;
    }
    // Merge mode may have changed while the panel was open.
    if (m_mergeMode()) {
        startPDFMerge(*chosen);
    } else {
        startConversion(*chosen);
    }
}

void FileIntake::pasteFromClipboard()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        // The first match in clipboard order wins: of notes.txt, a.png and b.pdf, a.png is
        // converted. Without a match the clipboard's image is tried next.
        const auto accepted = std::find_if(urls.cbegin(), urls.cend(), [](const QUrl &url) {
            return url.isLocalFile() && acceptedPasteExtensions().contains(lowerExtension(url));
        });
        if (accepted != urls.cend()) {
            runBatch({*accepted}, BatchMode::oneOutputPerInput, true, {});
            return;
        }
    }

    const QByteArray png = clipboardImageAsPNG(data);
    if (png.isEmpty()) {
        fail(t(L::error_clipboard_no_image));
        return;
    }
    const TemporaryFile file = writeTemporaryFile(pastedImagePrefix, u"png", png);
    if (file.path.isEmpty()) {
        fail(t(L::error_clipboard_read));
        return;
    }
    // The path goes in twice: as the input, and as the file runBatch removes afterwards.
    runBatch({QUrl::fromLocalFile(file.path)}, BatchMode::oneOutputPerInput, true, file.path);
}

void FileIntake::startConversion(const QList<QUrl> &fileURLs)
{
    if (fileURLs.isEmpty()) {
        return;
    }
    if (fileURLs.size() == 1) {
        runBatch(fileURLs, BatchMode::oneOutputPerInput, false, {});
        return;
    }
    // The pipeline tells the inputs apart and reports what it cannot read; nothing is filtered here.
    m_pendingBatchURLs = fileURLs;
    askBatchMode();
}

// `slot` names the member that holds this question's dialog, so both questions share this code. An
// empty result tells the caller to stop without touching members: either an earlier call is still
// waiting for the answer, or this object is gone.
QCoro::Task<std::optional<int>> FileIntake::ask(QPointer<ConfirmationDialog> FileIntake::*slot, QString objectName,
                                                QString title, QString message,
                                                QList<ConfirmationDialog::Answer> answers, QString cancelObjectName)
{
    // A new message is enough: the earlier coroutine reads the replaced list or document when it
    // resumes. After 3 files and then 5, the dialog says 5 and the answer applies to those 5.
    if (ConfirmationDialog *shown = this->*slot) {
        shown->setMessage(message);
        co_return std::nullopt;
    }
    auto *dialog = new ConfirmationDialog(title, message, answers, t(L::cancel_button), cancelObjectName, m_window);
    dialog->setObjectName(objectName);
    this->*slot = dialog;
    dialog->open();

    QPointer<FileIntake> self(this);
    const int answer = co_await qCoro(static_cast<QDialog *>(dialog), &QDialog::finished);
    // The coroutine resumes from the dialog's own finished signal, so deleting it directly would
    // destroy the sender while it is emitting.
    dialog->deleteLater();
    if (!self) {
        co_return std::nullopt;
    }
    // Cleared before the caller acts on the answer, so a further question opens a new dialog
    // instead of finding the one due for deletion.
    this->*slot = nullptr;
    co_return answer;
}

QCoro::Task<> FileIntake::askBatchMode()
{
    // Built before the await: braced lists inside a co_await expression trip up GCC 12.
    const QString message = Text::format(t(L::batch_dialog_message), {static_cast<qlonglong>(m_pendingBatchURLs.size())});
    const QList<ConfirmationDialog::Answer> answers = {
        {t(L::batch_merge_option), QStringLiteral("batchMergeButton")},
        {t(L::batch_separate_option), QStringLiteral("batchSeparateButton")}};
    const std::optional<int> answer = co_await ask(&FileIntake::m_batchModeDialog, QStringLiteral("batchModeDialog"),
                                                   t(L::batch_dialog_title), message, answers,
                                                   QStringLiteral("batchCancelButton"));
    if (!answer) {
        co_return;
    }
    // Every answer empties the waiting list.
    QList<QUrl> files = std::exchange(m_pendingBatchURLs, {});
    // The numbers follow the order of `answers`, counted from 1, so reordering that list means
    // changing these branches. Cancel gives 0: the list is already empty and nothing runs.
    if (*answer == 1) {
        runBatch(std::move(files), BatchMode::mergeIntoOne, false, {});
    } else if (*answer == 2) {
        runBatch(std::move(files), BatchMode::oneOutputPerInput, false, {});
    }
}

void FileIntake::startPDFMerge(const QList<QUrl> &fileURLs)
{
    if (fileURLs.isEmpty()) {
        return;
    }
    // One input with another extension refuses the whole set: a.pdf with b.png merges nothing.
    const bool onlyPDFs =
        std::all_of(fileURLs.cbegin(), fileURLs.cend(), [](const QUrl &url) { return lowerExtension(url) == u"pdf"; });
    if (!onlyPDFs) {
        fail(t(L::error_merge_only_pdfs));
        return;
    }
    std::shared_ptr<PdfDocument> merged;
    try {
        // The result stays in a local until the merge has succeeded, so a PagoraError leaves an
        // earlier document and its count as they were.
        merged = PDFMerger::merge(fileURLs);
    } catch (const PagoraError &error) {
        fail(error.localizedDescription());
        return;
    }
    m_mergedPDFDocument = std::move(merged);
    m_pendingMergeFileCount = static_cast<int>(fileURLs.size());
    // Clears the status area of an earlier result while the question is shown.
    if (m_pipeline) {
        m_pipeline->setStage(ConversionStage::idle());
    }
    askMergeResult();
}

QCoro::Task<> FileIntake::askMergeResult()
{
    const QString message = Text::format(t(L::merge_result_message), {static_cast<qlonglong>(m_pendingMergeFileCount)});
    const QList<ConfirmationDialog::Answer> answers = {
        {t(L::merge_action_recognize), QStringLiteral("mergeRecognizeButton")},
        {t(L::merge_action_save), QStringLiteral("mergeSaveButton")}};
    const std::optional<int> answer = co_await ask(&FileIntake::m_mergeResultDialog, QStringLiteral("mergeResultDialog"),
                                                   t(L::merge_result_title), message, answers,
                                                   QStringLiteral("mergeCancelButton"));
    if (!answer) {
        co_return;
    }
    if (*answer == 1) {
        recognizeMergedPDF();
    } else if (*answer == 2) {
        saveMergedPDF();
    } else {
        // Cancel releases the document here; the other two answers leave that to the methods they
        // call.
        m_mergedPDFDocument.reset();
    }
}

void FileIntake::recognizeMergedPDF()
{
    if (!m_mergedPDFDocument) {
        return;
    }
    const QByteArray data = m_mergedPDFDocument->dataRepresentation();
    if (data.isEmpty()) {
        return;
    }
    const TemporaryFile file = writeTemporaryFile(mergedPDFPrefix, u"pdf", data);
    if (file.path.isEmpty()) {
        fail(file.error);
        return;
    }
    // Released once the file holds the data; a failed write returns earlier and keeps the
    // document.
    m_mergedPDFDocument.reset();
    runBatch({QUrl::fromLocalFile(file.path)}, BatchMode::oneOutputPerInput, true, file.path);
}

void FileIntake::saveMergedPDF()
{
    if (!m_mergedPDFDocument) {
        return;
    }
    runMergedPDFSavePanel();
}

QCoro::Task<> FileIntake::runMergedPDFSavePanel()
{
    QPointer<FileIntake> self(this);
    const std::optional<QUrl> target = co_await m_panels.pickMergedPDFSaveLocation();
    // A dismissed panel leaves the document held.
    if (!self || !target || !m_mergedPDFDocument) {
        co_return;
    }
    // The document is read after the panel has closed, so a merge finished meanwhile is the one
    // saved. A failed write keeps it held.
    if (!m_mergedPDFDocument->writeToFile(target->toLocalFile())) {
        fail(t(L::error_no_valid_pdfs));
        co_return;
    }
    m_mergedPDFDocument.reset();
    if (m_pipeline) {
        m_pipeline->setStage(ConversionStage::done({*target}));
    }
}
