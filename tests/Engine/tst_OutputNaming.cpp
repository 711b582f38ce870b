/*
 * Checks the choices ConversionPipeline makes around a conversion: the name of the output file, a
 * free place for it, the resolution for rasterizing and the page format. Most inputs reach the
 * pipeline through the shared AppSettings, written in raw form so that unknown values can be tried
 * too. The settings are cleared before each test and each data row, because a value left by one
 * row would change the next. Only the tests for free names touch the disk, in a temporary folder
 * of their own.
 */
#include "Engine/ConversionPipeline.h"
#include "Models/AppSettings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets the enum travel through QVariant, which addColumn, the row values and QFETCH rely on.
Q_DECLARE_METATYPE(PageFormat)
Q_DECLARE_METATYPE(PageOrientation)

class TestOutputNaming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    // Qt Test calls this before each data row as well as before each plain test, so every row
    // starts from the defaults.
    void init() { TestSupport::clearSettings(); }

    void defaultOutputName_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("outputFormat");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<QString>("expected");

        QTest::addRow("only the last extension goes") << u"Report.final.pdf"_s << u"docx"_s << false
                                                      << u"Report.final.docx"_s;
        QTest::addRow("merged rtf") << u"Vertrag.pdf"_s << u"rtf"_s << true << u"Vertrag-zusammengefuehrt.rtf"_s;
        QTest::addRow("odt from an image") << u"Scan 7.JPEG"_s << u"odt"_s << false << u"Scan 7.odt"_s;
        // An unknown stored format must not end up as an extension: "pages" falls back to docx.
        QTest::addRow("unknown format is docx") << u"Brief.pdf"_s << u"pages"_s << false << u"Brief.docx"_s;
        QTest::addRow("name without extension") << u"README"_s << u"docx"_s << false << u"README.docx"_s;
        // The point in ".notes" opens the name instead of starting an extension, so nothing is cut
        // off and ".docx" is added to the whole name.
        QTest::addRow("leading point is no extension") << u".notes"_s << u"docx"_s << false << u".notes.docx"_s;
    }

    void defaultOutputName()
    {
        QFETCH(QString, input);
        QFETCH(QString, outputFormat);
        QFETCH(bool, merged);
        QFETCH(QString, expected);

        AppSettings::shared().setOutputFormatRaw(outputFormat);
        const QUrl fileURL = QUrl::fromLocalFile(u"/data/in/"_s + input);
        // The suffix goes between base name and extension: "Vertrag.pdf" becomes "Vertrag" +
        // "-zusammengefuehrt" + ".rtf". An empty suffix leaves the base name as it is.
        QCOMPARE(ConversionPipeline::defaultOutputName(fileURL, merged ? ConversionPipeline::mergeSuffix : u""),
                 expected);
    }

    void cameraOutputName()
    {
        const QDateTime moment(QDate(2025, 3, 3), QTime(14, 5, 9));
        // No format is stored at this point, so the docx ending also checks the default. A fixed
        // moment makes the whole name predictable, with the single digits of 3 March and 9 seconds
        // padded to two.
        QCOMPARE(ConversionPipeline::cameraOutputName(moment), u"Scan-2025-03-03_140509.docx"_s);

        AppSettings::shared().setOutputFormatRaw(u"odt"_s);
        QVERIFY(ConversionPipeline::cameraOutputName().startsWith(u"Scan-"_s));
        QVERIFY(ConversionPipeline::cameraOutputName().endsWith(u".odt"_s));
        // Without an argument the name follows the clock, so just its fixed parts and its length
        // can be compared: 26 characters, whatever the time.
        QCOMPARE(ConversionPipeline::cameraOutputName().size(), u"Scan-2025-03-03_140509.odt"_s.size());
    }

    void documentsDirectory()
    {
        const auto documents = ConversionPipeline::documentsDirectory();
        QVERIFY(documents.has_value());
        QCOMPARE(documents->toLocalFile(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }

    void uniqueURL_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("expected");

        QTest::addRow("free") << QStringList{} << QStringList{} << u"Brief.docx"_s << u"Brief.docx"_s;
        // Counting starts at 2 and goes up until a name is free: "Brief.docx" and "Brief 2.docx"
        // exist, so the result is "Brief 3.docx".
        QTest::addRow("taken twice") << QStringList{u"Brief.docx"_s, u"Brief 2.docx"_s} << QStringList{}
                                     << u"Brief.docx"_s << u"Brief 3.docx"_s;
        // Numbers are tried only when the wanted name itself is taken; an existing "Brief 2.docx"
        // does not matter here.
        QTest::addRow("only the second taken") << QStringList{u"Brief 2.docx"_s} << QStringList{} << u"Brief.docx"_s
                                               << u"Brief.docx"_s;
        QTest::addRow("a folder counts as taken") << QStringList{} << QStringList{u"Brief.docx"_s} << u"Brief.docx"_s
                                                  << u"Brief 2.docx"_s;
        // The search takes the first free number instead of continuing after the highest: "a
        // 3.rtf" exists, yet the result is "a 2.rtf".
        QTest::addRow("gap is not filled backwards")
            << QStringList{u"a.rtf"_s, u"a 3.rtf"_s} << QStringList{} << u"a.rtf"_s << u"a 2.rtf"_s;
        // The number goes before the last extension only, so "Report.final" stays together as the
        // base name.
        QTest::addRow("points in the base name")
            << QStringList{u"Report.final.docx"_s} << QStringList{} << u"Report.final.docx"_s
            << u"Report.final 2.docx"_s;
        QTest::addRow("no extension") << QStringList{u"notes"_s} << QStringList{} << u"notes"_s << u"notes 2"_s;
    }

    void uniqueURL()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QString, wanted);
        QFETCH(QString, expected);

        // A new folder for each row, so that files from earlier rows cannot count as taken. It is
        // removed when the function ends.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            // Opening for writing creates the empty file; existence is what matters to this test,
            // not content.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        for (const QString &name : folders) {
            QVERIFY(QDir(dir.path()).mkdir(name));
        }
        const QUrl result = ConversionPipeline::uniqueURL(QUrl::fromLocalFile(dir.filePath(wanted)));
        QCOMPARE(result, QUrl::fromLocalFile(dir.filePath(expected)));
    }

    void rasterizingDPI_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("dpi");

        QTest::addRow("draft") << u"draft"_s << 100.0;
        QTest::addRow("standard") << u"standard"_s << 150.0;
        QTest::addRow("high") << u"high"_s << 220.0;
        QTest::addRow("maximum") << u"maximum"_s << 300.0;
        // The stored text is compared with its case. "Maximum" is therefore unknown and gives 220,
        // the value of "high", not 300.
        QTest::addRow("names no case") << u"Maximum"_s << 220.0;
    }

    void rasterizingDPI()
    {
        QFETCH(QString, stored);
        QFETCH(double, dpi);

        AppSettings::shared().setImageQualityRaw(stored);
        QCOMPARE(ConversionPipeline::rasterizingDPI(AppSettings::shared().imageQuality()), dpi);
    }

    void resolveFormat_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("detected");
        QTest::addColumn<QString>("storedFormat");
        QTest::addColumn<QString>("storedOrientation");
        QTest::addColumn<PageFormat>("format");
        QTest::addColumn<PageOrientation>("orientation");

        QTest::addRow("manual ignores what was detected")
            << u"manual"_s << true << u"legal"_s << u"landscape"_s << PageFormat::legal << PageOrientation::landscape;
        // Each unknown value has its own fallback: "b5" becomes a4, and "Landscape" with a capital
        // becomes portrait. Manual mode does not turn to the detected values even then.
        QTest::addRow("manual with unknown values")
            << u"manual"_s << true << u"b5"_s << u"Landscape"_s << PageFormat::a4 << PageOrientation::portrait;
        QTest::addRow("automatic takes the detected")
            << u"autoDetect"_s << true << u"legal"_s << u"portrait"_s << PageFormat::letter
            << PageOrientation::landscape;
        // With nothing detected, automatic mode uses the stored format and orientation.
        QTest::addRow("automatic without detection")
            << u"autoDetect"_s << false << u"a3"_s << u"landscape"_s << PageFormat::a3 << PageOrientation::landscape;
        // Only the exact text "manual" selects manual mode; "Manual" is read as automatic, so the
        // detected letter landscape wins over the stored legal portrait.
        QTest::addRow("unknown mode is automatic")
            << u"Manual"_s << true << u"legal"_s << u"portrait"_s << PageFormat::letter << PageOrientation::landscape;
    }

    void resolveFormat()
    {
        QFETCH(QString, mode);
        QFETCH(bool, detected);
        QFETCH(QString, storedFormat);
        QFETCH(QString, storedOrientation);
        QFETCH(PageFormat, format);
        QFETCH(PageOrientation, orientation);

        AppSettings &settings = AppSettings::shared();
        settings.setFormatDetectionModeRaw(mode);
        settings.setPageFormatRaw(storedFormat);
        settings.setPageOrientationRaw(storedOrientation);
        ConversionResult result;
        if (detected) {
            // The detected format is letter in every row that has one, and no row stores letter.
            // The resolved format thus shows which of the two sources was used.
            result.detectedFormat = PageFormat::letter;
            result.detectedOrientation = PageOrientation::landscape;
        }
        const auto resolved = ConversionPipeline::resolveFormat(result);
        QCOMPARE(resolved.first, format);
        QCOMPARE(resolved.second, orientation);
    }
};

QTEST_GUILESS_MAIN(TestOutputNaming)
#include "tst_OutputNaming.moc"
