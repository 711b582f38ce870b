/*
 * Checks TesseractTextRecognizer against pages the tests draw themselves, so the right text and
 * position of each line are known. A test builds a recognizer from two folders, the shipped
 * language data and the downloaded ones, and passes an image through run(), which gathers what the
 * completion delivers into an Outcome. compareLines() then holds the recognised lines against the
 * drawn ones. Downloads are imitated by linking the shipped English data under another language's
 * file name.
 */
#include "Platform/TextRecognizer.h"

#include "TestPages.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using TestPages::Line;

namespace {

QString shippedTessdata()
{
    return QDir(TestSupport::buildResourcesPath()).filePath(QStringLiteral("Tools/tesseract/tessdata"));
}

// What one perform() call delivered: either observations or an error text. The count lets a test
// insist that the completion ran exactly once.
struct Outcome {
    QList<TextObservation> observations;
    QString error;
    int completions = 0;
};

// The completion writes into a local variable by reference and run() returns right after
// perform(), so this relies on perform() calling the completion before it returns. A recognizer
// that answered later would need a wait here.
Outcome run(TextRecognizer &recognizer, const QImage &image, const QStringList &languages)
{
    Outcome outcome;
    recognizer.perform(image, languages, [&](QList<TextObservation> observations, std::exception_ptr error) {
        ++outcome.completions;
        if (error) {
            // An exception_ptr can't be inspected directly; rethrowing it is the way to reach the
            // message. TextRecognitionError is the one type turned into text here.
            try {
                std::rethrow_exception(error);
            } catch (const TextRecognitionError &e) {
                outcome.error = e.localizedDescription();
            }
        } else {
            outcome.observations = std::move(observations);
        }
    });
    return outcome;
}

// Compares what was recognised with what was drawn, line by line and in order.
void compareLines(const QList<TextObservation> &observations, const QList<Line> &expected)
{
    // The sizes are compared first because the loop indexes the observations by the expected
    // lines.
    QCOMPARE(observations.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const TextObservation &observation = observations.at(i);
        QCOMPARE(observation.candidates.size(), 1);
        const TextCandidate &best = observation.candidates.first();
        QCOMPARE(best.string, expected.at(i).text);
        QVERIFY2(best.confidence > 0.8F && best.confidence <= 1.0F, qPrintable(QString::number(best.confidence)));
        // Boxes come from the ink, the expected ones from the font's line height: close, not equal.
        const QRectF drawn = TestPages::normalisedBox(expected.at(i));
        // Boxes are in fractions of the page. Left and right may differ by less than 0.01. The
        // found box may pass the drawn one by less than 0.004 at top and bottom and must be over
        // half as high: for a drawn height of 0.02, more than 0.01.
        const QRectF found = observation.boundingBox;
        QVERIFY2(qAbs(found.left() - drawn.left()) < 0.01 && qAbs(found.right() - drawn.right()) < 0.01,
                 qPrintable(best.string));
        QVERIFY2(found.top() > drawn.top() - 0.004 && found.bottom() < drawn.bottom() + 0.004
                     && found.height() > drawn.height() * 0.5,
                 qPrintable(best.string));
    }
}

} // namespace

class TestTextRecognizer : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests of this class, and links made in it stay until the object goes. The
    // first test expects it to be empty at its start, so tests that add languages must be declared
    // after it. QFile::link does not replace an existing file, so each test needs names of its
    // own.
    QTemporaryDir m_downloads;

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void supportedLanguagesFollowTheFilesPresent()
    {
        TesseractTextRecognizer recognizer(shippedTessdata(), m_downloads.path());
        const QStringList shipped = {QStringLiteral("de-DE"), QStringLiteral("en-US"), QStringLiteral("fr-FR"),
                                     QStringLiteral("es-ES"), QStringLiteral("it-IT")};
        // Nothing has been downloaded yet, so supported and default languages are the same list in
        // the same order.
        QCOMPARE(recognizer.supportedLanguages(), shipped);
        QCOMPARE(recognizer.defaultLanguages(), shipped);

        // A downloaded language joins the supported ones, in catalogue order, but not the defaults;
        // a file whose name is in no catalogue entry is not a language.
        QVERIFY(QFile::link(QDir(shippedTessdata()).filePath(QStringLiteral("eng.traineddata")),
                            QDir(m_downloads.path()).filePath(QStringLiteral("chi_sim.traineddata"))));
        QVERIFY(QFile::link(QDir(shippedTessdata()).filePath(QStringLiteral("eng.traineddata")),
                            QDir(m_downloads.path()).filePath(QStringLiteral("xyz.traineddata"))));
        QCOMPARE(recognizer.supportedLanguages(), shipped + QStringList{QStringLiteral("zh-Hans")});
        QCOMPARE(recognizer.defaultLanguages(), shipped);

        // A data folder that does not exist gives empty lists, not an error.
        TesseractTextRecognizer empty(m_downloads.path() + QStringLiteral("/missing"), QString());
        QVERIFY(empty.supportedLanguages().isEmpty());
        QVERIFY(empty.defaultLanguages().isEmpty());
    }

    void recognisesAGermanPageWithACentredHeading()
    {
        const QList<Line> lines = {
            {QStringLiteral("Mietvertrag über eine Wohnung"), 0.5, 0.08, 16, true, true},
            {QStringLiteral("Zwischen dem Vermieter und dem Mieter wird folgender"), 0.1, 0.14},
            {QStringLiteral("Vertrag geschlossen. Die Miete beträgt monatlich"), 0.1, 0.156},
            {QStringLiteral("achthundert Euro und ist im Voraus zu zahlen."), 0.1, 0.172},
            {QStringLiteral("Größere Schäden meldet der Mieter unverzüglich."), 0.1, 0.23},
        };
        TesseractTextRecognizer recognizer(shippedTessdata(), m_downloads.path());
        const Outcome outcome = run(recognizer, TestPages::render(lines), {QStringLiteral("de-DE")});
        QCOMPARE(outcome.completions, 1);
        QCOMPARE(outcome.error, QString());
        compareLines(outcome.observations, lines);
        // compareLines() has already matched the edges; this states the centring by itself: the
        // middle of the heading's box lies at half the page width.
        const QRectF heading = outcome.observations.first().boundingBox;
        QVERIFY(qAbs(heading.center().x() - 0.5) < 0.01);
    }

    void readsTwoColumnsAsSeparateLinesLeftColumnFirst()
    {
        // The order of the drawn lines is part of the check, since compareLines() pairs them by
        // index: a reader that ran across both columns would fail on the texts or on the number of
        // lines.
        const QList<Line> lines = TestPages::twoColumns();
        TesseractTextRecognizer recognizer(shippedTessdata(), m_downloads.path());
        const Outcome outcome = run(recognizer, TestPages::render(lines), {QStringLiteral("en-US")});
        QCOMPARE(outcome.error, QString());
        compareLines(outcome.observations, lines);
    }

    void combinesShippedAndDownloadedLanguages()
    {
        // A downloaded file (here English data under a downloadable language's name) is used with
        // a shipped one in the same engine.
        QVERIFY(QFile::link(QDir(shippedTessdata()).filePath(QStringLiteral("eng.traineddata")),
                            QDir(m_downloads.path()).filePath(QStringLiteral("nld.traineddata"))));
        const QList<Line> lines = {{QStringLiteral("Plain words on a small card."), 0.1, 0.3, 12}};
        const QImage card = TestPages::render(lines, 120, 40);
        TesseractTextRecognizer recognizer(shippedTessdata(), m_downloads.path());
        // nl-NL is found in the download folder and de-DE in the shipped one, so both folders have
        // to serve a single run.
        const Outcome outcome = run(recognizer, card, {QStringLiteral("nl-NL"), QStringLiteral("de-DE")});
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.observations.size(), 1);
        QCOMPARE(outcome.observations.first().candidates.value(0).string, lines.first().text);

        // The same recognizer again with the same languages, then with others: each page is read.
        QCOMPARE(run(recognizer, card, {QStringLiteral("nl-NL"), QStringLiteral("de-DE")}).observations.size(), 1);
        // An empty list asks for the default languages, which changes the set used in the calls
        // before.
        QCOMPARE(run(recognizer, card, {}).observations.size(), 1);
    }

    void failuresArriveThroughTheCompletion_data()
    {
        QTest::addColumn<QString>("shipped");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<bool>("nullImage");
        QTest::addColumn<QString>("error");
        // One unavailable tag fails the whole request, even though en-US could have been used, and
        // the message names the tag at fault.
        QTest::addRow("unknown tag") << shippedTessdata() << QStringList{QStringLiteral("en-US"), QStringLiteral("xx-XX")}
                                     << false << QStringLiteral("The recognition language \u201Cxx-XX\u201D is not available.");
        QTest::addRow("catalogue tag without data") << shippedTessdata() << QStringList{QStringLiteral("ru-RU")} << false
                                                    << QStringLiteral("The recognition language \u201Cru-RU\u201D is not available.");
        // With no tags given the defaults are needed, and a missing folder provides none.
        QTest::addRow("no defaults") << QStringLiteral("/nonexistent") << QStringList() << false
                                     << QStringLiteral("No recognition language is available.");
        // The default languages are available here, so the image is the one possible cause of the
        // error.
        QTest::addRow("null image") << shippedTessdata() << QStringList() << true
                                    << QStringLiteral("The image could not be read.");
    }

    void failuresArriveThroughTheCompletion()
    {
        QFETCH(QString, shipped);
        QFETCH(QStringList, languages);
        QFETCH(bool, nullImage);
        QFETCH(QString, error);
        TesseractTextRecognizer recognizer(shipped, QString());
        // The rows about languages get a valid blank page, so that the image can't be what fails
        // them.
        const QImage image = nullImage ? QImage() : TestPages::render({}, 50, 50, 72);
        const Outcome outcome = run(recognizer, image, languages);
        QCOMPARE(outcome.completions, 1);
        QCOMPARE(outcome.error, error);
        QVERIFY(outcome.observations.isEmpty());
    }

    void aBlankPageHasNoLines()
    {
        TesseractTextRecognizer recognizer(shippedTessdata(), QString());
        // Filled with transparent, the ARGB pixels have colour values of zero, which would read as
        // black if the alpha channel were simply dropped. No text is a success with an empty list,
        // not an error.
        QImage transparent(400, 300, QImage::Format_ARGB32);
        transparent.fill(Qt::transparent); // composed onto white: blank, not a black page
        const Outcome outcome = run(recognizer, transparent, {QStringLiteral("en-US")});
        QCOMPARE(outcome.error, QString());
        QVERIFY(outcome.observations.isEmpty());
    }
};

// Drawing text into the test pages uses fonts, for which Qt needs a GUI application.
QTEST_MAIN(TestTextRecognizer)
#include "tst_TextRecognizer.moc"
