#include "ConversionPipeline.h"

// The batch itself is not wired up yet: until the engine's stages are all in place a batch ends
// at once with the unsupported-file failure, so the window can already be driven end to end.

ConversionPipeline::ConversionPipeline(QObject *parent)
    : QObject(parent)
{
}

ConversionPipeline::~ConversionPipeline() = default;

void ConversionPipeline::setStage(const ConversionStage &stage)
{
    m_stage = stage;
    Q_EMIT stageChanged(m_stage);
}

void ConversionPipeline::setCompletedOutputs(const QList<QUrl> &outputs)
{
    m_completedOutputs = outputs;
    Q_EMIT completedOutputsChanged(m_completedOutputs);
}

QCoro::Task<> ConversionPipeline::convertBatch(QList<QUrl> fileURLs, BatchMode mode, bool fromCamera)
{
    Q_UNUSED(fileURLs)
    Q_UNUSED(mode)
    Q_UNUSED(fromCamera)
    setStage(ConversionStage::loading());
    setCompletedOutputs({});
    setStage(ConversionStage::failed(ConversionError::unsupportedFile().errorDescription()));
    co_return;
}

void ConversionPipeline::cancel()
{
}
