#include "Engine/PageOCR.h"

#include "Engine/LayoutAnalyzer.h"
#include "Engine/ResourceLocator.h"
#include "Engine/TesseractOCR.h"
#include "Engine/VisionOCR.h"
#include "Models/AppSettings.h"

#include "AwaitTask.h"
#include "FakeTextRecognizer.h"
#include "StandInTesseract.h"
#include "TestPages.h"
#include "TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Behaviour = StandInTesseract::Behaviour;

namespace {

// Marks an engine that was not called. An empty list could not serve for this, because the
// recognizer can be called with no languages at all.
const QString kNotRun = QStringLiteral("(not run)");

// What the fake recognizer reports: a centred title and a body line.
const QList<TextObservation> kObservations = {
    {QRectF(0.4, 0.9, 0.2, 0.03), {{QStringLiteral("Title"), 0.9F}}},
    {QRectF(0.1, 0.8, 0.8, 0.02), {{QStringLiteral("Body text of the page"), 0.8F}}},
};

// Turns the observations into the lines the layout analyzer should receive: text and confidence of
// the first candidate, with the box unchanged.
QList<OCRLine> observedLines()
{
    QList<OCRLine> lines;
    for (const TextObservation &observation : kObservations) {
        lines.append({observation.candidates.first().string, observation.boundingBox, observation.candidates.first().confidence});
    }
    return lines;
}

} // namespace

class TestPageOCR : public QObject
{
    Q_OBJECT

private:
    // Shared with VisionOCR, which makes the calls, while the tests set the answer and read the
    // record through this pointer.
    std::shared_ptr<FakeTextRecognizer> m_fake;

    static void setSettings(const QString &engine, const QString &languages)
    {
        AppSettings::shared().setOcrEngineRaw(engine);
        AppSettings::shared().setOcrLanguagesRaw(languages);
    }

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // Runs before each data row too. The new fake starts without recorded calls, so a call made in
    // an earlier row cannot be mistaken for one in this row.
    void init()
    {
        TestSupport::clearSettings();
        m_fake = std::make_shared<FakeTextRecognizer>();
        VisionOCR::setRecognizer(m_fake);
    }

    // Also runs after a failed test, so neither the fake nor a resources folder that is about to
    // vanish reaches the next one.
    void cleanup()
    {
        VisionOCR::setRecognizer(nullptr);
        ResourceLocator::overrideResourcesURL(std::nullopt);
    }

    void mapToVisionCodes_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("tags");
        QTest::addRow("shipped") << QStringList{QStringLiteral("deu"), QStringLiteral("eng")}
                                 << QStringList{QStringLiteral("de-DE"), QStringLiteral("en-US")};
        QTest::addRow("downloadable") << QStringList{QStringLiteral("chi_sim"), QStringLiteral("por")}
                                      << QStringList{QStringLiteral("zh-Hans"), QStringLiteral("pt-PT")};
        // " deu" is not trimmed and so is unknown, while "ita" given twice yields its tag twice;
        // this mapping does not remove duplicates.
        QTest::addRow("unknown left out, duplicates kept")
            << QStringList{QStringLiteral("xyz"), QStringLiteral(" deu"), QStringLiteral("ita"), QStringLiteral("ita")}
            << QStringList{QStringLiteral("it-IT"), QStringLiteral("it-IT")};
        QTest::addRow("empty") << QStringList() << QStringList();
    }

    void mapToVisionCodes()
    {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, tags);
        QCOMPARE(PageOCR::mapToVisionCodes(codes), tags);
    }

    void engineChoice_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("languages");
        QTest::addColumn<QStringList>("supported");
        QTest::addColumn<bool>("visionFails");
        QTest::addColumn<bool>("tesseractFails");
        QTest::addColumn<QStringList>("visionLanguages"); // what the recognizer was asked, or kNotRun
        QTest::addColumn<QString>("tesseractLanguages");  // the "-l" value, or kNotRun
        QTest::addColumn<QString>("error");

        // Russian is missing on purpose: its code is used below as a language this recognizer does
        // not support.
        const QStringList all = {QStringLiteral("de-DE"), QStringLiteral("en-US"), QStringLiteral("fr-FR")};
        const QStringList notRun = {kNotRun};
        const QString deuEng = QStringLiteral("deu,eng");
        // The line break at the end belongs to the expected error, as the output of the program is
        // passed on without trimming.
        const QString tesseractError = QStringLiteral("Tesseract could not read the page\n");

        QTest::addRow("tesseract only") << u"tesseract"_s << deuEng << all << false << false << notRun
                                        << u"deu+eng"_s << QString();
        QTest::addRow("tesseract only, failing") << u"tesseract"_s << deuEng << all << false << true << notRun
                                                 << u"deu+eng"_s << tesseractError;
        // Neither "Deu" nor "de-DE" is a usable code, so the error comes before the program is
        // started and the run stays at "(not run)".
        QTest::addRow("tesseract only, no usable code") << u"tesseract"_s << u"Deu,de-DE"_s << all << false << false
                                                        << notRun << kNotRun << TesseractOCR::NotBundled().localizedDescription();
        // The tags follow the order of the stored codes, not that of the supported list, and "xyz"
        // drops out.
        QTest::addRow("vision only") << u"appleVision"_s << u"eng,xyz,deu"_s << all << false << false
                                     << QStringList{u"en-US"_s, u"de-DE"_s} << kNotRun << QString();
        // With this engine fixed, the recognizer is asked even when no language is left. It
        // receives an empty list, which is not the same as not being called.
        QTest::addRow("vision only, nothing maps") << u"appleVision"_s << u"xyz"_s << all << false << false
                                                   << QStringList() << kNotRun << QString();
        // A fixed engine has no fallback: the error of the recognizer is reported and Tesseract is
        // not started.
        QTest::addRow("vision only, failing") << u"appleVision"_s << deuEng << all << true << false
                                              << QStringList{u"de-DE"_s, u"en-US"_s} << kNotRun << u"vision failed"_s;
        // Automatic mode keeps the languages the recognizer supports: from eng, rus and deu, "rus"
        // is removed and the order stays.
        QTest::addRow("automatic, supported languages") << u"visionAuto"_s << u"eng,rus,deu"_s << all << false << false
                                                        << QStringList{u"en-US"_s, u"de-DE"_s} << kNotRun << QString();
        // When none of the chosen languages is supported, the recognizer is asked with all of its
        // own instead of being passed over.
        QTest::addRow("automatic, none supported: all") << u"visionAuto"_s << u"rus"_s << all << false << false
                                                        << all << kNotRun << QString();
        QTest::addRow("automatic, none in catalogue: all") << u"visionAuto"_s << u"xyz"_s << all << false << false
                                                           << all << kNotRun << QString();
        // A recognizer without any language is not called at all; the page goes directly to
        // Tesseract.
        QTest::addRow("automatic, recognizer supports none") << u"visionAuto"_s << deuEng << QStringList() << false
                                                             << false << notRun << u"deu+eng"_s << QString();
        // The error of the recognizer is dropped once Tesseract has delivered: both engines ran,
        // yet no error is expected.
        QTest::addRow("automatic, vision fails silently") << u"visionAuto"_s << deuEng << all << true << false
                                                          << QStringList{u"de-DE"_s, u"en-US"_s} << u"deu+eng"_s
                                                          << QString();
        // When both fail, the error that comes out is the one from Tesseract, the engine tried
        // last.
        QTest::addRow("automatic, then tesseract fails") << u"visionAuto"_s << deuEng << all << true << true
                                                         << QStringList{u"de-DE"_s, u"en-US"_s} << u"deu+eng"_s
                                                         << tesseractError;
        // The engine name is compared with its case, so "Tesseract" is not "tesseract" and leads
        // to automatic mode.
        QTest::addRow("other text is automatic") << u"Tesseract"_s << deuEng << all << false << false
                                                 << QStringList{u"de-DE"_s, u"en-US"_s} << kNotRun << QString();
        QTest::addRow("unset is automatic, deu and eng") << QString() << QString() << all << false << false
                                                         << QStringList{u"de-DE"_s, u"en-US"_s} << kNotRun << QString();
    }

    void engineChoice()
    {
        QFETCH(QString, engine);
        QFETCH(QString, languages);
        QFETCH(QStringList, supported);
        QFETCH(bool, visionFails);
        QFETCH(bool, tesseractFails);
        QFETCH(QStringList, visionLanguages);
        QFETCH(QString, tesseractLanguages);
        QFETCH(QString, error);

        // A null name marks the row for unset settings. They are left as cleared by init, so the
        // defaults themselves are tested.
        if (!engine.isNull()) {
            setSettings(engine, languages);
        }
        // Has to live until the last check below, because the program is started from its folder
        // and the record is read from it afterwards.
        const StandInTesseract tesseract;
        ResourceLocator::overrideResourcesURL(QUrl::fromLocalFile(tesseract.resourcesFolder()));
        if (tesseractFails) {
            tesseract.setBehaviour(Behaviour::fail, error.toUtf8());
        } else {
            // Indented lines, a blank line and a closing form feed show what has to be removed
            // before the text becomes blocks.
            tesseract.setBehaviour(Behaviour::writeText, "Erste Zeile\n  Zweite Zeile\n\n\tDritte Zeile\n\f");
        }
        m_fake->supported = supported;
        // Captures the flag by value and answers through the completion, either with an error and
        // no observations or with the two prepared ones.
        m_fake->script = [visionFails](const TextRecognizer::Completion &completion) {
            if (visionFails) {
                completion({}, std::make_exception_ptr(TextRecognitionError(QStringLiteral("vision failed"))));
            } else {
                completion(kObservations, nullptr);
            }
        };

        // An empty page of small size is enough, since both engines return prepared answers
        // whatever the image shows.
        const auto result = awaitTask(PageOCR::ocrBlocks(TestPages::render({}, 20, 20, 72)));

        QCOMPARE(result.errorText(), error);
        // The recorded languages mean something only after a call; otherwise the marker takes
        // their place.
        QCOMPARE(m_fake->performCalls > 0 ? m_fake->lastLanguages : QStringList{kNotRun}, visionLanguages);
        const StandInTesseract::Run run = tesseract.lastRun();
        // Index 3 holds the value after "-l". value() returns an empty string when the list is
        // shorter, so a wrong call fails the comparison instead of stopping the test.
        QCOMPARE(run.happened ? run.arguments.value(3) : kNotRun, tesseractLanguages);
        if (run.happened) {
            // Compares everything from index 4 to the end, so an additional argument would fail as
            // well.
            QCOMPARE(run.arguments.mid(4), (QStringList{u"--psm"_s, u"6"_s}));
        }
        // With an error there is no value to look at, so the checks of the blocks have to be left
        // out.
        if (!error.isEmpty()) {
            return;
        }
        if (run.happened) {
            // Three lines of text and a blank one give three plain body blocks; the form feed that
            // may close the output never reaches a block.
            QCOMPARE(*result.value, LayoutAnalyzer::buildBlocksFromPlainLines(QStringList{u"Erste Zeile"_s, u"Zweite Zeile"_s,
                                                                            u"Dritte Zeile"_s}));
            QCOMPARE(result.value->size(), 3);
            for (const TextBlock &block : *result.value) {
                QCOMPARE(block.alignment, BlockAlignment::left);
                QVERIFY(!block.isHeading);
            }
        } else {
            // The recognizer gives positions, so its lines go through the full layout analysis,
            // unlike the plain lines from Tesseract.
            QCOMPARE(*result.value, LayoutAnalyzer::buildBlocks(observedLines()));
        }
    }

    void anImageThatCannotBeEncodedReachesTesseractEmpty()
    {
        setSettings(u"tesseract"_s, u"eng"_s);
        const StandInTesseract tesseract;
        ResourceLocator::overrideResourcesURL(QUrl::fromLocalFile(tesseract.resourcesFolder()));
        tesseract.setBehaviour(Behaviour::fail, "Error in pixReadMem\n");
        // A null image has no bytes to encode. The program is started all the same with an empty
        // page, and its own message becomes the error.
        const auto result = awaitTask(PageOCR::ocrBlocks(QImage()));
        QCOMPARE(result.errorText(), u"Error in pixReadMem\n"_s);
        QVERIFY(tesseract.lastRun().happened);
        QCOMPARE(tesseract.lastRun().page, QByteArray());
    }

    void recognisesARealPageThroughBothEngines()
    {
        // Removes the fake set by init, so that VisionOCR uses its regular recognizer.
        VisionOCR::setRecognizer(nullptr);
        // The distances make the paragraphs: the second and third line are 0.016 apart and belong
        // together, while the fourth follows after 0.054 and starts a new one.
        const QList<TestPages::Line> lines = {
            {u"Allgemeine Bedingungen"_s, 0.5, 0.08, 18, true, true},
            {u"Diese Bedingungen gelten für alle Aufträge."_s, 0.1, 0.14},
            {u"Abweichungen bedürfen der Schriftform."_s, 0.1, 0.156},
            {u"These terms apply to every order we accept."_s, 0.1, 0.21},
        };
        const QImage page = TestPages::render(lines);

        setSettings(u"visionAuto"_s, u"deu,eng"_s);
        const auto vision = awaitTask(PageOCR::ocrBlocks(page));
        QCOMPARE(vision.errorText(), QString());
        // Four lines become three blocks, the heading and two paragraphs, of which the first joins
        // its two lines with a space.
        QCOMPARE(vision.value->size(), 3);
        const TextBlock &heading = vision.value->at(0);
        QCOMPARE(heading.text, lines.at(0).text);
        QVERIFY(heading.isHeading);
        QCOMPARE(heading.alignment, BlockAlignment::center);
        QCOMPARE(vision.value->at(1).text, lines.at(1).text + u' ' + lines.at(2).text);
        QCOMPARE(vision.value->at(2).text, lines.at(3).text);

        // The same page again with the other engine. Without positions there are no headings and
        // no joined lines, so four lines give four blocks.
        setSettings(u"tesseract"_s, u"deu,eng"_s);
        const auto plain = awaitTask(PageOCR::ocrBlocks(page));
        QCOMPARE(plain.errorText(), QString());
        QStringList texts;
        for (const TextBlock &block : *plain.value) {
            texts.append(block.text);
            QVERIFY(!block.isHeading);
            QCOMPARE(block.alignment, BlockAlignment::left);
        }
        QCOMPARE(texts, (QStringList{lines.at(0).text, lines.at(1).text, lines.at(2).text, lines.at(3).text}));
    }

    void readsTwoColumnsLeftColumnFirst()
    {
        VisionOCR::setRecognizer(nullptr);
        const QList<TestPages::Line> lines = TestPages::twoColumns();
        const QImage page = TestPages::render(lines);
        QStringList left;
        QStringList right;
        // Sorts the expected text by the column in which a line starts; 0.5 is the middle of the
        // page.
        for (const TestPages::Line &line : lines) {
            (line.x < 0.5 ? left : right).append(line.text);
        }

        // The line recognizer finds the columns and the layout analyzer reads them one after the other.
        setSettings(u"visionAuto"_s, u"eng"_s);
        const auto vision = awaitTask(PageOCR::ocrBlocks(page));
        QCOMPARE(vision.errorText(), QString());
        // Each column ends up as a single block, with the left one first.
        QCOMPARE(vision.value->size(), 2);
        QCOMPARE(vision.value->at(0).text, left.join(u' '));
        QCOMPARE(vision.value->at(1).text, right.join(u' '));

        // Tesseract reads the page as one block: each row of the page becomes one line.
        setSettings(u"tesseract"_s, u"eng"_s);
        const auto plain = awaitTask(PageOCR::ocrBlocks(page));
        QCOMPARE(plain.errorText(), QString());
        // Needs as many lines on the right as on the left, because the loop below pairs them by
        // index.
        QCOMPARE(plain.value->size(), left.size());
        for (qsizetype i = 0; i < left.size(); ++i) {
            // The gap between the columns may come out as several spaces; simplified() reduces it
            // to one before the comparison.
            const QString row = plain.value->at(i).text.simplified();
            QCOMPARE(row, left.at(i) + u' ' + right.at(i));
        }
    }
};

QTEST_MAIN(TestPageOCR)
#include "tst_PageOCR.moc"
