#pragma once

#include "AIProvider.h"
#include "Models/DocumentModels.h"
#include "Models/PagoraError.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class AppSettings;

// The AI pass over the pages of one file: selected blocks go, numbered, to the configured model,
// and what it proposes is merged back under strict rules. A text change is taken only when it is
// small enough to be a recognition typo, a heading level only inside 1 to 6; the model can neither
// add, remove nor reorder blocks, nor touch any formatting but the heading flag and level.
//
// Nothing here fails a conversion: every failure is written as one line to standard output and the
// pass goes on with the next chunk, or returns the pages as they stand.
namespace AIRefinementService {

// One correction as the model returns it.
struct RefinedBlock {
    qint64 index = 0; // position of the block inside the request, from 0
    std::optional<QString> text;
    std::optional<qint64> headingLevel;
    std::optional<bool> isHeading;

    friend bool operator==(const RefinedBlock &, const RefinedBlock &) = default;
};

// An answer that is JSON but not an array of corrections (no array, a missing "index", a value of
// the wrong kind).
class AnswerFormatError final : public PagoraError
{
public:
    QString localizedDescription() const override;
};

// The request that was in flight when the pass was cancelled.
class RequestCancelledError final : public PagoraError
{
public:
    QString localizedDescription() const override;
};

// The fixed German instructions sent with every request, whatever the interface language.
QString refinementSystemPrompt();

// At most this many blocks of one file are refined; later ones stay as they are.
inline constexpr int maxCandidates = 400;

// Called on the main thread before each chunk is sent: (chunk from 1, number of chunks).
using Progress = std::function<void(int chunk, int total)>;

// Refines the pages of one file on the main thread and returns them with the same pages and
// blocks in the same order. Returns them unchanged, silently, while refinement is switched off or
// the chosen method lacks what it needs.
//
// Cancellation is cooperative: `stop` is checked before each chunk, and a request in flight when
// it is requested counts as failed; the corrections accepted so far are kept.
QCoro::Task<QList<ExtractedPage>> refine(QList<ExtractedPage> pages, const AppSettings &settings, Progress progress,
                                         std::stop_token stop = {});

// Whether replacing `oldText` by `newText` is small enough to be a recognition typo: an edit
// distance over user-perceived characters (compared after canonical composition) of at most 2 for
// texts of up to 9 characters, a fifth of the old length from 10 characters on.
bool isTypoFix(const QString &oldText, const QString &newText);

// Where the pass gets its provider; the factory unless a test puts its own in place.
using ProviderMaker = std::function<std::unique_ptr<AIProvider>(const AppSettings &)>;
void overrideProviderMaker(std::optional<ProviderMaker> maker);

} // namespace AIRefinementService
