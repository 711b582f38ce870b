#include "VisionOCR.h"

#include "Engine/ResourceLocator.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <mutex>
#include <optional>

namespace VisionOCR {

namespace {

std::mutex recognizerMutex;
std::shared_ptr<TextRecognizer> replacementRecognizer;

std::shared_ptr<TextRecognizer> shippedRecognizer()
{
    // One for the whole process, so that its started engine serves every page.
    static const auto shipped = std::make_shared<TesseractTextRecognizer>(
        ResourceLocator::resourcePath(ResourceLocator::tessdataPath),
        ResourceLocator::languageDownloadDirectory().toLocalFile());
    return shipped;
}

struct Outcome {
    QList<OCRLine> lines;
    std::exception_ptr error;
};

} // namespace

std::shared_ptr<TextRecognizer> recognizer()
{
    {
        const std::scoped_lock lock(recognizerMutex);
        if (replacementRecognizer) {
            return replacementRecognizer;
        }
    }
    return shippedRecognizer();
}

void setRecognizer(std::shared_ptr<TextRecognizer> replacement)
{
    const std::scoped_lock lock(recognizerMutex);
    replacementRecognizer = std::move(replacement);
}

QList<OCRLine> recognizeLinesBlocking(TextRecognizer &recognizer, const QImage &image, const QStringList &languages)
{
    // The recognizer may report through its completion and by throwing, possibly both: the first
    // outcome decides and any later one is ignored.
    std::optional<Outcome> outcome;
    try {
        recognizer.perform(image, languages, [&outcome](QList<TextObservation> observations, std::exception_ptr error) {
            if (outcome) {
                return;
            }
            if (error) {
                outcome = Outcome{{}, error};
                return;
            }
            QList<OCRLine> lines;
            for (const TextObservation &observation : observations) {
                if (observation.candidates.isEmpty()) {
                    continue;
                }
                const TextCandidate &best = observation.candidates.first();
                lines.append(OCRLine{best.string, observation.boundingBox, best.confidence});
            }
            outcome = Outcome{std::move(lines), nullptr};
        });
    } catch (...) {
        if (!outcome) {
            outcome = Outcome{{}, std::current_exception()};
        }
    }
    if (!outcome) {
        throw TextRecognitionError(QStringLiteral("The text recognizer ended without a result."));
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    return std::move(outcome->lines);
}

QCoro::Task<QList<OCRLine>> recognizeLines(QImage image, QStringList languages)
{
    // Exceptions are carried across the thread by hand: the future passes on only its own kind.
    // The future is a named local: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<Outcome> future = QtConcurrent::run([engine = recognizer(), image, languages] {
        try {
            return Outcome{recognizeLinesBlocking(*engine, image, languages), nullptr};
        } catch (...) {
            return Outcome{{}, std::current_exception()};
        }
    });
    const Outcome outcome = co_await future;
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    co_return outcome.lines;
}

QStringList supportedLanguages(const QStringList &languages) noexcept
{
    QStringList supported;
    try {
        supported = recognizer()->supportedLanguages();
    } catch (...) {
        return {};
    }
    QStringList requested;
    for (const QString &tag : languages) {
        if (supported.contains(tag)) {
            requested.append(tag);
        }
    }
    return requested.isEmpty() ? supported : requested;
}

} // namespace VisionOCR
