/*
 * Checks the texts of ConversionError and the equality of ConversionStage. Error texts are tested
 * in two ways: with a LocalizationManager made for a chosen language, and through
 * localizedDescription(), which takes no manager and uses the language of the running process. The
 * stored language is therefore set once at the start, before any test asks for a text. The stage
 * tests need no settings and compare pairs of values from a table.
 */
#include "Models/DocumentModels.h"
#include "Models/LocalizationManager.h"

#include "TestSupport.h"

#include <QSettings>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Acts out a start of the app in the given language: the language is stored first, because the
// manager is created from the settings. The caller owns the manager. The stored language is not
// put back afterwards, so a later test finds the last one written.
std::unique_ptr<LocalizationManager> launchIn(const QString &language)
{
    QSettings(u"Pagora"_s, u"Pagora"_s).setValue(u"appLanguage"_s, language);
    return LocalizationManager::createFromSettings();
}

QUrl file(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace

class TestDocumentModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The test environment has to be set up before the first access to QSettings, which
        // follows right below.
        TestSupport::initTestEnvironment();
        // A stored language that names none: this run speaks German.
        QSettings(u"Pagora"_s, u"Pagora"_s).setValue(u"appLanguage"_s, u"klingon"_s);
    }

    void errorDescriptions_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<ConversionError>("error");
        QTest::addColumn<QString>("description");
        QTest::addRow("tools missing, English")
            << u"en"_s << ConversionError::toolsMissing(u"docx_builder.py"_s)
            << u"A required tool is missing from the app bundle: docx_builder.py. Please reinstall the app."_s;
        QTest::addRow("tools missing, German")
            << u"de"_s << ConversionError::toolsMissing(u"python3"_s)
            << u"Ein benötigtes Werkzeug fehlt im App-Bundle: python3. Bitte die App neu installieren."_s;
        QTest::addRow("builder failed, English") << u"en"_s << ConversionError::pythonFailed(u"Traceback: KeyError"_s)
                                                 << u"Document generation failed: Traceback: KeyError"_s;
        QTest::addRow("builder failed, German") << u"de"_s << ConversionError::pythonFailed(u"Traceback: KeyError"_s)
                                                << u"Die Dokumenterzeugung ist fehlgeschlagen: Traceback: KeyError"_s;
        // Builder output is foreign text and may look like a format string. "%@", "%d" and "100%"
        // must come out unchanged, so the finished message must not go through formatting again.
        QTest::addRow("builder output with placeholders stays literal")
            << u"en"_s << ConversionError::pythonFailed(u"bad value %@ at %d (100%)"_s)
            << u"Document generation failed: bad value %@ at %d (100%)"_s;
        // The inserted name is itself a placeholder. Replacing until none is left would never
        // finish or would spoil the text; a single replacement leaves "%@" standing.
        QTest::addRow("tool name with placeholder stays literal")
            << u"de"_s << ConversionError::toolsMissing(u"%@"_s)
            << u"Ein benötigtes Werkzeug fehlt im App-Bundle: %@. Bitte die App neu installieren."_s;
        QTest::addRow("unsupported file, English")
            << u"en"_s << ConversionError::unsupportedFile()
            << u"This file format is not supported. Please use PDF, PNG, JPG, TIFF, or HEIC."_s;
        QTest::addRow("unsupported file, German")
            << u"de"_s << ConversionError::unsupportedFile()
            << u"Dieses Dateiformat wird nicht unterstützt. Bitte PDF, PNG, JPG, TIFF oder HEIC verwenden."_s;
        QTest::addRow("no content, English") << u"en"_s << ConversionError::noContentExtracted()
                                             << u"No text could be recognized."_s;
        QTest::addRow("no content, German") << u"de"_s << ConversionError::noContentExtracted()
                                            << u"Es konnte kein Text erkannt werden."_s;
    }

    void errorDescriptions()
    {
        QFETCH(QString, language);
        QFETCH(ConversionError, error);
        QFETCH(QString, description);
        // The temporary manager lives until the end of the full expression, so it is still there
        // while the description is built.
        QCOMPARE(error.errorDescription(*launchIn(language)), description);
    }

    void errorDescriptionFollowsTheLanguageOfThisRun()
    {
        const ConversionError error = ConversionError::pythonFailed(u"exit 1"_s);
        QCOMPARE(error.localizedDescription(), u"Die Dokumenterzeugung ist fehlgeschlagen: exit 1"_s);
        // what() carries the same localised text as UTF-8, so code that knows only std::exception
        // shows the same message.
        QCOMPARE(QString::fromUtf8(error.what()), error.localizedDescription());
        // Caught by reference to the base class, which keeps the thrown object whole: the
        // description must still be that of the ConversionError, without the handler knowing the
        // type.
        try {
            throw ConversionError::noContentExtracted();
        } catch (const PagoraError &thrown) {
            QCOMPARE(thrown.localizedDescription(), u"Es konnte kein Text erkannt werden."_s);
        }
    }

    // Two stages are equal when both the case and everything it carries agree. The rows change one
    // thing at a time: file order, file count, page, total, text or case.
    void stageEquality_data()
    {
        QTest::addColumn<ConversionStage>("a");
        QTest::addColumn<ConversionStage>("b");
        QTest::addColumn<bool>("equal");
        const QUrl one = file(u"/tmp/a.docx"_s);
        const QUrl two = file(u"/tmp/b.docx"_s);
        QTest::addRow("done, both empty") << ConversionStage::done({}) << ConversionStage::done({}) << true;
        QTest::addRow("done, same files in order") << ConversionStage::done({one, two}) << ConversionStage::done({one, two}) << true;
        // The files form a list and not a set, so the same two in another order make a different
        // stage.
        QTest::addRow("done, same files in another order")
            << ConversionStage::done({one, two}) << ConversionStage::done({two, one}) << false;
        QTest::addRow("done, one file more") << ConversionStage::done({one}) << ConversionStage::done({one, two}) << false;
        // An empty payload does not make a stage equal to one without payload; the same goes for a
        // failure with an empty text against cancelled.
        QTest::addRow("done, empty vs idle") << ConversionStage::done({}) << ConversionStage::idle() << false;
        QTest::addRow("OCR, same counters") << ConversionStage::runningOCR(2, 5) << ConversionStage::runningOCR(2, 5) << true;
        QTest::addRow("OCR, other page") << ConversionStage::runningOCR(2, 5) << ConversionStage::runningOCR(3, 5) << false;
        QTest::addRow("OCR, other total") << ConversionStage::runningOCR(2, 5) << ConversionStage::runningOCR(2, 6) << false;
        // Both carry 1 and 3, so a comparison of the counters alone would wrongly call them equal.
        QTest::addRow("same counters, other case")
            << ConversionStage::extractingText(1, 3) << ConversionStage::runningOCR(1, 3) << false;
        QTest::addRow("AI, same counters") << ConversionStage::refiningWithAI(1, 4) << ConversionStage::refiningWithAI(1, 4) << true;
        QTest::addRow("AI vs text layer") << ConversionStage::refiningWithAI(1, 4) << ConversionStage::extractingText(1, 4) << false;
        QTest::addRow("failed, same text") << ConversionStage::failed(u"x"_s) << ConversionStage::failed(u"x"_s) << true;
        QTest::addRow("failed, other text") << ConversionStage::failed(u"x"_s) << ConversionStage::failed(u"y"_s) << false;
        QTest::addRow("failed, empty vs cancelled") << ConversionStage::failed(QString()) << ConversionStage::cancelled() << false;
        // A default-constructed stage is idle, so a newly created holder needs no explicit start
        // value.
        QTest::addRow("idle, default") << ConversionStage() << ConversionStage::idle() << true;
        QTest::addRow("loading vs building") << ConversionStage::loading() << ConversionStage::buildingDocx() << false;
        QTest::addRow("cancelled") << ConversionStage::cancelled() << ConversionStage::cancelled() << true;
    }

    void stageEquality()
    {
        QFETCH(ConversionStage, a);
        QFETCH(ConversionStage, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Compared the other way round too, since equality must not depend on which side a stage
        // stands.
        QCOMPARE(b == a, equal);
    }
};

// Nothing here draws or needs a window, so a core application object is enough.
QTEST_GUILESS_MAIN(TestDocumentModels)
#include "tst_DocumentModels.moc"
