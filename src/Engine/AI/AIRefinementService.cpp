/*
 * Sends selected text blocks to a language model in chunks and merges the accepted corrections
 * into the pages. refine() drives the pass: it chooses candidates, numbers each chunk into a
 * prompt, waits in ask() for the answer or a cancellation, then parses and applies it. The number
 * a block gets in the prompt is its position in the chunk, and the same chunk list must be used to
 * resolve the answer. An answer is parsed completely before anything is applied, so a malformed
 * one changes no block.
 */
#include "AIRefinementService.h"

#include "AIConfiguration.h"
#include "AIProviderError.h"
#include "AIProviderFactory.h"
#include "Engine/OCRSpellFilter.h"
#include "Models/AppSettings.h"
#include "Platform/SpellChecker.h"
#include "Models/TextUtils.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringEncoder>

#include <coroutine>
#include <cstdio>
#include <exception>

using namespace Qt::StringLiterals;

namespace AIRefinementService {

namespace {

// The single override slot, shared by overrideProviderMaker() and makeProvider(). As a
// function-local static it is initialised at first use, so it does not depend on the order in
// which other statics are set up.
std::optional<ProviderMaker> &providerMakerOverride()
{
    static std::optional<ProviderMaker> maker;
    return maker;
}

std::unique_ptr<AIProvider> makeProvider(const AppSettings &settings)
{
    if (const std::optional<ProviderMaker> &maker = providerMakerOverride()) {
        return (*maker)(settings);
    }
    return AIProviderFactory::makeProvider(settings);
}

// A block of the page list, copied when it was chosen.
struct Candidate {
    // The two positions lead back to the live block when a correction is applied. They stay valid
    // during the pass because blocks are changed in place and none is inserted or removed.
    qsizetype pageIndex = 0;
    qsizetype blockIndex = 0;
    // Only the prompt is built from this copy; corrections are compared with the live block.
    TextBlock block;
};

// One line on standard output; the pass keeps no log file. Only error descriptions go here, never
// a key or a prompt.
void writeLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    // Flushed at once, since standard output is usually buffered when it goes to a pipe or a file
    // and the line would otherwise appear late.
    std::fflush(stdout);
}

// Rethrows the stored exception to find out its type. A PagoraError supplies its own description,
// other standard exceptions their what() text, and anything else a general sentence.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PagoraError &e) {
        return e.localizedDescription();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return u"The operation couldn\u2019t be completed."_s;
    }
}

// Whether every spell-check language finds a misspelled word in `text`; the first language that
// finds none settles it.
bool flaggedInEveryLanguage(const QString &text, const QStringList &languages)
{
    // A block correct in one language is normally flagged in the others. With German and English
    // set, an English block passes the English check and is left out, although the German check
    // finds errors in it.
    for (const QString &language : languages) {
        if (!SpellChecker::shared().firstMisspelledWord(text, language)) {
            return false;
        }
    }
    return true;
}

// Without typosOnly every block of every page is chosen. With it, only blocks of OCR pages are,
// narrowed by the spell check; an empty language list switches that check off rather than
// excluding everything. The result is in page and block order, which decides which blocks survive
// the limit in refine().
QList<Candidate> collectCandidates(const QList<ExtractedPage> &pages, bool typosOnly, const QStringList &languages)
{
    QList<Candidate> candidates;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // Text from a PDF's text layer has no recognition typos to fix.
        if (typosOnly && !pages[p].usedOCR) {
            continue;
        }
        const QList<TextBlock> &blocks = pages[p].blocks;
        for (qsizetype b = 0; b < blocks.size(); ++b) {
            if (!typosOnly || languages.isEmpty() || flaggedInEveryLanguage(blocks[b].text, languages)) {
                candidates.append({p, b, blocks[b]});
            }
        }
    }
    return candidates;
}

// Writes one entry per block, for example "[0] (heading H2): Summary". Numbering starts at 0 in
// each chunk, and applyCorrections() relies on it. A known level takes precedence over the bare
// heading flag. The block text is inserted unescaped, so a text with line breaks spans several
// lines.
QString buildPrompt(const QList<Candidate> &chunk)
{
    QStringList lines;
    lines.reserve(chunk.size());
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        const TextBlock &block = chunk[i].block;
        QString label;
        if (block.headingLevel) {
            label = u"heading H"_s + QString::number(*block.headingLevel);
        } else if (block.isHeading) {
            label = u"heading (Ebene unklar)"_s;
        } else {
            label = u"Flie\u00dftext"_s;
        }
        lines.append(u'[' + QString::number(i) + u"] ("_s + label + u"): "_s + block.text);
    }
    return lines.join(u'\n');
}

// A JSON number that is a whole number; anything else is the wrong kind.
qint64 integerValue(const QJsonValue &value)
{
    if (!value.isDouble()) {
        throw AnswerFormatError();
    }
    const double number = value.toDouble();
    // The cast drops the fraction, so a fractional number no longer equals itself: 2.5 becomes 2
    // and is refused, while 3.0 stays 3 and is accepted.
    if (number != static_cast<double>(static_cast<qint64>(number))) {
        throw AnswerFormatError();
    }
    return static_cast<qint64>(number);
}

// Checks one array element strictly: a field of the wrong kind throws, and parseResponse() then
// gives up the whole answer. Absent optional fields stay unset, which applyCorrections() reads as
// "leave this alone". Ranges are not checked here but when the correction is applied.
RefinedBlock refinedBlock(const QJsonValue &value)
{
    if (!value.isObject()) {
        throw AnswerFormatError();
    }
    const QJsonObject object = value.toObject();
    // A null counts as absent, also for the index, which must be there.
    const auto present = [&object](const QString &key) { return object.contains(key) && !object.value(key).isNull(); };

    if (!present(u"index"_s)) {
        throw AnswerFormatError();
    }
    RefinedBlock block;
    block.index = integerValue(object.value(u"index"));
    if (present(u"text"_s)) {
        if (!object.value(u"text").isString()) {
            throw AnswerFormatError();
        }
        block.text = object.value(u"text").toString();
    }
    if (present(u"headingLevel"_s)) {
        block.headingLevel = integerValue(object.value(u"headingLevel"));
    }
    if (present(u"isHeading"_s)) {
        if (!object.value(u"isHeading").isBool()) {
            throw AnswerFormatError();
        }
        block.isHeading = object.value(u"isHeading").toBool();
    }
    return block;
}

// Models wrap the array in a code fence or in sentences; the array itself is what counts.
QList<RefinedBlock> parseResponse(const QString &answer)
{
    static const QString fence = u"```"_s;
    QString text = Text::trimmedWhitespaceAndLineBreaks(answer);
    if (text.startsWith(fence)) {
        text.replace(fence + u"json"_s, QString());
        text.replace(fence, QString());
        text = Text::trimmedWhitespaceAndLineBreaks(text);
    }
    // Takes everything from the first "[" to the last "]", both included: with the brackets at 5
    // and 20, 16 characters remain. When no such pair exists the text goes to the parser as it is
    // and the error arises there.
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = text.lastIndexOf(u']');
    if (open >= 0 && close >= 0 && open < close) {
        text = text.mid(open, close - open + 1);
    }

    // Stateless makes an incomplete surrogate pair at the end count as an error instead of being
    // held back for a further call.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        throw AIProviderError::invalidResponse(answer);
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw JSONReadError(parseError);
    }
    if (!document.isArray()) {
        throw AnswerFormatError();
    }
    QList<RefinedBlock> blocks;
    const QJsonArray array = document.array();
    for (const QJsonValue &value : array) {
        blocks.append(refinedBlock(value));
    }
    return blocks;
}

void applyCorrections(QList<ExtractedPage> &pages, const QList<Candidate> &chunk, const QList<RefinedBlock> &fixes)
{
    for (const RefinedBlock &fix : fixes) {
        // The model may invent numbers: in a chunk of 20, -1 and 20 are both skipped without
        // affecting the other corrections.
        if (fix.index < 0 || fix.index >= chunk.size()) {
            continue;
        }
        const Candidate &candidate = chunk[static_cast<qsizetype>(fix.index)];
        TextBlock &block = pages[candidate.pageIndex].blocks[candidate.blockIndex];
        // Compared with the live text, so a second entry for the same index is measured against
        // the result of the first. A rejected text does not stop the heading fields of the same
        // entry from being applied.
        if (fix.text && !fix.text->isEmpty() && isTypoFix(block.text, *fix.text)) {
            block.text = *fix.text;
        }
        // A level implies a heading, so the flag is set along with it. A level outside the range,
        // such as 0 or 7, is ignored and the block keeps its old one.
        if (fix.headingLevel && *fix.headingLevel >= 1 && *fix.headingLevel <= 6) {
            block.headingLevel = static_cast<int>(*fix.headingLevel);
            block.isHeading = true;
        }
        // After the level, so that a level with "isHeading" false still leaves a body block.
        if (fix.isHeading) {
            block.isHeading = *fix.isHeading;
            if (!*fix.isHeading) {
                block.headingLevel.reset();
            }
        }
    }
}

// One request, raced against the pass's cancellation: whichever comes first settles it. The
// request runs on in its own coroutine when it loses; its answer is then dropped.
struct Race {
    std::coroutine_handle<> waiter;
    bool settled = false;
    bool cancelled = false;
    QString answer;
    std::exception_ptr error;

    // Only the first call has an effect, so the waiter is resumed at most once. Without a waiter
    // it merely sets the flag, which await_ready() sees later. There is no lock: answer and
    // cancellation must arrive on the thread that runs the pass.
    void settle()
    {
        if (settled) {
            return;
        }
        settled = true;
        if (const std::coroutine_handle<> handle = std::exchange(waiter, {})) {
            // Through the event loop: a cancellation arrives inside the caller's cancel(), which
            // must not run the rest of the pass.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
    }
};

struct RaceAwaiter {
    std::shared_ptr<Race> race;

    // True when the race was settled before the wait began, for instance because the stop was
    // already requested when the callback was registered. Suspending then would wait forever, as
    // settle() does nothing a second time.
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiter = handle; }
    void await_resume() const noexcept {}
};

struct CancelRace {
    std::shared_ptr<Race> race;

    void operator()() const
    {
        race->cancelled = true;
        race->settle();
    }
};

// Coroutines here take no temporaries and make no lambdas: g++ 12 destroys a temporary of a
// co_await expression, or a closure made inside a coroutine, twice.
QCoro::Task<> sendRequest(std::shared_ptr<const AIProvider> provider, QString userPrompt, std::shared_ptr<Race> race)
{
    try {
        const QString systemPrompt = refinementSystemPrompt();
        QCoro::Task<QString> request = provider->complete(systemPrompt, userPrompt);
        race->answer = co_await std::move(request);
    } catch (...) {
        race->error = std::current_exception();
    }
    race->settle();
}

QCoro::Task<QString> ask(std::shared_ptr<const AIProvider> provider, QString userPrompt, std::stop_token stop)
{
    const auto race = std::make_shared<Race>();
    const CancelRace cancel{race};
    const std::stop_callback<CancelRace> onStop(stop, cancel);
    // Not awaited directly: it finishes on its own even when the pass stops waiting for it.
    sendRequest(provider, userPrompt, race);
    RaceAwaiter settled{race};
    co_await settled;
    // Tested before error and answer: a cancellation that arrives after the answer, but before the
    // queued resumption has run, still wins.
    if (race->cancelled) {
        throw RequestCancelledError();
    }
    if (race->error) {
        std::rethrow_exception(race->error);
    }
    co_return race->answer;
}

} // namespace

QString AnswerFormatError::localizedDescription() const
{
    return u"The data couldn\u2019t be read because it isn\u2019t in the correct format."_s;
}

QString RequestCancelledError::localizedDescription() const
{
    return u"cancelled"_s;
}

// The field names and the range of levels stated here must agree with refinedBlock() and
// applyCorrections(). Unchanged blocks are to be left out, so an empty array is a regular answer.
QString refinementSystemPrompt()
{
    return QStringLiteral(
        u"Du bekommst eine nummerierte Liste von Textblöcken aus einem automatisch (OCR) erfassten "
        u"Dokument, jeweils mit Index, aktuellem Text und aktuell erkannter Überschriften-Ebene "
        u"(falls vorhanden). Korrigiere NUR eindeutige OCR-Fehler im Text und offensichtlich falsch "
        u"erkannte Überschriften-Ebenen (1 = größte Überschrift, 6 = kleinste; kein Wert = "
        u"Fließtext). Antworte AUSSCHLIESSLICH mit einem JSON-Array von Objekten der Form "
        u"{\"index\": <int>, \"text\": <string, optional>, \"headingLevel\": <1-6, optional>, "
        u"\"isHeading\": <bool, optional>}. Lasse ein Feld weg, wenn du daran nichts ändern willst. "
        u"Gib für unveränderte Blöcke gar kein Objekt zurück. Kein Fließtext außerhalb des "
        u"JSON-Arrays.");
}

void overrideProviderMaker(std::optional<ProviderMaker> maker)
{
    providerMakerOverride() = std::move(maker);
}

// Computes the Levenshtein distance with two rows instead of a full table. "Rechnunq" to
// "Rechnung" has 8 characters and distance 1, within the allowed 2. The limit first rises to 3 at
// 15 characters, since 14 / 5 is still 2.
bool isTypoFix(const QString &oldText, const QString &newText)
{
    const QStringList from = Text::characters(Text::canonical(oldText));
    const QStringList to = Text::characters(Text::canonical(newText));
    const qsizetype n = from.size();
    const qsizetype m = to.size();
    const qsizetype allowed = n > 9 ? n / 5 : 2;
    // The distance is at least the difference in length, so this rejects long rewrites before the
    // costly loops.
    if (std::abs(n - m) > allowed) {
        return false;
    }

    QList<qsizetype> previous(m + 1);
    QList<qsizetype> current(m + 1);
    // Turning an empty text into the first j characters takes j insertions.
    for (qsizetype j = 0; j <= m; ++j) {
        previous[j] = j;
    }
    for (qsizetype i = 1; i <= n; ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= m; ++j) {
            const qsizetype substitution = previous[j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        // After the swap `previous` holds the row just finished, so the result is read from it
        // below, also when the old text is empty and the loop never runs.
        std::swap(previous, current);
    }
    return previous[m] <= allowed;
}

QCoro::Task<QList<ExtractedPage>> refine(QList<ExtractedPage> pages, const AppSettings &settings, Progress progress,
                                         std::stop_token stop)
{
    if (!settings.aiRefinementEnabled() || !aiIsConfigured(settings)) {
        co_return pages;
    }

    // Shared, because a request that lost to a cancellation still needs the provider after the
    // pass has returned. A provider that cannot be made, for example for want of a key, ends the
    // pass with the pages untouched.
    std::shared_ptr<const AIProvider> provider;
    try {
        provider = makeProvider(settings);
    } catch (...) {
        writeLine(u"AI refinement skipped: "_s + describe(std::current_exception()));
        co_return pages;
    }

    const bool typosOnly = provider->fixesOCRTyposOnly();
    const QStringList languages = typosOnly ? OCRSpellFilter::languages(settings.ocrLanguages()) : QStringList();
    QList<Candidate> candidates = collectCandidates(pages, typosOnly, languages);
    if (candidates.isEmpty()) {
        co_return pages;
    }
    if (candidates.size() > maxCandidates) {
        candidates.resize(maxCandidates);
    }

    // At least 1, which keeps the division below valid. The division rounds up: 45 candidates at
    // 20 per request give (45 + 19) / 20 = 3 chunks of 20, 20 and 5.
    const qsizetype size = std::max(provider->maxBlocksPerRequest(), 1);
    const qsizetype total = (candidates.size() + size - 1) / size;
    for (qsizetype k = 0; k < total; ++k) {
        if (stop.stop_requested()) {
            co_return pages;
        }
        if (progress) {
            progress(static_cast<int>(k + 1), static_cast<int>(total));
        }
        const QList<Candidate> chunk = candidates.mid(k * size, size);
        // A failure costs only this chunk. A cancelled request ends up here too; the check at the
        // top of the loop then ends the pass before another chunk is sent.
        try {
            const QString prompt = buildPrompt(chunk);
            QCoro::Task<QString> request = ask(provider, prompt, stop);
            const QString answer = co_await std::move(request);
            applyCorrections(pages, chunk, parseResponse(answer));
        } catch (...) {
            writeLine(u"AI refinement chunk skipped: "_s + describe(std::current_exception()));
        }
    }
    co_return pages;
}

} // namespace AIRefinementService
