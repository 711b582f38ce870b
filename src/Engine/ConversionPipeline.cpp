/*
 * Turns a list of PDF and image files into documents, either one for all or one per input.
 * convertBatch starts a Batch and run drives it: extract reads a file through its text layer or
 * OCR and lets the AI step refine it, then a target is chosen and exportDocument builds the file
 * on the thread pool. The coroutines share the Batch, which carries the stop request and tells
 * whether the pipeline still exists. After a wait, that has to be checked before a member is used.
 * Failures travel as exceptions to run, which turns them into the final stage.
 */
#include "ConversionPipeline.h"

#include "Engine/AI/AIRefinementService.h"
#include "Engine/DocxExporter.h"
#include "Engine/ImageOrientation.h"
#include "Engine/LayoutAnalyzer.h"
#include "Engine/PDFPageRasterizer.h"
#include "Engine/PDFTextFormatting.h"
#include "Engine/PageFormatDetector.h"
#include "Engine/PageOCR.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationKeys.h"
#include "Models/TextUtils.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent>

#include <exception>
#include <stop_token>

using namespace Qt::StringLiterals;

// One batch's own state. The batch's coroutines hold it, so it outlives the pipeline's interest in
// the batch; `pipeline` turns null when the pipeline goes away while the batch is suspended.
struct ConversionPipeline::Batch {
    // Once this is null, a resumed coroutine may use the Batch but no member of the pipeline.
    QPointer<ConversionPipeline> pipeline;
    // Requested by cancel(), by a newer batch and by the destructor. It interrupts nothing by
    // itself; the batch notices at its next checkpoint.
    std::stop_source stop;
    // Set when a newer batch takes over. The old one may still run for a while, but report and
    // record then ignore it.
    bool superseded = false;
};

// The refinement has a stop source of its own, so that cancel() can end the AI work while the
// batch goes on to build its document.
struct ConversionPipeline::AIStep {
    std::stop_source stop;
};

namespace {

// A checkpoint found the batch cancelled.
struct BatchCancelled {
};

// The pipeline was destroyed while the batch waited; nothing of it may be touched any more.
struct PipelineGone {
};

// All in lower case, because extract lowers a file's extension before it looks here.
const QStringList imageExtensions = {u"png"_s, u"jpg"_s, u"jpeg"_s, u"tif"_s, u"tiff"_s, u"heic"_s, u"bmp"_s};
const QString pdfExtension = u"pdf"_s;

// An image file's page is taken as if it had been scanned at this resolution.
constexpr double imagePageDPI = 150.0;

// What background work gave: its value or its failure.
template <typename Result>
struct Outcome {
    // Exactly one of the two is set: a value with a null error, or an error without a value.
    std::optional<Result> value;
    std::exception_ptr error;

    // Rethrows the background failure on the thread that calls this. The value is moved out, so
    // call it once.
    Result take()
    {
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*value);
    }
};

// Starts work on the thread pool, on copies; await the future on the main thread and take() its
// outcome there.
//
// Lambdas are made only outside coroutines and futures awaited only from named variables: g++ 12
// destroys a closure twice when it is a temporary of a co_await expression or a coroutine's
// argument.
template <typename Work>
QFuture<Outcome<std::invoke_result_t<Work>>> inBackground(Work work)
{
    using Result = std::invoke_result_t<Work>;
    // Every exception is caught inside the work and stored, so the future itself always finishes
    // with an Outcome. The lambda is mutable because calling the work may change its captured
    // copies.
    return QtConcurrent::run([work = std::move(work)]() mutable {
        try {
            return Outcome<Result>{work(), nullptr};
        } catch (...) {
            return Outcome<Result>{std::nullopt, std::current_exception()};
        }
    });
}

// Everything a document build needs, copied on the main thread.
struct ExportJob {
    ConversionResult result;
    PageFormat pageFormat;
    PageOrientation orientation;
    TypographySettings typography;
    OutputFormat outputFormat;
    std::optional<QUrl> customTemplate;
    QUrl target;
};

QFuture<Outcome<std::optional<QImage>>> startRendering(PDFPageRasterizer::PageContent content)
{
    return inBackground([content = std::move(content)] { return content.image(); });
}

// The true carries no information. Outcome keeps its value in an optional, which cannot hold void.
QFuture<Outcome<bool>> startExport(ExportJob job)
{
    return inBackground([job = std::move(job)] {
        DocxExporter::exportDocument(job.result, job.pageFormat, job.orientation, job.typography, job.outputFormat,
                                     job.customTemplate, job.target);
        return true;
    });
}

QString fileName(const QUrl &fileURL)
{
    return QFileInfo(fileURL.toLocalFile()).fileName();
}

// The name without its last extension; a name whose only point leads it keeps it.
QString baseName(const QString &name)
{
    const qsizetype point = name.lastIndexOf(u'.');
    // "a.tar.gz" gives "a.tar", while ".env" stays whole because its only point is at position 0.
    return point > 0 ? name.left(point) : name;
}

// Splits at the same point as baseName: "a.tar.gz" gives "gz". A name like ".env", one without a
// point or one that ends in a point gives an empty text.
QString extension(const QString &name)
{
    const qsizetype point = name.lastIndexOf(u'.');
    return point > 0 ? name.mid(point + 1) : QString();
}

QUrl folderOf(const QUrl &fileURL)
{
    return QUrl::fromLocalFile(QFileInfo(fileURL.toLocalFile()).absolutePath());
}

QUrl fileInFolder(const QUrl &folder, const QString &name)
{
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(name));
}

// One page with a block is enough; blank pages among others are no failure.
bool hasContent(const QList<ExtractedPage> &pages)
{
    return std::any_of(pages.cbegin(), pages.cend(), [](const ExtractedPage &page) { return !page.blocks.isEmpty(); });
}

// Blocks of a text layer that came without attributes: one line each, trimmed of horizontal
// white space, blank lines left out.
QList<TextBlock> plainTextBlocks(const QString &text)
{
    QStringList lines;
    for (const QString &line : Text::splitLines(text)) {
        const QString trimmed = Text::trimmedWhitespace(line);
        if (!trimmed.isEmpty()) {
            lines.append(trimmed);
        }
    }
    return LayoutAnalyzer::buildBlocksFromPlainLines(lines);
}

} // namespace

// --- Panels ---

QString PipelinePanels::savePanelTitle()
{
    return localized(L::save_panel_title);
}

QString PipelinePanels::savePanelPrompt()
{
    return localized(L::save_prompt);
}

QString PipelinePanels::folderPanelTitle()
{
    return localized(L::folder_panel_title);
}

QString PipelinePanels::folderPanelPrompt()
{
    return localized(L::choose_prompt);
}

// --- The pipeline ---

ConversionPipeline::ConversionPipeline(QObject *parent)
    : QObject(parent)
{
}

// Only asks the running batch to stop. The Batch itself lives on in its coroutines, which find the
// null pointer when they resume.
ConversionPipeline::~ConversionPipeline()
{
    if (m_runningBatch) {
        m_runningBatch->stop.request_stop();
    }
}

// The member is set before the signal, so a slot that asks the pipeline sees the new stage.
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

// Ends the batch by an exception at the points where stopping is possible. A destroyed pipeline is
// tested first: its destructor has also requested the stop, and BatchCancelled would lead run to
// report a stage on an object that is gone.
void ConversionPipeline::checkpoint(const Batch &batch)
{
    if (!batch.pipeline) {
        throw PipelineGone{};
    }
    if (batch.stop.stop_requested()) {
        throw BatchCancelled{};
    }
}

// Drops the stage of a superseded batch, which would otherwise overwrite what the newer batch
// shows.
void ConversionPipeline::report(const Batch &batch, const ConversionStage &stage)
{
    if (!batch.superseded) {
        setStage(stage);
    }
}

void ConversionPipeline::record(const Batch &batch, const QList<QUrl> &outputs)
{
    if (!batch.superseded) {
        setCompletedOutputs(outputs);
    }
}

// Starts a batch and takes over from one still running. The older batch is silenced and asked to
// stop but not waited for, so for a time both can be alive.
QCoro::Task<> ConversionPipeline::convertBatch(QList<QUrl> fileURLs, BatchMode mode, bool fromCamera)
{
    if (m_runningBatch) {
        m_runningBatch->superseded = true;
        m_runningBatch->stop.request_stop();
    }
    auto batch = std::make_shared<Batch>();
    batch->pipeline = this;
    m_runningBatch = batch;

    co_await run(batch, std::move(fileURLs), mode, fromCamera);

    // The pointer comes first because m_runningBatch is itself a member of the pipeline. If a
    // newer batch holds the slot by now, it must stay there so that cancel() still reaches it.
    if (batch->pipeline && m_runningBatch == batch) {
        m_runningBatch.reset();
    }
}

void ConversionPipeline::cancel()
{
    // During a refinement the button finishes the batch without AI: the corrections accepted so
    // far stay, the document is built, and no later file is refined.
    if (m_stage.kind() == ConversionStage::Kind::refiningWithAI) {
        // Set before the stop request, so that a late progress call from the refinement cannot
        // bring its stage back.
        m_skipAI = true;
        if (m_aiTask) {
            m_aiTask->stop.request_stop();
        }
        setStage(ConversionStage::buildingDocx());
        return;
    }
    // The stage does not change here. run reports the cancellation once the batch has reached a
    // checkpoint or ended in a failure.
    if (m_runningBatch) {
        m_runningBatch->stop.request_stop();
    }
}

QCoro::Task<> ConversionPipeline::run(BatchHandle batch, QList<QUrl> fileURLs, BatchMode mode, bool fromCamera)
{
    // Finishing without AI holds for one batch, so the flag is cleared at the start of the next.
    m_skipAI = false;
    report(*batch, ConversionStage::loading());
    record(*batch, {});

    // Stays empty when the batch ends normally, because runMerged and runSeparate report their own
    // last stage, done or idle.
    std::optional<ConversionStage> outcome;
    try {
        if (mode == BatchMode::oneOutputPerInput) {
            co_await runSeparate(batch, std::move(fileURLs), fromCamera);
        } else {
            co_await runMerged(batch, std::move(fileURLs), fromCamera);
        }
    } catch (const PipelineGone &) {
        // Leaves without a report, since there is no pipeline left to hold the stage.
        co_return;
    } catch (const BatchCancelled &) {
        outcome = ConversionStage::cancelled();
    } catch (const PagoraError &error) {
        outcome = ConversionStage::failed(error.localizedDescription());
    } catch (const std::exception &error) {
        outcome = ConversionStage::failed(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        outcome = ConversionStage::failed(u"The operation couldn\u2019t be completed."_s);
    }
    // A failure can arrive after the pipeline went away (an OCR that was under way).
    if (!outcome || !batch->pipeline) {
        co_return;
    }
    // Cancellation wins over whatever failure ended the batch after it.
    if (batch->stop.stop_requested()) {
        outcome = ConversionStage::cancelled();
    }
    report(*batch, *outcome);
}

// Reads every file before it asks for a target, so an unreadable input fails the batch before a
// panel appears. The pages of all files go into one list and are built as one document.
QCoro::Task<> ConversionPipeline::runMerged(BatchHandle batch, QList<QUrl> fileURLs, bool fromCamera)
{
    QList<ExtractedPage> pages;
    int pageNumber = 1;
    std::optional<std::pair<PageFormat, PageOrientation>> format;

    for (const QUrl &fileURL : fileURLs) {
        const ConversionResult result = co_await extract(batch, fileURL);
        // Only the first file decides the paper of the merged document.
        if (!format) {
            format = resolveFormat(result);
        }
        const QString sourceName = fileName(fileURL);
        for (const ExtractedPage &page : result.pages) {
            // Numbers run on across files: inputs of 3 and 2 pages give pages 1 to 5. The source
            // name is kept on each page, since the merged result has only one name for all.
            pages.append(ExtractedPage{.pageNumber = pageNumber++,
                                       .blocks = page.blocks,
                                       .usedOCR = page.usedOCR,
                                       .sourceFileName = sourceName});
        }
    }
    // Also catches an empty list of files. Past this line there is at least one file, so
    // constFirst() and the format used below exist.
    if (!hasContent(pages)) {
        throw ConversionError::noContentExtracted();
    }

    report(*batch, ConversionStage::buildingDocx());
    const QUrl &first = fileURLs.constFirst();
    std::optional<QUrl> target;
    if (fromCamera) {
        target = co_await pickSaveLocation(batch, cameraOutputName(), documentsDirectory());
    } else if (AppSettings::shared().saveToInputLocation()) {
        target = uniqueURL(fileInFolder(folderOf(first), defaultOutputName(first, mergeSuffix)));
    } else {
        target = co_await pickSaveLocation(batch, defaultOutputName(first, mergeSuffix), std::nullopt);
    }
    // No target means that the panel was dismissed or that no panels are set. That is not a
    // failure, and the batch returns to idle.
    if (!target) {
        report(*batch, ConversionStage::idle());
        co_return;
    }

    // The panel may have been open for long; a cancellation made meanwhile takes effect before
    // anything is written.
    checkpoint(*batch);
    ConversionResult merged;
    merged.sourceFileName = baseName(fileName(first));
    merged.pages = std::move(pages);
    // Stored as detected values so that exportDocument, which calls resolveFormat again, arrives
    // at the first file's paper unless the manual mode is on.
    merged.detectedFormat = format->first;
    merged.detectedOrientation = format->second;
    co_await exportDocument(batch, merged, *target);

    // Recorded before the done stage, which is built from m_completedOutputs.
    record(*batch, {*target});
    if (!batch->superseded) {
        Q_EMIT documentWritten(*target, merged);
    }
    report(*batch, ConversionStage::done(m_completedOutputs));
}

// Extracts, places and writes one file before it turns to the next. When a later file fails or the
// batch is cancelled, the documents already written stay on disk and in the list of outputs.
QCoro::Task<> ConversionPipeline::runSeparate(BatchHandle batch, QList<QUrl> fileURLs, bool fromCamera)
{
    std::optional<QUrl> destination;
    // The folder is asked for once, ahead of the work, and then serves all inputs. A dismissed
    // panel ends the batch before any file is read.
    if (!fromCamera && !AppSettings::shared().saveToInputLocation()) {
        destination = co_await pickDestinationFolder(batch);
        if (!destination) {
            report(*batch, ConversionStage::idle());
            co_return;
        }
    }

    for (const QUrl &fileURL : fileURLs) {
        ConversionResult result = co_await extract(batch, fileURL);
        // A single input without content ends the whole batch, not just its own turn.
        if (!hasContent(result.pages)) {
            throw ConversionError::noContentExtracted();
        }
        checkpoint(*batch);
        report(*batch, ConversionStage::buildingDocx());

        const QString name = defaultOutputName(fileURL, {});
        std::optional<QUrl> target;
        if (fromCamera) {
            target = co_await pickSaveLocation(batch, cameraOutputName(), documentsDirectory());
        } else if (destination) {
            // Inputs from different folders may share a name. The first document is already
            // written when the second is placed, so "x" is found taken and the second becomes "x
            // 2".
            target = uniqueURL(fileInFolder(*destination, name));
        } else if (AppSettings::shared().saveToInputLocation()) {
            // Read again for every input: switching it off during a batch takes effect here.
            target = uniqueURL(fileInFolder(folderOf(fileURL), name));
        } else {
            // Reached when saving next to the input was on at the start, so no folder was picked,
            // and has been switched off since. Each remaining input then asks for its own place.
            target = co_await pickSaveLocation(batch, name, std::nullopt);
        }
        // Dismissing the panel also gives up the inputs still to come.
        if (!target) {
            report(*batch, ConversionStage::idle());
            co_return;
        }

        checkpoint(*batch);
        co_await exportDocument(batch, result, *target);
        // Adds to the list, which run emptied at the start of the batch.
        record(*batch, m_completedOutputs + QList<QUrl>{*target});
        if (!batch->superseded) {
            Q_EMIT documentWritten(*target, result);
        }
    }
    report(*batch, ConversionStage::done(m_completedOutputs));
}

// Chooses the reader by the extension alone, without looking into the file, and then refines the
// pages. The steps awaited here throw PipelineGone when the pipeline disappears, so the members
// used in between still exist.
QCoro::Task<ConversionResult> ConversionPipeline::extract(BatchHandle batch, QUrl fileURL)
{
    const QString kind = extension(fileName(fileURL)).toLower();
    ConversionResult result;
    if (kind == pdfExtension) {
        result = co_await convertPDF(batch, fileURL);
    } else if (imageExtensions.contains(kind)) {
        result = co_await convertImage(batch, fileURL);
    } else {
        throw ConversionError::unsupportedFile();
    }

    // Once the user has finished a batch without AI, later files skip this step; their text is
    // used as it was read.
    if (!m_skipAI) {
        result.pages = co_await refineWithAI(batch, std::move(result.pages));
    }

    // Notices a cancellation made during the last page's OCR or the refinement, before the caller
    // uses the result.
    checkpoint(*batch);
    co_return result;
}

std::function<void(int, int)> ConversionPipeline::aiProgress(const BatchHandle &batch)
{
    // Holds the batch, whose pointer to the pipeline turns null when the pipeline goes. A batch
    // that has been superseded shows nothing; once the user finished without AI, nothing shows.
    return [batch](int chunk, int total) {
        ConversionPipeline *pipeline = batch->pipeline;
        if (pipeline && !pipeline->m_skipAI) {
            pipeline->report(*batch, ConversionStage::refiningWithAI(chunk, total));
        }
    };
}

QCoro::Task<QList<ExtractedPage>> ConversionPipeline::refineWithAI(BatchHandle batch, QList<ExtractedPage> pages)
{
    // Each file gets a fresh step, because a stop source that has been triggered cannot be reset.
    const auto step = std::make_shared<AIStep>();
    m_aiTask = step;
    const AIRefinementService::Progress progress = aiProgress(batch);
    QCoro::Task<QList<ExtractedPage>> refining =
        AIRefinementService::refine(std::move(pages), AppSettings::shared(), progress, step->stop.get_token());
    QList<ExtractedPage> refined = co_await std::move(refining);
    // Comes before m_aiTask is touched, which would be gone along with the pipeline.
    if (!batch->pipeline) {
        throw PipelineGone{};
    }
    // A newer batch's refinement may have taken the slot meanwhile; that one stays cancellable.
    if (m_aiTask == step) {
        m_aiTask.reset();
    }
    co_return refined;
}

// Goes through the pages in order and takes each from its text layer if it has one, otherwise from
// OCR of the drawn page. The layout passes run only once all pages are there.
QCoro::Task<ConversionResult> ConversionPipeline::convertPDF(BatchHandle batch, QUrl fileURL)
{
    const double dpi = rasterizingDPI(AppSettings::shared().imageQuality());
    // The records draw their images only when asked, so a long scan holds one page image at a
    // time: each is drawn when its page comes up and dropped once it has been recognized.
    const QList<PDFPageRasterizer::PageContent> contents = PDFPageRasterizer::loadPages(fileURL, dpi);
    const int total = static_cast<int>(contents.size());

    ConversionResult result;
    result.sourceFileName = fileName(fileURL);
    for (const PDFPageRasterizer::PageContent &content : contents) {
        // Cancelling takes effect between pages; a page already begun is finished first.
        checkpoint(*batch);
        // The first page decides the paper for the whole file, even if later pages differ in size.
        if (!result.detectedFormat) {
            const std::pair<PageFormat, PageOrientation> format =
                PageFormatDetector::detect(content.widthPt, content.heightPt);
            result.detectedFormat = format.first;
            result.detectedOrientation = format.second;
        }

        ExtractedPage page;
        page.pageNumber = content.pageNumber;
        // A text layer that is not empty spares drawing and OCR. Blocks come from the attributed
        // text where there is one, else from the plain lines.
        if (content.embeddedText && !content.embeddedText->isEmpty()) {
            report(*batch, ConversionStage::extractingText(content.pageNumber, total));
            page.blocks = content.attributedText ? PDFTextFormatting::buildBlocks(*content.attributedText)
                                                 : plainTextBlocks(*content.embeddedText);
        } else if (content.hasImage()) {
            report(*batch, ConversionStage::runningOCR(content.pageNumber, total));
            QFuture<Outcome<std::optional<QImage>>> rendering = startRendering(content);
            Outcome<std::optional<QImage>> rendered = co_await rendering;
            // Checked before take(), so a drawing error that arrives after the pipeline's end is
            // dropped.
            if (!batch->pipeline) {
                throw PipelineGone{};
            }
            std::optional<QImage> image = rendered.take();
            // A page that cannot be drawn after all is a page without content.
            if (image) {
                page.blocks = co_await ocrBlocks(batch, std::move(*image));
                page.usedOCR = true;
            }
        }
        // A page without text or image is added with no blocks, so the list keeps one entry per
        // page of the file.
        result.pages.append(std::move(page));
    }

    // Each pass takes the whole list that the one before it returned, so none of them can run
    // inside the loop.
    result.pages = LayoutAnalyzer::reconcileSectionMarkers(result.pages);
    result.pages = LayoutAnalyzer::stripRunningHeadersFooters(result.pages);
    result.pages = LayoutAnalyzer::mergeAcrossPageBreaks(result.pages);
    co_return result;
}

QCoro::Task<ConversionResult> ConversionPipeline::convertImage(BatchHandle batch, QUrl fileURL)
{
    std::optional<QImage> image = ImageOrientation::loadUprightCGImage(fileURL);
    if (!image) {
        throw ConversionError::unsupportedFile();
    }
    // Pixels become points at 72 to the inch: 1240 by 1754 pixels at 150 dpi give 595.2 by 841.92
    // points, which is A4. Both sizes are read before the image is moved into the OCR below.
    const double widthPt = image->width() / imagePageDPI * 72.0;
    const double heightPt = image->height() / imagePageDPI * 72.0;

    report(*batch, ConversionStage::runningOCR(1, 1));
    QList<TextBlock> blocks = co_await ocrBlocks(batch, std::move(*image));

    ExtractedPage page;
    page.blocks = std::move(blocks);
    page.usedOCR = true;
    const std::pair<PageFormat, PageOrientation> format = PageFormatDetector::detect(widthPt, heightPt);
    ConversionResult result;
    result.sourceFileName = fileName(fileURL);
    result.pages.append(std::move(page));
    result.detectedFormat = format.first;
    result.detectedOrientation = format.second;
    co_return result;
}

// Adds the check for a destroyed pipeline to the recognition, so that callers can go on using
// members. An exception from PageOCR itself passes by this check, which is why run tests the
// pointer again.
QCoro::Task<QList<TextBlock>> ConversionPipeline::ocrBlocks(BatchHandle batch, QImage image)
{
    QList<TextBlock> blocks = co_await PageOCR::ocrBlocks(std::move(image));
    if (!batch->pipeline) {
        throw PipelineGone{};
    }
    co_return blocks;
}

QCoro::Task<std::optional<QUrl>> ConversionPipeline::pickSaveLocation(BatchHandle batch, QString suggestedName,
                                                                       std::optional<QUrl> defaultDirectory)
{
    // Without panels the answer is the same as for a dismissed one, and the caller goes back to
    // idle.
    if (!m_panels) {
        co_return std::nullopt;
    }
    std::optional<QUrl> answer = co_await m_panels->pickSaveLocation(std::move(suggestedName), std::move(defaultDirectory));
    // The pipeline may be destroyed while the panel is open; an answer given after that is thrown
    // away.
    if (!batch->pipeline) {
        throw PipelineGone{};
    }
    co_return answer;
}

// Follows the same rules as pickSaveLocation: none without panels or after a dismissal, and
// PipelineGone if the pipeline ended during the wait.
QCoro::Task<std::optional<QUrl>> ConversionPipeline::pickDestinationFolder(BatchHandle batch)
{
    if (!m_panels) {
        co_return std::nullopt;
    }
    std::optional<QUrl> answer = co_await m_panels->pickDestinationFolder();
    if (!batch->pipeline) {
        throw PipelineGone{};
    }
    co_return answer;
}

// Gathers the settings on the calling thread and builds the document on the pool from those
// copies. A setting changed after the job has started no longer affects this document.
QCoro::Task<> ConversionPipeline::exportDocument(BatchHandle batch, ConversionResult result, QUrl target)
{
    const AppSettings &settings = AppSettings::shared();
    // Has to come before the job, which moves the result away.
    const std::pair<PageFormat, PageOrientation> format = resolveFormat(result);
    ExportJob job{.result = std::move(result),
                  .pageFormat = format.first,
                  .orientation = format.second,
                  .typography = settings.typography(),
                  .outputFormat = settings.outputFormat(),
                  .customTemplate = settings.customTemplateURL(),
                  .target = std::move(target)};

    QFuture<Outcome<bool>> building = startExport(std::move(job));
    Outcome<bool> built = co_await building;
    if (!batch->pipeline) {
        throw PipelineGone{};
    }
    // Called only for its effect of rethrowing a failed build; the value says nothing.
    built.take();
}

// --- Names and places ---

QString ConversionPipeline::outputExtension()
{
    // The raw text of the output format doubles as the file extension.
    return Enums::rawValue(AppSettings::shared().outputFormat());
}

QString ConversionPipeline::cameraOutputName()
{
    return cameraOutputName(QDateTime::currentDateTime());
}

// Uses local time down to the second, with year first so that names sort by time. The name is not
// checked against existing files, since it only serves as a suggestion in the save panel.
QString ConversionPipeline::cameraOutputName(const QDateTime &moment)
{
    return u"Scan-"_s + moment.toLocalTime().toString(u"yyyy-MM-dd_HHmmss"_s) + u'.' + outputExtension();
}

std::optional<QUrl> ConversionPipeline::documentsDirectory()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty path means that the system names no such folder; the panel is then given no
    // starting place.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(path);
}

// Only the last extension is replaced: "report.final.pdf" keeps "report.final", followed by the
// suffix, a point and the output extension.
QString ConversionPipeline::defaultOutputName(const QUrl &fileURL, QStringView suffix)
{
    return baseName(fileName(fileURL)) + suffix + u'.' + outputExtension();
}

// Returns the address unchanged if nothing is there, else the first free numbered name. With
// "a.docx" and "a 2.docx" present the loop tries 2, then returns "a 3.docx". Nothing is created,
// so a name counts as taken only once its file has been written.
QUrl ConversionPipeline::uniqueURL(const QUrl &url)
{
    const QFileInfo info(url.toLocalFile());
    if (!info.exists()) {
        return url;
    }
    const QDir folder = info.dir();
    const QString name = info.fileName();
    const QString base = baseName(name);
    const QString ext = extension(name);
    for (int n = 2;; ++n) {
        QString candidate = base + u' ' + QString::number(n);
        // A name without an extension must not end in a bare point: "notes" becomes "notes 2".
        if (!ext.isEmpty()) {
            candidate += u'.' + ext;
        }
        const QString path = folder.filePath(candidate);
        if (!QFileInfo::exists(path)) {
            return QUrl::fromLocalFile(path);
        }
    }
}

// --- Settings of a conversion ---

double ConversionPipeline::rasterizingDPI(ImageQuality quality) noexcept
{
    // The value sets the pixel size of drawn pages: an A4 width of 595 points is about 1240 pixels
    // at 150 dpi and 2479 at 300.
    switch (quality) {
    case ImageQuality::draft:
        return 100;
    case ImageQuality::standard:
        return 150;
    case ImageQuality::high:
        return 220;
    case ImageQuality::maximum:
        return 300;
    }
    // Reached only by a value outside the enumeration, which is then treated like high.
    return 220;
}

// Manual mode ignores what was detected. Otherwise format and orientation fall back to the
// settings separately, so a result with only one of them detected keeps that one.
std::pair<PageFormat, PageOrientation> ConversionPipeline::resolveFormat(const ConversionResult &result)
{
    const AppSettings &settings = AppSettings::shared();
    if (settings.formatDetectionMode() == FormatDetectionMode::manual) {
        return {settings.pageFormat(), settings.pageOrientation()};
    }
    return {result.detectedFormat.value_or(settings.pageFormat()),
            result.detectedOrientation.value_or(settings.pageOrientation())};
}

