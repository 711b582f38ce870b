/*
 * Exercises VisionOCR mostly through a scripted fake recognizer, and in one test through the
 * recognizer it uses without a fake, on a rendered page. The fixture installs a new fake before a
 * test runs; the test then gives it a script, which reports through a completion callback or by
 * throwing. awaitTask turns the asynchronous result into a value or an error text that can be
 * compared. The fake has to be installed and scripted before recognizeLines or supportedLanguages
 * is called, since those calls are what reach it.
 */
#include "Engine/VisionOCR.h"

#include "AwaitTask.h"
#include "FakeTextRecognizer.h"
#include "TestPages.h"
#include "TestSupport.h"

#include <QTest>
#include <QThread>

namespace {

// The completion callback takes its error as an exception_ptr, so the error is packed here without
// being thrown.
std::exception_ptr failure(const char *text)
{
    return std::make_exception_ptr(TextRecognitionError(QString::fromUtf8(text)));
}

} // namespace

class TestVisionOCR : public QObject
{
    Q_OBJECT

private:
    // Held jointly with VisionOCR: the test keeps its own pointer so that a script or language
    // list set after installation still reaches the installed object.
    std::shared_ptr<FakeTextRecognizer> m_fake;

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // Runs before each test function and each data row, so a script, language list or throw flag
    // from one row cannot leak into the next.
    void init()
    {
        m_fake = std::make_shared<FakeTextRecognizer>();
        VisionOCR::setRecognizer(m_fake);
    }

    void cleanup() { VisionOCR::setRecognizer(nullptr); }

    void recognisesGermanAndEnglishLinesOfARealPage()
    {
        // Takes out the fake that init() has just installed; with it in place the rendered page
        // would never be read.
        VisionOCR::setRecognizer(nullptr);
        const QList<TestPages::Line> lines = {
            {QStringLiteral("Übersicht der Leistungen"), 0.5, 0.08, 16, true, true},
            {QStringLiteral("Die Wartung erfolgt zweimal im Jahr."), 0.1, 0.14},
            {QStringLiteral("Maintenance takes place twice a year."), 0.1, 0.156},
        };
        const auto result = awaitTask(VisionOCR::recognizeLines(TestPages::render(lines),
                                                                {QStringLiteral("de-DE"), QStringLiteral("en-US")}));
        QCOMPARE(result.errorText(), QString());
        // QCOMPARE leaves the function on failure, so the value is dereferenced only once the
        // error text is known to be empty. The size check below protects the indexing in the loop
        // in the same way.
        const QList<OCRLine> &found = *result.value;
        QCOMPARE(found.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QCOMPARE(found.at(i).text, lines.at(i).text);
            QVERIFY(found.at(i).confidence > 0.8F && found.at(i).confidence <= 1.0F);
            const QRectF drawn = TestPages::normalisedBox(lines.at(i));
            // Position is checked by left edge and vertical centre with a tolerance of 0.01 in
            // normalised units; width and height are left open.
            QVERIFY(qAbs(found.at(i).boundingBox.left() - drawn.left()) < 0.01);
            QVERIFY(qAbs(found.at(i).boundingBox.center().y() - drawn.center().y()) < 0.01);
        }
        // Higher on the page is a larger y.
        QVERIFY(found.at(0).boundingBox.y() > found.at(1).boundingBox.y());
    }

    void linesComeFromTheBestCandidates()
    {
        // Candidate order decides, not confidence: "best" at 0.9 wins over "second" at 0.95
        // because it comes first. The middle observation has no candidates and yields no line, so
        // three observations become two lines.
        m_fake->script = [](const TextRecognizer::Completion &completion) {
            completion({{QRectF(0.1, 0.8, 0.5, 0.02), {{QStringLiteral("best"), 0.9F}, {QStringLiteral("second"), 0.95F}}},
                        {QRectF(0.1, 0.7, 0.5, 0.02), {}},
                        {QRectF(0.1, 0.6, 0.4, 0.02), {{QStringLiteral("last"), 0.5F}}}},
                       nullptr);
        };
        const auto result = awaitTask(VisionOCR::recognizeLines(QImage(10, 10, QImage::Format_RGB32), {}));
        QCOMPARE(result.errorText(), QString());
        QCOMPARE(*result.value, (QList<OCRLine>{{QStringLiteral("best"), QRectF(0.1, 0.8, 0.5, 0.02), 0.9F},
                                                {QStringLiteral("last"), QRectF(0.1, 0.6, 0.4, 0.02), 0.5F}}));
        QCOMPARE(m_fake->lastLanguages, QStringList());
    }

    // The script number picks a branch of the switch in the test below. An empty error text means
    // success, and lines is the expected count of recognised lines.
    void theFirstOutcomeDecides_data()
    {
        QTest::addColumn<int>("script");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("lines");
        QTest::addRow("completion error, then thrown") << 0 << QStringLiteral("first") << 0;
        QTest::addRow("thrown without completion") << 1 << QStringLiteral("thrown") << 0;
        QTest::addRow("success, then error") << 2 << QString() << 1;
        QTest::addRow("success, then thrown") << 3 << QString() << 1;
        // A recognizer that returns without calling back or throwing must still end the task, here
        // with an error of its own, or the caller would wait forever.
        QTest::addRow("no outcome at all") << 4 << QStringLiteral("The text recognizer ended without a result.") << 0;
    }

    void theFirstOutcomeDecides()
    {
        QFETCH(int, script);
        QFETCH(QString, error);
        QFETCH(int, lines);
        const QList<TextObservation> one = {{QRectF(0, 0, 1, 1), {{QStringLiteral("x"), 1.0F}}}};
        m_fake->script = [&](const TextRecognizer::Completion &completion) {
            switch (script) {
            case 0:
                // Three outcomes in a row: the first completion settles the task with "first", and
                // both the second completion and the exception are dropped.
                completion({}, failure("first"));
                completion({}, failure("second"));
                throw TextRecognitionError(QStringLiteral("thrown"));
            case 1:
                throw TextRecognitionError(QStringLiteral("thrown"));
            case 2:
                completion(one, nullptr);
                completion({}, failure("late"));
                return;
            case 3:
                // The result is already delivered when the exception comes, so the one line stays
                // and no error is reported.
                completion(one, nullptr);
                throw TextRecognitionError(QStringLiteral("thrown"));
            default:
                return;
            }
        };
        const auto result = awaitTask(VisionOCR::recognizeLines(QImage(10, 10, QImage::Format_RGB32), {}));
        QCOMPARE(result.errorText(), error);
        // A failed task carries no value, which counts as zero lines here.
        QCOMPARE(result.value ? result.value->size() : 0, lines);
    }

    void recognitionRunsOffTheCallingThread()
    {
        // Written on the recognition thread and read after awaitTask has returned, so the wait
        // puts the write before the read.
        QThread *recognitionThread = nullptr;
        m_fake->script = [&](const TextRecognizer::Completion &completion) {
            recognitionThread = QThread::currentThread();
            completion({}, nullptr);
        };
        // An empty observation list without an error is a success: the value must be present even
        // though it holds no lines.
        QVERIFY(awaitTask(VisionOCR::recognizeLines(QImage(10, 10, QImage::Format_RGB32), {})).value);
        QVERIFY(recognitionThread && recognitionThread != QThread::currentThread());
    }

    void supportedLanguages_data()
    {
        QTest::addColumn<QStringList>("supported");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QStringList>("requested");
        QTest::addColumn<QStringList>("result");
        const QStringList three = {QStringLiteral("de-DE"), QStringLiteral("en-US"), QStringLiteral("fr-FR")};
        // "xx" is unknown and falls out; the rest follows the request, giving fr-FR before de-DE
        // although the recognizer lists them the other way round.
        QTest::addRow("requested order kept") << three << false
                                              << QStringList{QStringLiteral("fr-FR"), QStringLiteral("xx"), QStringLiteral("de-DE")}
                                              << QStringList{QStringLiteral("fr-FR"), QStringLiteral("de-DE")};
        QTest::addRow("none known gives all") << three << false << QStringList{QStringLiteral("ru-RU")} << three;
        QTest::addRow("empty request gives all") << three << false << QStringList() << three;
        QTest::addRow("recognizer supports none") << QStringList() << false << QStringList{QStringLiteral("de-DE")}
                                                  << QStringList();
        // The fake still has three languages, but its exception must end as an empty list and not
        // reach the caller.
        QTest::addRow("recognizer fails") << three << true << QStringList{QStringLiteral("de-DE")} << QStringList();
    }

    void supportedLanguages()
    {
        QFETCH(QStringList, supported);
        QFETCH(bool, throws);
        QFETCH(QStringList, requested);
        QFETCH(QStringList, result);
        m_fake->supported = supported;
        m_fake->supportedThrows = throws;
        QCOMPARE(VisionOCR::supportedLanguages(requested), result);
    }
};

// Drawing text into an image needs a GUI application object, hence not the guiless variant.
QTEST_MAIN(TestVisionOCR)
#include "tst_VisionOCR.moc"
