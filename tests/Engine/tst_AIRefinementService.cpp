/*
 * Runs the whole refinement pass, from pages of text blocks through numbered prompts and scripted
 * model replies to the corrected pages. `AIScript` stands in for the provider: it hands out the
 * prepared replies in order and records the requests. `runPass()` collects the pages, the progress
 * calls and the lines on standard output, because the pass reports a failed chunk as a printed
 * line and does not throw. A test sets the settings first, then installs the script and holds the
 * returned handle until the pass has ended.
 */
#include "AwaitTask.h"
#include "Engine/AI/AIProviderError.h"
#include "Engine/AI/AIRefinementService.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "ScriptedAIProvider.h"
#include "StdoutCapture.h"
#include "TestSupport.h"
#include "WithoutSessionBus.h"

#include <QTest>

#include <stop_token>

using namespace Qt::StringLiterals;

namespace {

// A block with default formatting, which the prompt labels as body text (`Fließtext`).
TextBlock body(const QString &text)
{
    TextBlock block;
    block.text = text;
    return block;
}

// OCR is the default because the typo-only provider looks at OCR pages alone; a text-layer page
// has to be asked for. The designated initializers must stay in the order in which the struct
// declares its members.
ExtractedPage page(int number, const QList<TextBlock> &blocks, bool usedOCR = true)
{
    return ExtractedPage{.pageNumber = number, .blocks = blocks, .usedOCR = usedOCR, .sourceFileName = std::nullopt};
}

// Flattens the pages in document order, the same order in which the prompt numbers its blocks.
QList<QString> texts(const QList<ExtractedPage> &pages)
{
    QList<QString> all;
    for (const ExtractedPage &p : pages) {
        for (const TextBlock &block : p.blocks) {
            all.append(block.text);
        }
    }
    return all;
}

// Gives one line per block only while no block contains a line break, since breaks inside a text
// are sent as they are.
QStringList promptLines(const AIScript::Request &request)
{
    return request.userPrompt.split(u'\n');
}

struct Pass {
    QList<ExtractedPage> pages;
    // Pairs of chunk and total, with chunks counted from 1: three chunks give `{1, 3}`, `{2, 3}`,
    // `{3, 3}`.
    QList<std::pair<int, int>> progress;
    QStringList output; // the pass's lines on standard output
};

// Runs one pass to its end. Without a stop source the pass gets a default `stop_token`, which can
// never be triggered.
Pass runPass(const QList<ExtractedPage> &pages, std::stop_source *stop = nullptr)
{
    Pass pass;
    // Must exist before the pass starts, or lines printed early would be missed.
    StdoutCapture capture;
    auto progress = [&pass](int chunk, int total) { pass.progress.append({chunk, total}); };
    Awaited<QList<ExtractedPage>> result = awaitTask(AIRefinementService::refine(
        pages, AppSettings::shared(), progress, stop ? stop->get_token() : std::stop_token()));
    pass.output = capture.lines(u"AI refinement"_s);
    if (result.error) {
        // A pass that throws breaks the basic expectation of these tests, as bad replies and
        // failed requests are meant to be absorbed. `qFatal` ends the whole program, because this
        // helper returns a value and cannot use `QVERIFY`.
        qFatal("refine failed: %s", qPrintable(result.errorText()));
    }
    pass.pages = *result.value;
    return pass;
}

} // namespace

class TestAIRefinementService : public QObject
{
    Q_OBJECT

private:
    // Refinement on, with a method that needs no stored key.
    static void enableRefinement()
    {
        // `init()` clears the settings before every test and every data row, so each test that
        // wants a working pass has to call this again.
        AppSettings &settings = AppSettings::shared();
        settings.setAiRefinementEnabled(true);
        settings.setAiMethod(AIMethod::ollamaOpenWebUI);
        settings.setAiOllamaModel(u"llama3"_s);
    }

    // One OCR page of one block, answered with `reply`.
    static Pass correctOneBlock(const TextBlock &block, const QString &reply)
    {
        auto script = std::make_shared<AIScript>();
        script->replies = {reply};
        // The handle must stay in scope until the pass is over. The return expression is evaluated
        // before locals are destroyed, so the script is still installed while `runPass` runs.
        const auto installed = AIScript::install(script);
        return runPass({page(1, {block})});
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // The expected output lines are English. The manager is first used here, while the setting
        // says `en`, because `init()` clears the settings again before the first test.
        AppSettings::shared().setAppLanguageRaw(u"en"_s);
        LocalizationManager::shared();
    }

    void init() { TestSupport::clearSettings(); }

    void systemPromptIsTheFixedGermanText()
    {
        const QByteArray prompt = AIRefinementService::refinementSystemPrompt().toUtf8();
        // The size is in UTF-8 bytes, not characters; each umlaut and each `ß` counts as two.
        QCOMPARE(prompt.size(), 699);
        // The literal is split because a hex escape takes every hex digit that follows: `\xb6c`
        // would be read as one escape, `c` being such a digit.
        QVERIFY(prompt.startsWith("Du bekommst eine nummerierte Liste von Textbl\xc3\xb6" "cken"));
        QVERIFY(prompt.contains(R"({"index": <int>, "text": <string, optional>, "headingLevel": <1-6, optional>, )"
                                R"("isHeading": <bool, optional>})"));
        // Split before `erhalb` for the same reason, as `e` is a hex digit. `\x9ftext` needs no
        // split, since `t` is not one.
        QVERIFY(prompt.endsWith("Kein Flie\xc3\x9ftext au\xc3\x9f" "erhalb des JSON-Arrays."));
        QVERIFY(!prompt.contains('\n'));
    }

    // Switched off, or on without what the method needs: no provider, no request, no line.
    void notEnabledOrNotConfigured_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("model");

        // Method and model are complete in this row, so only the switch can be what stops the
        // pass. The other rows have the switch on and lack what their method needs.
        QTest::addRow("off") << false << u"ollamaOpenWebUI"_s << u"llama3"_s;
        QTest::addRow("server without a model") << true << u"ollamaOpenWebUI"_s << QString();
        QTest::addRow("on-device model unavailable") << true << u"appleOnDevice"_s << QString();
        QTest::addRow("no local model chosen") << true << u"localHuggingFace"_s << QString();
    }

    void notEnabledOrNotConfigured()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, method);
        QFETCH(QString, model);

        AppSettings &settings = AppSettings::shared();
        settings.setAiRefinementEnabled(enabled);
        // The table holds the raw name, so the row is turned back into the enum here.
        settings.setAiMethod(Enums::fromRaw<AIMethod>(method));
        settings.setAiOllamaModel(model);
        auto script = std::make_shared<AIScript>();
        const auto installed = AIScript::install(script);

        const QList<ExtractedPage> pages = {page(1, {body(u"Rechnunq"_s)})};
        const Pass pass = runPass(pages);
        QCOMPARE(pass.pages, pages);
        QCOMPARE(script->providersMade, 0);
        QVERIFY(pass.output.isEmpty());
        QVERIFY(pass.progress.isEmpty());
    }

    // The direct method without a stored key counts as not configured, even when the key store
    // cannot be reached at all.
    void directMethodWithoutKey()
    {
        // The parent only starts the child and judges its report; everything after this block runs
        // in the child, without a session bus.
        if (!WithoutSessionBus::isChild("PAGORA_REFINE_NO_BUS")) {
            const QString failure =
                WithoutSessionBus::runChild(u"directMethodWithoutKey"_s, u"PAGORA_REFINE_NO_BUS"_s);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            return;
        }
        AppSettings &settings = AppSettings::shared();
        settings.setAiRefinementEnabled(true);
        settings.setAiMethod(AIMethod::directAPI);
        const QList<ExtractedPage> pages = {page(1, {body(u"Rechnunq"_s)})};
        const Pass pass = runPass(pages);
        QCOMPARE(pass.pages, pages);
        // No line at all: the unreachable store is treated like a method that is not set up. This
        // differs from a provider that fails while being made, which does print a line.
        QVERIFY(pass.output.isEmpty());
    }

    void providerCannotBeMade()
    {
        enableRefinement();
        // The settings are complete, so the pass gets beyond its configuration check and fails
        // only when it asks for the provider.
        AIRefinementService::overrideProviderMaker(
            [](const AppSettings &) -> std::unique_ptr<AIProvider> { throw AIProviderError::missingAPIKey(); });
        const QList<ExtractedPage> pages = {page(1, {body(u"Rechnunq"_s)})};
        const Pass pass = runPass(pages);
        // The override is static and would stay in force for the tests that follow, so it is
        // removed before the first check; a failing `QCOMPARE` returns from the slot at once.
        AIRefinementService::overrideProviderMaker(std::nullopt);

        QCOMPARE(pass.pages, pages);
        QCOMPARE(pass.output, QStringList{u"AI refinement skipped: No API key configured."_s});
        // The pass ended before it had any chunk to count.
        QVERIFY(pass.progress.isEmpty());
    }

    // The numbered lines of a request and the system prompt that goes with it.
    void promptLinesAndLabels()
    {
        enableRefinement();
        auto script = std::make_shared<AIScript>();
        const auto installed = AIScript::install(script);

        // Three blocks for three labels: a level gives `heading H2`, the flag without a level
        // gives `Ebene unklar`, and neither gives `Fließtext`. Bold and centred are set on the
        // last one to show that styling does not reach the prompt.
        TextBlock levelled = body(u"Kapitel 2"_s);
        levelled.headingLevel = 2; // a level counts even without the flag
        TextBlock unclear = body(u"Anhang"_s);
        unclear.isHeading = true;
        TextBlock styled = body(u"Zeile eins\nZeile zwei"_s);
        styled.isBold = true;
        styled.alignment = BlockAlignment::center;
        runPass({page(1, {levelled, unclear}), page(2, {styled}, false)});

        QCOMPARE(script->requests.size(), 1);
        QCOMPARE(script->requests[0].systemPrompt, AIRefinementService::refinementSystemPrompt());
        // The numbers run on across pages, so the only block of page 2 is `[2]`. That page is not
        // an OCR page and is still sent, because the typo-only filter does not apply to this
        // provider.
        QCOMPARE(script->requests[0].userPrompt, u"[0] (heading H2): Kapitel 2\n"
                                                 u"[1] (heading (Ebene unklar)): Anhang\n"
                                                 u"[2] (Flie\u00dftext): Zeile eins\nZeile zwei"_s);
    }

    // A network provider gets the first 400 blocks in document order, in one request.
    void thousandBlocksInOneRequest()
    {
        enableRefinement();
        auto script = std::make_shared<AIScript>();
        // Index 399 is the last block that is sent, so this correction also tests the upper edge
        // of the valid range.
        script->replies = {u"[{\"index\": 399, \"text\": \"Block 399!\"}]"_s};
        const auto installed = AIScript::install(script);

        QList<ExtractedPage> pages;
        // Ten pages of 100 blocks, with each text carrying the block's position in the document:
        // page `p`, block `b` holds `p * 100 + b`. Every second page is a text-layer page, to show
        // that both kinds count toward the 400.
        for (int p = 0; p < 10; ++p) {
            QList<TextBlock> blocks;
            for (int b = 0; b < 100; ++b) {
                blocks.append(body(u"Block %1"_s.arg(p * 100 + b)));
            }
            pages.append(page(p + 1, blocks, p % 2 == 0));
        }
        const Pass pass = runPass(pages);

        QCOMPARE(pass.progress, (QList<std::pair<int, int>>{{1, 1}}));
        QCOMPARE(script->requests.size(), 1);
        const QStringList lines = promptLines(script->requests[0]);
        QCOMPARE(lines.size(), 400);
        QCOMPARE(lines.first(), u"[0] (Flie\u00dftext): Block 0"_s);
        QCOMPARE(lines.last(), u"[399] (Flie\u00dftext): Block 399"_s);
        // 399 is 3 * 100 + 99, so the correction has to land in the last block of the fourth page.
        // The next block, number 400, is the first of the 600 that were not sent and keeps its
        // text.
        QCOMPARE(pass.pages[3].blocks[99].text, u"Block 399!"_s);
        QCOMPARE(pass.pages[4].blocks[0].text, u"Block 400"_s);
        QVERIFY(pass.output.isEmpty());
    }

    // The typo-only provider: OCR pages only, and only blocks that every spell-check language
    // flags; 45 of them go in chunks of 20, 20 and 5, each numbered from 0.
    void typoOnlyProviderInChunks()
    {
        enableRefinement();
        AppSettings::shared().setOcrLanguagesRaw(u"deu,eng"_s);
        auto script = std::make_shared<AIScript>();
        script->maxBlocksPerRequest = 20;
        script->fixesOCRTyposOnly = true;
        // One reply per chunk. The index in the third counts within its own chunk: chunks one and
        // two hold 40 blocks, so index 4 there is candidate 40 + 4 = 44.
        script->replies = {u"[{\"index\": 0, \"text\": \"Rechnung 0\"}]"_s, u"[]"_s,
                           u"[{\"index\": 4, \"text\": \"Rechnung 44\"}]"_s};
        const auto installed = AIScript::install(script);

        QList<TextBlock> scanned;
        // Adds 45 misspelled blocks and, after numbers 0, 9, 18, 27 and 36, two correctly spelled
        // ones. The page therefore holds 55 blocks of which 45 are candidates, and the positions
        // on the page differ from the numbers in the prompt.
        for (int i = 0; i < 45; ++i) {
            scanned.append(body(u"Rechnunq %1"_s.arg(i)));
            if (i % 9 == 0) {
                scanned.append(body(u"Das Haus"_s));   // known in German
                scanned.append(body(u"The house"_s)); // known in English
            }
        }
        const QList<ExtractedPage> pages = {page(1, {body(u"Rechnunq vom Textlayer"_s)}, false), page(2, scanned)};
        const Pass pass = runPass(pages);

        QCOMPARE(pass.progress, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
        QCOMPARE(script->requests.size(), 3);
        const QList<qsizetype> sizes = {20, 20, 5};
        // Chunk `k` starts with candidate `20 * k`, while its own numbering starts again at 0.
        const QStringList firsts = {u"[0] (Flie\u00dftext): Rechnunq 0"_s, u"[0] (Flie\u00dftext): Rechnunq 20"_s,
                                    u"[0] (Flie\u00dftext): Rechnunq 40"_s};
        for (int k = 0; k < 3; ++k) {
            const QStringList lines = promptLines(script->requests[k]);
            QCOMPARE(lines.size(), sizes[k]);
            QCOMPARE(lines.first(), firsts[k]);
            // Blocks that either language knows are left out, and so is the misspelled text-layer
            // page, whose spelling plays no part.
            QVERIFY(!script->requests[k].userPrompt.contains(u"Haus"_s));
            QVERIFY(!script->requests[k].userPrompt.contains(u"house"_s));
            QVERIFY(!script->requests[k].userPrompt.contains(u"Textlayer"_s));
        }
        // The corrections must find their way from the number in the chunk back to the place on
        // the page. Since 44 is not a multiple of 9, no correct block follows it and it is the
        // last on the page.
        QCOMPARE(pass.pages[1].blocks.first().text, u"Rechnung 0"_s);
        QCOMPARE(pass.pages[1].blocks.last().text, u"Rechnung 44"_s);
        QCOMPARE(pass.pages[0], pages[0]);
    }

    // Without a spell checker for the OCR languages every block of every OCR page is sent, and
    // text-layer pages still are not.
    void typoOnlyProviderWithoutSpellChecker()
    {
        enableRefinement();
        // No spell checker is expected for this language, so there is nothing to filter by. The
        // two correctly spelled blocks of page 1 are therefore sent along with the misspelled one.
        AppSettings::shared().setOcrLanguagesRaw(u"rus"_s);
        auto script = std::make_shared<AIScript>();
        script->maxBlocksPerRequest = 20;
        script->fixesOCRTyposOnly = true;
        const auto installed = AIScript::install(script);

        runPass({page(1, {body(u"Das Haus"_s), body(u"The house"_s)}), page(2, {body(u"From the layer"_s)}, false),
                 page(3, {body(u"Rechnunq"_s)})});
        QCOMPARE(script->requests.size(), 1);
        QCOMPARE(promptLines(script->requests[0]),
                 (QStringList{u"[0] (Flie\u00dftext): Das Haus"_s, u"[1] (Flie\u00dftext): The house"_s,
                              u"[2] (Flie\u00dftext): Rechnunq"_s}));
    }

    void noCandidates()
    {
        enableRefinement();
        AppSettings::shared().setOcrLanguagesRaw(u"deu"_s);
        auto script = std::make_shared<AIScript>();
        script->fixesOCRTyposOnly = true;
        const auto installed = AIScript::install(script);

        // Each page drops out for its own reason: the first is an OCR page with nothing
        // misspelled, the second has a misspelling but is not an OCR page.
        const QList<ExtractedPage> pages = {page(1, {body(u"Das Haus"_s)}), page(2, {body(u"Rechnunq"_s)}, false)};
        const Pass pass = runPass(pages);
        QCOMPARE(pass.pages, pages);
        QVERIFY(script->requests.isEmpty());
        QVERIFY(pass.progress.isEmpty());
        QVERIFY(pass.output.isEmpty());
    }

    // What the model answers around its array, and answers that cannot be read.
    void answerForms_data()
    {
        // Three outcomes are possible: the correction is applied, it is passed over in silence, or
        // the answer is rejected and a line is printed. The `lineWritten` column separates the
        // last two, as both keep the old text.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lineWritten");

        const QString fixed = u"Rechnung"_s;
        const QString kept = u"Rechnunq"_s;
        QTest::addRow("bare array") << u"[{\"index\": 0, \"text\": \"Rechnung\"}]"_s << fixed << false;
        QTest::addRow("code fence with json tag")
            << u"```json\n[{\"index\": 0, \"text\": \"Rechnung\"}]\n```"_s << fixed << false;
        QTest::addRow("code fence without tag") << u"  ```\n[{\"index\": 0, \"text\": \"Rechnung\"}]\n```\n"_s << fixed
                                               << false;
        QTest::addRow("sentences around the array")
            << u"Here are the fixes: [{\"index\": 0, \"text\": \"Rechnung\"}] Hope this helps."_s << fixed << false;
        QTest::addRow("null counts as absent")
            << u"[{\"index\": 0, \"text\": \"Rechnung\", \"headingLevel\": null, \"isHeading\": null}]"_s << fixed
            << false;
        QTest::addRow("other keys ignored") << u"[{\"index\": 0, \"text\": \"Rechnung\", \"why\": 1}]"_s << fixed << false;
        QTest::addRow("empty array") << u"[]"_s << kept << false;
        // The chunk has one block, so 0 is the only valid index. Numbers above and below it are
        // well-formed and merely match nothing, so no line is printed.
        QTest::addRow("index outside the chunk") << u"[{\"index\": 1, \"text\": \"Rechnung\"}, {\"index\": -1}]"_s
                                                 << kept << false;
        QTest::addRow("empty text") << u"[{\"index\": 0, \"text\": \"\"}]"_s << kept << false;
        QTest::addRow("not JSON") << u"I could not find any errors."_s << kept << true;
        // Both brackets are present, but the closing one comes first, so they do not enclose an
        // array.
        QTest::addRow("brackets the wrong way round") << u"] nothing [ "_s << kept << true;
        QTest::addRow("an object, not an array") << u"{\"index\": 0, \"text\": \"Rechnung\"}"_s << kept << true;
        // From here on the JSON itself is readable but a field is missing or has the wrong type.
        // That rejects the answer with a printed line, unlike an index that is only out of range.
        QTest::addRow("index missing") << u"[{\"text\": \"Rechnung\"}]"_s << kept << true;
        QTest::addRow("index as text") << u"[{\"index\": \"0\", \"text\": \"Rechnung\"}]"_s << kept << true;
        QTest::addRow("index not whole") << u"[{\"index\": 0.5, \"text\": \"Rechnung\"}]"_s << kept << true;
        QTest::addRow("text as number") << u"[{\"index\": 0, \"text\": 5}]"_s << kept << true;
        QTest::addRow("flag as number") << u"[{\"index\": 0, \"text\": \"Rechnung\", \"isHeading\": 1}]"_s << kept
                                        << true;
    }

    void answerForms()
    {
        QFETCH(QString, reply);
        QFETCH(QString, text);
        QFETCH(bool, lineWritten);

        enableRefinement();
        const Pass pass = correctOneBlock(body(u"Rechnunq"_s), reply);
        QCOMPARE(pass.pages[0].blocks[0].text, text);
        QCOMPARE(pass.output.size(), lineWritten ? 1 : 0);
        if (lineWritten) {
            QVERIFY2(pass.output[0].startsWith(u"AI refinement chunk skipped: "_s), qPrintable(pass.output[0]));
            // Something has to follow the prefix, so that the reason for the skip is given; its
            // wording is left open.
            QVERIFY(pass.output[0].size() > u"AI refinement chunk skipped: "_s.size());
        }
    }

    // A failed request is written with its description and the next chunk still goes.
    void failedRequestSkipsItsChunk()
    {
        enableRefinement();
        auto script = std::make_shared<AIScript>();
        // One block per request puts the two blocks into separate chunks, so the error can hit one
        // without the other.
        script->maxBlocksPerRequest = 1;
        // A reply is either a text or an exception to be thrown in its place; the first request
        // gets the error.
        script->replies = {std::make_exception_ptr(AIProviderError::httpError(500, u"overloaded"_s)),
                           u"[{\"index\": 0, \"text\": \"Rechnung\"}]"_s};
        const auto installed = AIScript::install(script);

        const Pass pass = runPass({page(1, {body(u"Lieferunq"_s), body(u"Rechnunq"_s)})});
        // The line carries the status and the body of the error. The second chunk's correction is
        // still applied, and its index 0 means the second block, the only one in that chunk.
        QCOMPARE(pass.output, QStringList{u"AI refinement chunk skipped: AI request failed (HTTP 500): overloaded"_s});
        QCOMPARE(texts(pass.pages), (QList<QString>{u"Lieferunq"_s, u"Rechnung"_s}));
    }

    // Heading level and flag: levels only 1 to 6, the flag after the level, nothing else touched.
    void headingCorrections_data()
    {
        QTest::addColumn<QString>("fix");
        QTest::addColumn<bool>("isHeading");
        QTest::addColumn<int>("level"); // 0 for none

        QTest::addRow("level 3") << u"\"headingLevel\": 3"_s << true << 3;
        // The block starts as a heading of level 2, so a level that is ignored shows up as an
        // unchanged 2.
        QTest::addRow("level 0 ignored") << u"\"headingLevel\": 0"_s << true << 2;
        QTest::addRow("level 7 ignored") << u"\"headingLevel\": 7"_s << true << 2;
        QTest::addRow("negative level ignored") << u"\"headingLevel\": -1"_s << true << 2;
        QTest::addRow("flag false clears the level") << u"\"isHeading\": false"_s << false << 0;
        // Shows the order: had the flag been applied before the level, the level would have made
        // the block a heading again.
        QTest::addRow("level 2 with flag false") << u"\"headingLevel\": 2, \"isHeading\": false"_s << false << 0;
        QTest::addRow("flag true keeps the level") << u"\"isHeading\": true"_s << true << 2;
    }

    void headingCorrections()
    {
        QFETCH(QString, fix);
        QFETCH(bool, isHeading);
        QFETCH(int, level);

        enableRefinement();
        // Every formatting field gets a value, so comparing the whole block below also reveals a
        // correction that resets something it should leave alone.
        TextBlock heading = body(u"Einleitung"_s);
        heading.isHeading = true;
        heading.headingLevel = 2;
        heading.isBold = true;
        heading.isItalic = true;
        heading.relativeFontSize = 1.6;
        heading.alignment = BlockAlignment::center;
        // The row's fragment is placed inside the object: `"headingLevel": 3` becomes `[{"index":
        // 0, "headingLevel": 3}]`. No row has a text field, so the text must stay too.
        const Pass pass = correctOneBlock(heading, u"[{\"index\": 0, "_s + fix + u"}]"_s);

        TextBlock expected = heading;
        expected.isHeading = isHeading;
        // The column is a plain `int`, so 0 stands for a heading level that is absent.
        expected.headingLevel = level ? std::optional<int>(level) : std::nullopt;
        QCOMPARE(pass.pages[0].blocks[0], expected);
        QVERIFY(pass.output.isEmpty());
    }

    // A body block gets a level: it becomes a heading.
    void levelMakesHeading()
    {
        enableRefinement();
        const Pass pass = correctOneBlock(body(u"Vorwort"_s), u"[{\"index\": 0, \"headingLevel\": 1}]"_s);
        // The answer names only a level; the flag has to follow from it, or the block would have a
        // level without being a heading.
        QVERIFY(pass.pages[0].blocks[0].isHeading);
        QCOMPARE(pass.pages[0].blocks[0].headingLevel, std::optional<int>(1));
    }

    // Corrections apply in the answer's order, each to the result of the one before; the typo
    // bound is measured from the current text.
    void correctionsInAnswerOrder()
    {
        enableRefinement();
        // The bound is two changes for these lengths. `Rechnung` to `Rechnungen` takes two and is
        // accepted, though from the original `Rechnunq` it would take three. `Rechnungenxyz` then
        // adds three to ten characters and is refused. Measuring from the original text would
        // therefore give another result.
        const Pass pass =
            correctOneBlock(body(u"Rechnunq"_s), u"[{\"index\": 0, \"text\": \"Rechnung\"}, "
                                                 u"{\"index\": 0, \"text\": \"Rechnungen\", \"headingLevel\": 4}, "
                                                 u"{\"index\": 0, \"text\": \"Rechnungenxyz\"}]"_s);
        QCOMPARE(pass.pages[0].blocks[0].text, u"Rechnungen"_s);
        QCOMPARE(pass.pages[0].blocks[0].headingLevel, std::optional<int>(4));
    }

    void typoBounds_data()
    {
        // The rows fit a bound of one change per five characters of the old text, rounded down,
        // but at least two: 9, 10 and 14 characters allow two changes, 15 allow three and 40 allow
        // eight.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("accepted");

        QTest::addRow("8 characters, one letter") << u"Rechnunq"_s << u"Rechnung"_s << true;
        // The change of case counts as well: `L` to `l` and `q` to `g` use up both changes.
        QTest::addRow("9 characters, two changes") << u"Lieferunq"_s << u"lieferung"_s << true;
        QTest::addRow("9 characters, three changes") << u"abcdefghi"_s << u"xyzdefghi"_s << false;
        QTest::addRow("10 characters, two changes") << u"abcdefghij"_s << u"xycdefghij"_s << true;
        QTest::addRow("10 characters, three changes") << u"abcdefghij"_s << u"xyzdefghij"_s << false;
        QTest::addRow("14 characters, three changes") << u"abcdefghijklmn"_s << u"xyzdefghijklmn"_s << false;
        QTest::addRow("15 characters, three changes") << u"abcdefghijklmno"_s << u"xyzdefghijklmno"_s << true;
        QTest::addRow("15 characters, four changes") << u"abcdefghijklmno"_s << u"wxyzefghijklmno"_s << false;
        const QString sentence = u"Die Rechnunq wurde am Montag bezahlt!!!!"_s;
        // Guards the two rows below, which rely on exactly 40 characters and so on a bound of 40 /
        // 5 = 8.
        QCOMPARE(sentence.size(), 40);
        // Replaces the first eight characters, none of them an `X`, and keeps the rest, which
        // makes exactly eight changes. The next row replaces nine and goes one over.
        QTest::addRow("40 characters, eight changes") << sentence << u"XXXXXXXX"_s + sentence.mid(8) << true;
        QTest::addRow("40 characters, nine changes") << sentence << u"XXXXXXXXX"_s + sentence.mid(9) << false;
        // 8 characters against 12: the four additions alone exceed the bound of two, even though
        // the old text is kept whole.
        QTest::addRow("length differs by more than the bound") << u"Rechnunq"_s << u"Rechnunq Nr."_s << false;
        // With no old text the share of its length is 0, so only the minimum of two lets the two
        // inserted letters through.
        QTest::addRow("empty old text takes two") << QString() << u"ab"_s << true;
        // One user-perceived character each, whatever the code units.
        QTest::addRow("decomposed letters equal composed ones")
            << u"a\u0308 o\u0308 u\u0308 x"_s << u"\u00e4 \u00f6 \u00fc y"_s << true;
        // Each flag is a pair of code points. Two of the three flags change, which is just within
        // the bound of two; counted by code points it would be four changes and a refusal.
        QTest::addRow("flags count as one character each")
            << u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F9"_s
            << u"\U0001F1EA\U0001F1F8\U0001F1EC\U0001F1E7\U0001F1EE\U0001F1F9"_s << true;
    }

    void typoBounds()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, accepted);
        QCOMPARE(AIRefinementService::isTypoFix(from, to), accepted);
    }

    // A refused text change leaves the text and still takes the level of the same correction.
    void refusedTextKeepsOtherFields()
    {
        enableRefinement();
        // The fields of one correction are judged separately: the text is too far from the old
        // one, but that does not discard the level beside it.
        const Pass pass = correctOneBlock(body(u"Rechnunq"_s),
                                          u"[{\"index\": 0, \"text\": \"Something else entirely\", \"headingLevel\": 2}]"_s);
        QCOMPARE(pass.pages[0].blocks[0].text, u"Rechnunq"_s);
        QCOMPARE(pass.pages[0].blocks[0].headingLevel, std::optional<int>(2));
    }

    // Cancelled while the second of three requests is in flight: that request counts as failed,
    // the third is never sent, and the first chunk's corrections stay.
    void cancelDuringSecondChunk()
    {
        enableRefinement();
        auto script = std::make_shared<AIScript>();
        // Three blocks at one per request make three chunks, so stopping in the second leaves one
        // finished, one in flight and one not yet sent.
        script->maxBlocksPerRequest = 1;
        script->delay = std::chrono::milliseconds(50);
        script->replies = {u"[{\"index\": 0, \"text\": \"Rechnung\"}]"_s, u"[{\"index\": 0, \"text\": \"Lieferung\"}]"_s,
                           u"[{\"index\": 0, \"text\": \"Mahnung\"}]"_s};
        std::stop_source stop;
        // Requests are numbered from 0, so 1 is the second. The stop comes 10 ms after it begins
        // and the reply takes 50 ms, so the request is still waiting when the stop arrives. `stop`
        // is captured by reference and lives until the end of the test.
        script->onRequest = [&stop](int number) {
            if (number == 1) {
                QTimer::singleShot(10, QCoreApplication::instance(), [&stop] { stop.request_stop(); });
            }
        };
        const auto installed = AIScript::install(script);

        const Pass pass = runPass({page(1, {body(u"Rechnunq"_s), body(u"Lieferunq"_s)}), page(2, {body(u"Mahnunq"_s)})},
                                  &stop);
        QCOMPARE(script->requests.size(), 2);
        // The second chunk is reported although it never finished, so progress is sent when a
        // chunk begins and not when it is done.
        QCOMPARE(pass.progress, (QList<std::pair<int, int>>{{1, 3}, {2, 3}}));
        QCOMPARE(texts(pass.pages), (QList<QString>{u"Rechnung"_s, u"Lieferunq"_s, u"Mahnunq"_s}));
        QCOMPARE(pass.output, QStringList{u"AI refinement chunk skipped: cancelled"_s});
        // The abandoned request finishing later changes nothing.
        QTest::qWait(100);
        QCOMPARE(texts(pass.pages), (QList<QString>{u"Rechnung"_s, u"Lieferunq"_s, u"Mahnunq"_s}));
    }

    // Cancelled before the pass starts: nothing is sent.
    void cancelledBeforeTheFirstChunk()
    {
        enableRefinement();
        auto script = std::make_shared<AIScript>();
        const auto installed = AIScript::install(script);
        std::stop_source stop;
        // Stopped before the pass begins, so no chunk is started and no skip line is printed,
        // unlike a stop that hits a request in flight.
        stop.request_stop();
        const QList<ExtractedPage> pages = {page(1, {body(u"Rechnunq"_s)})};
        const Pass pass = runPass(pages, &stop);
        QCOMPARE(pass.pages, pages);
        QVERIFY(script->requests.isEmpty());
        QVERIFY(pass.output.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAIRefinementService)
#include "tst_AIRefinementService.moc"
