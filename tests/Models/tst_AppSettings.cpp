/*
 * Checks how AppSettings maps the raw texts of the QSettings store to typed values, and what its
 * setters do to the store and to listeners. Tests plant raw values through the helpers or the raw
 * setters and read them back typed, or work the other way round and inspect the store.
 * AppSettings::shared() is one object for the whole run, so both the store and the theme applier
 * are reset before a test starts. Further tests follow a template file on disk, record the order
 * of events in the theme setter and pin the OCR language lists.
 */
#include "Models/AppSettings.h"

#include "TestSupport.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// QSettings cannot be copied; returning the freshly built object works because C++17 constructs it
// directly at the caller. A new object per call shows the present state of the store.
QSettings store()
{
    return QSettings(u"Pagora"_s, u"Pagora"_s);
}

void storeText(const QString &key, const QString &value)
{
    store().setValue(key, value);
}

// The typed reading of each enumeration setting, as the raw text of the case it gives.
QString typedReading(const QString &key)
{
    const AppSettings &settings = AppSettings::shared();
    // Maps a settings key to the getter that belongs to it. The lambdas run only when picked, so
    // building the table reads no setting.
    const QHash<QString, std::function<QString()>> readers = {
        {u"theme"_s, [&] { return Enums::rawValue(settings.theme()); }},
        {u"imageQuality"_s, [&] { return Enums::rawValue(settings.imageQuality()); }},
        {u"outputFormat"_s, [&] { return Enums::rawValue(settings.outputFormat()); }},
        {u"pageFormat"_s, [&] { return Enums::rawValue(settings.pageFormat()); }},
        {u"pageOrientation"_s, [&] { return Enums::rawValue(settings.pageOrientation()); }},
        {u"formatDetectionMode"_s, [&] { return Enums::rawValue(settings.formatDetectionMode()); }},
        {u"ocrEngine"_s, [&] { return Enums::rawValue(settings.ocrEngine()); }},
        {u"appIcon"_s, [&] { return Enums::rawValue(settings.appIcon()); }},
        {u"typographyPreset"_s, [&] { return Enums::rawValue(settings.typographyPreset()); }},
    };
    // An unknown key yields an empty std::function, and calling that throws
    // std::bad_function_call. A new enumeration setting in the data table therefore needs an entry
    // above.
    return readers.value(key)();
}

} // namespace

class TestAppSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // The applier is reset as well because the theme test installs one that refers to its own
    // local variables; left in the shared object, it would outlive them.
    void init()
    {
        TestSupport::clearSettings();
        AppSettings::shared().setThemeApplier({});
    }

    void freshInstallReadsDefaults()
    {
        const AppSettings &settings = AppSettings::shared();
        QCOMPARE(settings.appLanguageRaw(), u"de"_s);
        QCOMPARE(settings.theme(), AppTheme::system);
        QCOMPARE(settings.imageQuality(), ImageQuality::high);
        QCOMPARE(settings.outputFormat(), OutputFormat::docx);
        QCOMPARE(settings.pageFormat(), PageFormat::a4);
        QCOMPARE(settings.pageOrientation(), PageOrientation::portrait);
        QCOMPARE(settings.formatDetectionMode(), FormatDetectionMode::autoDetect);
        QCOMPARE(settings.ocrEngine(), OCREngine::visionAuto);
        // Read as a list although stored as a single comma-separated text; with nothing stored it
        // holds German and English.
        QCOMPARE(settings.ocrLanguages(), QStringList({u"deu"_s, u"eng"_s}));
        QCOMPARE(settings.keepImagesInDocx(), false);
        QCOMPARE(settings.autoOpenAfterConvert(), true);
        QCOMPARE(settings.saveToInputLocation(), true);
        QCOMPARE(settings.appIcon(), AppIconChoice::light);
        // With no template path stored there is no URL at all, as opposed to an empty one.
        QCOMPARE(settings.customTemplateURL(), std::nullopt);
        QCOMPARE(settings.typographyPreset(), TypographyPreset::sansSerif);
        QCOMPARE(settings.showStatusBar(), true);
        QCOMPARE(settings.settingsPanelCategory(), u"general"_s);
        // Reading never writes the defaults into the store.
        QCOMPARE(store().allKeys(), QStringList());
    }

    // Where stored and reads differ, the stored text is no exact raw value and the setting's
    // default is expected: "Letter" gives a4, "ultra" gives high, "DARK" gives light.
    void enumerationsParseExactly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reads");
        QTest::addRow("letter") << u"pageFormat"_s << u"letter"_s << u"letter"_s;
        QTest::addRow("Letter, other case") << u"pageFormat"_s << u"Letter"_s << u"a4"_s;
        QTest::addRow("letter with a space") << u"pageFormat"_s << u"letter "_s << u"a4"_s;
        // A stored empty text is handled like any unknown text and gives the default.
        QTest::addRow("empty text") << u"pageFormat"_s << QString() << u"a4"_s;
        QTest::addRow("dark theme") << u"theme"_s << u"dark"_s << u"dark"_s;
        QTest::addRow("Dark theme") << u"theme"_s << u"Dark"_s << u"system"_s;
        QTest::addRow("maximum quality") << u"imageQuality"_s << u"maximum"_s << u"maximum"_s;
        QTest::addRow("unknown quality") << u"imageQuality"_s << u"ultra"_s << u"high"_s;
        QTest::addRow("odt") << u"outputFormat"_s << u"odt"_s << u"odt"_s;
        QTest::addRow("landscape") << u"pageOrientation"_s << u"landscape"_s << u"landscape"_s;
        QTest::addRow("manual") << u"formatDetectionMode"_s << u"manual"_s << u"manual"_s;
        QTest::addRow("tesseract") << u"ocrEngine"_s << u"tesseract"_s << u"tesseract"_s;
        QTest::addRow("dark icon") << u"appIcon"_s << u"dark"_s << u"dark"_s;
        QTest::addRow("DARK icon") << u"appIcon"_s << u"DARK"_s << u"light"_s;
        QTest::addRow("serif") << u"typographyPreset"_s << u"serif"_s << u"serif"_s;
        QTest::addRow("Serif") << u"typographyPreset"_s << u"Serif"_s << u"sansSerif"_s;
    }

    void enumerationsParseExactly()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, reads);
        storeText(key, stored);
        // The typed value is turned back into raw text, so one table of strings can cover settings
        // of different enumeration types.
        QCOMPARE(typedReading(key), reads);
    }

    void ocrLanguagesSplitAtCommas_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("languages");
        // Splitting ",,deu," at commas gives "", "", "deu" and ""; the empty parts are dropped and
        // one language remains.
        QTest::addRow("stray commas") << u",,deu,"_s << QStringList{u"deu"_s};
        QTest::addRow("leading space kept") << u" deu"_s << QStringList{u" deu"_s};
        // Codes are not checked against the known languages, so "xyz" stays in the list and in its
        // place.
        QTest::addRow("stored order") << u"fra,deu,xyz"_s << QStringList{u"fra"_s, u"deu"_s, u"xyz"_s};
        // An empty text that was stored means no languages. It differs from a missing key, which
        // gives the default deu and eng.
        QTest::addRow("empty") << QString() << QStringList();
    }

    void ocrLanguagesSplitAtCommas()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, languages);
        AppSettings::shared().setOcrLanguagesRaw(stored);
        QCOMPARE(AppSettings::shared().ocrLanguages(), languages);
    }

    // The settings file read as a user would write it: an unquoted text with commas.
    void handWrittenLanguageListReadsAsText()
    {
        // Asks QSettings for its own file name, so the text lands in the file that AppSettings
        // reads.
        const QString path = store().fileName();
        {
            // The inner block closes the file at its end, which flushes the text to disk before
            // the settings are read.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // QSettings parses an unquoted value with commas as a string list, and toString() on a
            // list of two gives an empty text. The reading has to cope with a list as well as a
            // plain text.
            file.write("[General]\nocrLanguages=fra,deu\n");
        }
        QCOMPARE(AppSettings::shared().ocrLanguages(), QStringList({u"fra"_s, u"deu"_s}));
    }

    // The URL depends on the file being there at the time of the call: the path stays the same
    // while the file appears, vanishes and comes back, and the answer changes each time.
    void templateFileComesAndGoes()
    {
        AppSettings &settings = AppSettings::shared();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(u"Vorlage.dotx"_s);
        settings.setCustomTemplatePathRaw(path);
        // The path is stored, but there is no file yet.
        QCOMPARE(settings.customTemplateURL(), std::nullopt);

        QFile file(path);
        // Opening for writing creates the file. It stays empty, so its existence is enough and its
        // content plays no part.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(settings.customTemplateURL(), QUrl::fromLocalFile(path));

        QVERIFY(file.remove());
        QCOMPARE(settings.customTemplateURL(), std::nullopt);
        // QFile keeps its name after remove(), so this creates the file again at the same path.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(settings.customTemplateURL(), QUrl::fromLocalFile(path));

        // A folder is no template.
        settings.setCustomTemplatePathRaw(folder.path());
        QCOMPARE(settings.customTemplateURL(), std::nullopt);
    }

    // The setter announces, stores, then applies; also when the theme did not change.
    void themeSetterAnnouncesStoresAndApplies()
    {
        AppSettings &settings = AppSettings::shared();
        // Both callbacks append what they were given and what the store holds at that moment,
        // which makes the order of the three steps visible in the list.
        QStringList events;
        const auto connection = connect(&settings, &AppSettings::themeRawChanged, this, [&](const QString &value) {
            events << u"announced %1, stored %2"_s.arg(value, store().value(u"theme"_s).toString());
        });
        settings.setThemeApplier([&](AppTheme theme) {
            events << u"applied %1, stored %2"_s.arg(Enums::rawValue(theme), store().value(u"theme"_s).toString());
        });

        settings.setTheme(AppTheme::dark);
        settings.setTheme(AppTheme::dark);
        // The slot refers to the local list, and its context object lives longer than this
        // function, so the connection has to end here.
        disconnect(connection);

        // At the first announcement the store is still empty, hence nothing after "stored"; by the
        // time of applying it holds dark. The second call finds dark already stored but announces
        // and applies again.
        QCOMPARE(events, QStringList({u"announced dark, stored "_s, u"applied dark, stored dark"_s,
                                      u"announced dark, stored dark"_s, u"applied dark, stored dark"_s}));
        QCOMPARE(settings.theme(), AppTheme::dark);
    }

    // Stored values go straight to the store, and views hear of them with the new value.
    void storedValuesAreWrittenAtOnce()
    {
        AppSettings &settings = AppSettings::shared();
        QList<bool> announced;
        const auto connection = connect(&settings, &AppSettings::showStatusBarChanged, this,
                                        [&](bool value) { announced << value; });
        settings.setShowStatusBar(false);
        settings.setPageFormatRaw(u"legal"_s);
        disconnect(connection);

        // Comparing the whole list also proves that the signal came exactly once.
        QCOMPARE(announced, QList<bool>{false});
        QCOMPARE(store().value(u"showStatusBar"_s).toBool(), false);
        QCOMPARE(store().value(u"pageFormat"_s).toString(), u"legal"_s);
        QCOMPARE(settings.pageFormat(), PageFormat::legal);
    }

    void languageCatalogue()
    {
        QStringList bundled;
        for (const OCRLanguage &language : AppSettings::bundledLanguages()) {
            QVERIFY(language.bundled);
            // Code and Vision code are joined into one text, so a single comparison checks the
            // pairing, the completeness and the order of the list.
            bundled << language.code + u'=' + language.visionCode;
        }
        QCOMPARE(bundled, QStringList({u"deu=de-DE"_s, u"eng=en-US"_s, u"fra=fr-FR"_s, u"spa=es-ES"_s,
                                       u"ita=it-IT"_s}));

        QStringList downloadable;
        for (const OCRLanguage &language : AppSettings::downloadableLanguages()) {
            QVERIFY(!language.bundled);
            downloadable << language.code + u'=' + language.visionCode;
        }
        QCOMPARE(downloadable, QStringList({u"por=pt-PT"_s, u"nld=nl-NL"_s, u"pol=pl-PL"_s, u"tur=tr-TR"_s,
                                            u"rus=ru-RU"_s, u"jpn=ja-JP"_s, u"chi_sim=zh-Hans"_s}));

        // Relies on Chinese being the last entry, which the comparison above has just established.
        const OCRLanguage chinese = AppSettings::downloadableLanguages().constLast();
        QCOMPARE(chinese, (OCRLanguage{u"chi_sim"_s, u"zh-Hans"_s, u"Chinesisch (vereinfacht)"_s, false}));
        // Index 2 is French by the order checked earlier in this function.
        QCOMPARE(AppSettings::bundledLanguages().at(2).displayName, u"Französisch"_s);
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_AppSettings.moc"
