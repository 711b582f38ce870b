/*
 * Sends a page image to one of two recognizers and converts the answer to text blocks. Tesseract
 * returns plain text, which is split into lines, whereas the line recognizer returns positioned
 * lines for layout analysis. Languages and engine are copied from the settings before the first
 * suspension, so a change made during recognition affects only later calls.
 */
#include "PageOCR.h"

#include "Engine/LayoutAnalyzer.h"
#include "Engine/TesseractOCR.h"
#include "Engine/VisionOCR.h"
#include "Models/AppSettings.h"
#include "Models/OCRLanguageCatalogue.h"
#include "Models/TextUtils.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QtConcurrent>

namespace PageOCR {

namespace {

// An image that cannot be encoded goes to Tesseract as an empty file, which the program rejects.
QByteArray pngData(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        return {};
    }
    return data;
}

QCoro::Task<QList<TextBlock>> tesseractBlocks(QImage image, QStringList codes)
{
    struct Outcome {
        QString text;
        std::exception_ptr error;
    };
    // Named locals around every co_await: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<Outcome> future = QtConcurrent::run([image = std::move(image), codes = std::move(codes)] {
        try {
            return Outcome{TesseractOCR::recognizeText(pngData(image), codes), nullptr};
        } catch (...) {
            return Outcome{{}, std::current_exception()};
        }
    });
    const Outcome outcome = co_await future;
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    co_return LayoutAnalyzer::buildBlocksFromPlainLines(Text::splitLines(outcome.text));
}

} // namespace

QStringList mapToVisionCodes(const QStringList &codes)
{
    QStringList tags;
    for (const QString &code : codes) {
        if (const OCRLanguage *language = OCRLanguageCatalogue::entryForCode(code)) {
            tags.append(language->visionCode);
        }
    }
    return tags;
}

QCoro::Task<QList<TextBlock>> ocrBlocks(QImage image)
{
    const AppSettings &settings = AppSettings::shared();
    const QStringList codes = settings.ocrLanguages();
    const OCREngine engine = settings.ocrEngine();

    if (engine == OCREngine::tesseract) {
        QCoro::Task<QList<TextBlock>> blocks = tesseractBlocks(std::move(image), codes);
        co_return co_await blocks;
    }
    // Here the tags are passed on without asking which are supported, and an error goes straight
    // to the caller.
    if (engine == OCREngine::appleVision) {
        const QStringList tags = mapToVisionCodes(codes);
        QCoro::Task<QList<OCRLine>> recognition = VisionOCR::recognizeLines(image, tags);
        const QList<OCRLine> lines = co_await recognition;
        co_return LayoutAnalyzer::buildBlocks(lines);
    }

    const QStringList tags = mapToVisionCodes(codes);
    const QStringList languages = VisionOCR::supportedLanguages(tags);
    if (!languages.isEmpty()) {
        // Set only on success: a page where no lines were found holds an empty list and does not
        // start Tesseract. The fallback stands after the try block because co_await is not allowed
        // inside a catch handler.
        std::optional<QList<OCRLine>> lines;
        try {
            // The image is not moved here, since the fallback below still needs it.
            QCoro::Task<QList<OCRLine>> recognition = VisionOCR::recognizeLines(image, languages);
            lines = co_await recognition;
        } catch (...) {
            // Automatic mode falls back to Tesseract without a trace of this failure.
        }
        if (lines) {
            co_return LayoutAnalyzer::buildBlocks(*lines);
        }
    }
    QCoro::Task<QList<TextBlock>> blocks = tesseractBlocks(std::move(image), codes);
    co_return co_await blocks;
}

} // namespace PageOCR
