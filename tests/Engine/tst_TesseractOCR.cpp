/*
 * Checks how TesseractOCR::recognizeText prepares a run of the program, which languages it passes
 * on and how it reports failures. Most tests use StandInTesseract, which is told how to behave
 * before the call and tells through lastRun() afterwards what it was started with; the last test
 * reads a drawn page with the shipped program. Temporary files of the whole class go to m_temp,
 * and cleanup() looks there after each test, so a working folder left behind by a success or an
 * exception fails the test.
 */
#include "Engine/TesseractOCR.h"
#include "Models/SystemError.h"
#include "Models/TextUtils.h"

#include "StandInTesseract.h"
#include "TestPages.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Behaviour = StandInTesseract::Behaviour;

namespace {

// QBuffer writes straight into data, so the bytes are complete once save() returns. It has to be
// opened for writing first.
QByteArray png(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

class TestTesseractOCR : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_temp; // the temporary folder of every call, so that leftovers show

    QStringList leftovers() const { return QDir(m_temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // Qt takes its temporary folder from TMPDIR on Unix. m_temp was created with the test
        // object, before this line, and so lies in the usual place; a QTemporaryDir made later in
        // a test lies inside m_temp and must be gone before cleanup() runs.
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
        // The started program should see this variable in lastRun().marker, which shows that the
        // environment is extended and not replaced.
        qputenv("PAGORA_STANDIN_MARKER", "inherited");
    }

    void cleanup() { QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(u' '))); }

    void startsTheProgramInAWorkingFolderOfItsOwn()
    {
        const StandInTesseract tesseract;
        // The line feed and form feed at the end must come back unchanged, so the result is not
        // trimmed.
        tesseract.setBehaviour(Behaviour::writeText, "Erste Zeile\nZweite\n\f");
        // The bytes are no image on purpose: recognizeText() passes the page on without decoding
        // it, and run.page must equal them.
        const QByteArray page = "not really a PNG";
        const QString text = TesseractOCR::recognizeText(page, {QStringLiteral("deu"), QStringLiteral("eng")},
                                                         tesseract.resourcesFolder(), tesseract.downloadFolder());
        QCOMPARE(text, QStringLiteral("Erste Zeile\nZweite\n\f"));

        const StandInTesseract::Run run = tesseract.lastRun();
        QVERIFY(run.happened);
        QCOMPARE(run.page, page);
        QCOMPARE(run.arguments.size(), 6);
        const QFileInfo pageFile(run.arguments.at(0));
        const QString work = pageFile.absolutePath();
        QCOMPARE(pageFile.fileName(), QStringLiteral("page.png"));
        // For a path without a trailing slash absolutePath() gives the parent, so this says that
        // the working folder lies directly in the temporary folder.
        QCOMPARE(QFileInfo(work).absolutePath(), QFileInfo(m_temp.path()).absoluteFilePath());
        // The folder's name has the form of a UUID in upper case without braces: groups of 8, 4,
        // 4, 4 and 12 hexadecimal digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(QFileInfo(work).fileName())
                    .hasMatch());
        // Tesseract expects the output name without an ending and adds .txt itself, hence "out".
        // The two codes become one value, joined by a plus sign.
        QCOMPARE(run.arguments.mid(1),
                 (QStringList{work + QStringLiteral("/out"), QStringLiteral("-l"), QStringLiteral("deu+eng"),
                              QStringLiteral("--psm"), QStringLiteral("6")}));
        QCOMPARE(run.tessdataPrefix, work + QStringLiteral("/tessdata"));
        QCOMPARE(run.marker, QStringLiteral("inherited"));
        const QString shipped = tesseract.resourcesFolder() + QStringLiteral("/Tools/tesseract/tessdata/");
        // Comparing the whole map also rules out extra links: the language folder of a run holds
        // the two requested files and nothing else.
        QCOMPARE(run.links, (QMap<QString, QString>{
                                {QStringLiteral("deu.traineddata"), shipped + QStringLiteral("deu.traineddata")},
                                {QStringLiteral("eng.traineddata"), shipped + QStringLiteral("eng.traineddata")}}));
        QVERIFY(!QFileInfo::exists(work));
        // Removing the folder removes the links, never the files they point to.
        QVERIFY(QFileInfo::exists(shipped + QStringLiteral("deu.traineddata")));
    }

    void languageCodes_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("languages"); // the "-l" value; empty: NotBundled
        // Only a list that is empty from the start falls back to English. A list whose codes are
        // all skipped ends in NotBundled, as "all skipped" below shows.
        QTest::addRow("empty list is English") << QStringList() << QStringLiteral("eng");
        QTest::addRow("order kept") << QStringList{QStringLiteral("eng"), QStringLiteral("deu")} << QStringLiteral("eng+deu");
        // "Deu" has a capital letter and "de-DE" a hyphen as well, so both are passed over without
        // an error and "eng" is left.
        QTest::addRow("upper case and hyphen skipped")
            << QStringList{QStringLiteral("Deu"), QStringLiteral("de-DE"), QStringLiteral("eng")} << QStringLiteral("eng");
        QTest::addRow("all skipped") << QStringList{QStringLiteral("Deu"), QStringLiteral("de-DE")} << QString();
        // A code becomes part of a file name, so "../eng" would point out of the language folder.
        // "eng " with its trailing space is not shortened to "eng" but skipped.
        QTest::addRow("empty and path-like codes skipped")
            << QStringList{QString(), QStringLiteral("../eng"), QStringLiteral("eng ")} << QString();
        QTest::addRow("underscore allowed") << QStringList{QStringLiteral("chi_sim")} << QStringLiteral("chi_sim");
        QTest::addRow("missing everywhere") << QStringList{QStringLiteral("rus")} << QString();
        QTest::addRow("missing one skipped") << QStringList{QStringLiteral("rus"), QStringLiteral("deu")} << QStringLiteral("deu");
        QTest::addRow("downloaded") << QStringList{QStringLiteral("por")} << QStringLiteral("por");
        QTest::addRow("twice is once") << QStringList{QStringLiteral("deu"), QStringLiteral("deu")} << QStringLiteral("deu");
    }

    void languageCodes()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, languages);
        const StandInTesseract tesseract;
        tesseract.addDownloadedLanguage(QStringLiteral("por"));
        tesseract.addDownloadedLanguage(QStringLiteral("chi_sim"));
        // One block serves both outcomes. If NotBundled is expected but not thrown, the check
        // after the call fails; if it is thrown, the row must expect it and the program must not
        // have been started.
        try {
            TesseractOCR::recognizeText("x", codes, tesseract.resourcesFolder(), tesseract.downloadFolder());
            QVERIFY2(!languages.isEmpty(), "expected NotBundled");
            // Index 3 is the value after "-l". value() gives an empty string for a list that is
            // too short, where at() would assert.
            QCOMPARE(tesseract.lastRun().arguments.value(3), languages);
        } catch (const TesseractOCR::NotBundled &) {
            QVERIFY2(languages.isEmpty(), "unexpected NotBundled");
            QVERIFY(!tesseract.lastRun().happened);
        }
    }

    void theShippedFileWinsOverTheDownloadedOne()
    {
        const StandInTesseract tesseract;
        // "deu" now exists in both folders and "por" only among the downloads, so the two links
        // show which folder is preferred and which one fills the gap.
        tesseract.addDownloadedLanguage(QStringLiteral("deu"));
        tesseract.addDownloadedLanguage(QStringLiteral("por"));
        TesseractOCR::recognizeText("x", {QStringLiteral("deu"), QStringLiteral("por")}, tesseract.resourcesFolder(),
                                    tesseract.downloadFolder());
        const StandInTesseract::Run run = tesseract.lastRun();
        QCOMPARE(run.links.value(QStringLiteral("deu.traineddata")),
                 tesseract.resourcesFolder() + QStringLiteral("/Tools/tesseract/tessdata/deu.traineddata"));
        QCOMPARE(run.links.value(QStringLiteral("por.traineddata")),
                 tesseract.downloadFolder() + QStringLiteral("/por.traineddata"));
    }

    void aFailingRunReportsTheProgramsOwnErrorText()
    {
        const StandInTesseract tesseract;
        const QByteArray errorText = "Error in pixReadMem: Unknown format: no pix returned\nImage file page.png cannot be read!\n";
        tesseract.setBehaviour(Behaviour::fail, errorText);
        try {
            // Neither the empty page nor the empty code list is refused beforehand: the list falls
            // back to English, the program starts, and the failure reported is its own.
            TesseractOCR::recognizeText({}, {}, tesseract.resourcesFolder(), tesseract.downloadFolder());
            QFAIL("expected a run failure");
        } catch (const TesseractOCR::RunFailure &failure) {
            QCOMPARE(failure.domain(), QStringLiteral("TesseractOCR"));
            QCOMPARE(failure.code(), 3);
            QCOMPARE(failure.localizedDescription(), QString::fromUtf8(errorText));
        }
        // cleanup() checks that the working folder is gone.
    }

    void missingOutputIsAReadError()
    {
        const StandInTesseract tesseract;
        // A run that leaves no output file must not pass for a page without text, so it ends in
        // SystemError and not in an empty string.
        tesseract.setBehaviour(Behaviour::writeNothing);
        QVERIFY_THROWS_EXCEPTION(SystemError, TesseractOCR::recognizeText("x", {}, tesseract.resourcesFolder(),
                                                                           tesseract.downloadFolder()));
    }

    void aMissingProgramIsNotBundled()
    {
        QTemporaryDir empty;
        try {
            TesseractOCR::recognizeText("x", {}, empty.path(), empty.path());
            QFAIL("expected NotBundled");
        } catch (const TesseractOCR::NotBundled &error) {
            QVERIFY(!error.localizedDescription().isEmpty());
        }
        // The same folder served as resources and as downloads, and the failed call must not have
        // created anything in it.
        QCOMPARE(QDir(empty.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void recognisesAPageWithTheShippedProgram()
    {
        const QList<TestPages::Line> lines = {
            {QStringLiteral("Kündigung des Vertrags"), 0.5, 0.08, 16, true, true},
            {QStringLiteral("Die Frist beträgt drei Monate zum Quartalsende."), 0.1, 0.14},
            {QStringLiteral("The notice period is three months."), 0.1, 0.156},
        };
        // The download folder does not exist, which must not disturb the call as long as both
        // languages are shipped.
        const QString text = TesseractOCR::recognizeText(png(TestPages::render(lines)),
                                                         {QStringLiteral("deu"), QStringLiteral("eng")},
                                                         TestSupport::buildResourcesPath(), m_temp.path() + QStringLiteral("/none"));
        // One line of text per line of the page; what follows the last one (a line feed, a form
        // feed between pages) depends on the program's version.
        QStringList found = Text::splitLines(text);
        found.removeAll(QString());
        QCOMPARE(found, (QStringList{lines.at(0).text, lines.at(1).text, lines.at(2).text}));
    }
};

// Drawing the page's text needs fonts and with them a GUI application object, which
// QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(TestTesseractOCR)
#include "tst_TesseractOCR.moc"
