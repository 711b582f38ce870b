#pragma once

#include "Models/DocumentModels.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// The places a batch asks the user for. The window answers with file dialogs; tests answer with
// scripts. Each request is answered exactly once; none means the user cancelled.
class PipelinePanels
{
public:
    virtual ~PipelinePanels() = default;

    // Save panel "PagoraSavePanel". Opens in `defaultDirectory` when one is given.
    virtual QCoro::Task<std::optional<QUrl>> pickSaveLocation(QString suggestedName,
                                                              std::optional<QUrl> defaultDirectory) = 0;
    // Folder panel "PagoraFolderPanel".
    virtual QCoro::Task<std::optional<QUrl>> pickDestinationFolder() = 0;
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

    // Who answers the save and folder panels. Not owned; must outlive the batches.
    void setPanels(PipelinePanels *panels) { m_panels = panels; }

    // Runs one batch; a batch still running is cancelled first and not waited for. Never fails:
    // the outcome is read from `stage` and `completedOutputs`.
    QCoro::Task<> convertBatch(QList<QUrl> fileURLs, BatchMode mode, bool fromCamera);

    // Cancels the running batch at its next checkpoint (during AI refinement: ends the AI step).
    void cancel();

Q_SIGNALS:
    void stageChanged(const ConversionStage &stage);
    void completedOutputsChanged(const QList<QUrl> &outputs);

private:
    void setCompletedOutputs(const QList<QUrl> &outputs);

    ConversionStage m_stage;
    QList<QUrl> m_completedOutputs;
    PipelinePanels *m_panels = nullptr;
};
