#pragma once

#include "Models/DocumentModels.h"
#include "Models/SettingsEnums.h"

#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The places a batch asks the user for. The window answers with file dialogs; tests answer with
// scripts. Each request is answered exactly once; none means the user cancelled.
class PipelinePanels
{
public:
    virtual ~PipelinePanels() = default;

    // Save panel "PagoraSavePanel". Opens in `defaultDirectory` when one is given. The name
    // carries the output extension; the panel offers only that type of file. A file chosen here
    // is used as it is (the panel itself asks before replacing one).
    virtual QCoro::Task<std::optional<QUrl>> pickSaveLocation(QString suggestedName,
                                                              std::optional<QUrl> defaultDirectory) = 0;
    // Folder panel "PagoraFolderPanel": one folder, no files; new folders may be made from it.
    virtual QCoro::Task<std::optional<QUrl>> pickDestinationFolder() = 0;

    // Each panel remembers its own state (its last folder) under its identifier.
    static constexpr QStringView savePanelIdentifier = u"PagoraSavePanel";
    static constexpr QStringView folderPanelIdentifier = u"PagoraFolderPanel";

    // Titles and confirm-button texts in the interface language.
    static QString savePanelTitle();
    static QString savePanelPrompt();
    static QString folderPanelTitle();
    static QString folderPanelPrompt();
};

// Drives every conversion on the main thread: reads each input (text layer or OCR), places and
// builds the output documents, and reports its progress through `stage` alone.
class ConversionPipeline final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ConversionStage stage READ stage WRITE setStage NOTIFY stageChanged)
    Q_PROPERTY(QList<QUrl> completedOutputs READ completedOutputs NOTIFY completedOutputsChanged)

public:
    explicit ConversionPipeline(QObject *parent = nullptr);
    ~ConversionPipeline() override;

    ConversionStage stage() const { return m_stage; }
    // The window also writes the stage for the outcomes of its own flows.
    void setStage(const ConversionStage &stage);

    QList<QUrl> completedOutputs() const { return m_completedOutputs; }

    // Who answers the save and folder panels. Not owned; must outlive the batches. Without one,
    // every panel counts as cancelled.
    void setPanels(PipelinePanels *panels) { m_panels = panels; }

    // Runs one batch; a batch still running is cancelled first and not waited for. Never fails:
    // the outcome is read from `stage` and `completedOutputs`.
    //
    // A superseded batch stops at its next checkpoint; from the moment it is superseded it no
    // longer writes `stage` or `completedOutputs`, which belong to the newer batch. A document it
    // was building is still written.
    QCoro::Task<> convertBatch(QList<QUrl> fileURLs, BatchMode mode, bool fromCamera);

    // Cancels the running batch at its next checkpoint (during AI refinement: ends the AI step).
    // Work under way (a recognition, a document build) always runs to its end.
    void cancel();

    // --- Output names and places; they read the settings at each call and never fail ---

    // Put between the base name and the extension of a merged document's name.
    static constexpr QStringView mergeSuffix = u"-zusammengefuehrt";

    // "docx", "rtf" or "odt", after the "outputFormat" setting.
    static QString outputExtension();
    // "Scan-" and the moment as yyyy-MM-dd_HHmmss in local time, with the output extension.
    static QString cameraOutputName();
    static QString cameraOutputName(const QDateTime &moment);
    // The user's Documents folder; none when the system names none.
    static std::optional<QUrl> documentsDirectory();
    // The input's file name without its last extension, then `suffix` and the output extension.
    static QString defaultOutputName(const QUrl &fileURL, QStringView suffix);
    // `url` when nothing (file or folder) exists at its path, else the first free one of
    // "name 2.ext", "name 3.ext", … in the same folder. Nothing is reserved.
    static QUrl uniqueURL(const QUrl &url);

    // --- Reading the settings for a conversion ---

    // Resolution at which page images are drawn for text recognition.
    static double rasterizingDPI(ImageQuality quality) noexcept;
    // Page format and orientation of a result's document after the "formatDetectionMode"
    // setting: the stored ones, or in automatic mode those detected, where there are any.
    static std::pair<PageFormat, PageOrientation> resolveFormat(const ConversionResult &result);

Q_SIGNALS:
    void stageChanged(const ConversionStage &stage);
    void completedOutputsChanged(const QList<QUrl> &outputs);
    // A document was built and recorded, with what it was built from. For tools that report on
    // conversions; the window does not need it.
    void documentWritten(const QUrl &document, const ConversionResult &content);

private:
    struct Batch;
    using BatchHandle = std::shared_ptr<Batch>;

    void setCompletedOutputs(const QList<QUrl> &outputs);

    QCoro::Task<> run(BatchHandle batch, QList<QUrl> fileURLs, BatchMode mode, bool fromCamera);
    QCoro::Task<> runMerged(BatchHandle batch, QList<QUrl> fileURLs, bool fromCamera);
    QCoro::Task<> runSeparate(BatchHandle batch, QList<QUrl> fileURLs, bool fromCamera);
    QCoro::Task<ConversionResult> extract(BatchHandle batch, QUrl fileURL);
    // The AI step of one file: its pages through the refinement pass, which never fails.
    QCoro::Task<QList<ExtractedPage>> refineWithAI(BatchHandle batch, QList<ExtractedPage> pages);
    // The pass's progress callback; made outside the coroutine.
    std::function<void(int, int)> aiProgress(const BatchHandle &batch);
    QCoro::Task<ConversionResult> convertPDF(BatchHandle batch, QUrl fileURL);
    QCoro::Task<ConversionResult> convertImage(BatchHandle batch, QUrl fileURL);
    QCoro::Task<QList<TextBlock>> ocrBlocks(BatchHandle batch, QImage image);
    QCoro::Task<std::optional<QUrl>> pickSaveLocation(BatchHandle batch, QString suggestedName,
                                                      std::optional<QUrl> defaultDirectory);
    QCoro::Task<std::optional<QUrl>> pickDestinationFolder(BatchHandle batch);
    // Builds the document in the background from values gathered here; not tied to the batch.
    QCoro::Task<> exportDocument(BatchHandle batch, ConversionResult result, QUrl target);

    // Ends the batch here when it has been cancelled, or when the pipeline has gone.
    static void checkpoint(const Batch &batch);
    // The batch's own view of the shared state: a superseded batch writes none of it.
    void report(const Batch &batch, const ConversionStage &stage);
    void record(const Batch &batch, const QList<QUrl> &outputs);

    ConversionStage m_stage;
    QList<QUrl> m_completedOutputs;
    PipelinePanels *m_panels = nullptr;
    BatchHandle m_runningBatch;

    // The refinement the current file waits for, while it runs. It is not tied to the batch:
    // cancelling or superseding the batch lets it finish; only cancel() while the stage shows the
    // refinement stops it.
    struct AIStep;
    std::shared_ptr<AIStep> m_aiTask;
    // Set by cancel() during a refinement ("Finish without AI"): no further file of this batch is
    // refined. Cleared when the next batch starts.
    bool m_skipAI = false;
};
