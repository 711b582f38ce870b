/*
 * Checks how the stored language setting and the system language code together decide which texts
 * a launch shows. A test writes the raw setting, installs a system code, then creates a manager
 * and looks at its language and texts. Both inputs outlive a single manager, so init() puts them
 * back before each test function and data row. The test of the shared instance needs to be the
 * first code in the process to touch that instance.
 */
#include "Models/LocalizationManager.h"

#include "TestSupport.h"

#include <QSettings>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// nullopt removes the key, while an empty QString is stored as a value, so "never chosen" and
// "empty text" stay separate cases.
void storeLanguage(const std::optional<QString> &raw)
{
    QSettings settings(u"Pagora"_s, u"Pagora"_s);
    if (raw) {
        settings.setValue(u"appLanguage"_s, *raw);
    } else {
        settings.remove(u"appLanguage"_s);
    }
    // Brings the change to permanent storage at once, before the test goes on to create a manager.
    settings.sync();
}

// The lambda keeps its own copy of the code, because it is called at later lookups, long after
// this function has returned.
void pretendSystemLanguage(const QString &code)
{
    LocalizationManager::setSystemLanguageCodeProvider([code] { return code; });
}

} // namespace

// Each LocalizationManager::createFromSettings() stands for one launch of the application.
class TestLocalizationManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void init()
    {
        TestSupport::clearSettings();
        // English differs from the German fallback, so a test that expects German cannot pass just
        // by following the system.
        pretendSystemLanguage(u"en"_s);
    }

    // Text that is not exactly a known raw value reads as German, whatever the system says. With
    // "system" stored, the texts follow the system code, and a code without a table gives German
    // texts while currentLanguage() still reports system.
    void languageOfALaunch_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("systemCode");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("ready");
        QTest::addRow("nothing stored, English system") << std::optional<QString>() << u"en"_s << AppLanguage::de << u"Bereit"_s;
        QTest::addRow("German") << std::optional(u"de"_s) << u"en"_s << AppLanguage::de << u"Bereit"_s;
        // The system is German here, so "Ready" can come from the stored choice alone.
        QTest::addRow("English") << std::optional(u"en"_s) << u"de"_s << AppLanguage::en << u"Ready"_s;
        QTest::addRow("upper case names no language") << std::optional(u"EN"_s) << u"en"_s << AppLanguage::de << u"Bereit"_s;
        QTest::addRow("padded text names no language") << std::optional(u" en"_s) << u"en"_s << AppLanguage::de << u"Bereit"_s;
        QTest::addRow("empty text") << std::optional(QString()) << u"en"_s << AppLanguage::de << u"Bereit"_s;
        QTest::addRow("system, Portuguese system") << std::optional(u"system"_s) << u"pt"_s << AppLanguage::system << u"Bereit"_s;
        QTest::addRow("system, French system") << std::optional(u"system"_s) << u"fr"_s << AppLanguage::system << u"Prêt"_s;
        QTest::addRow("system, English system") << std::optional(u"system"_s) << u"en"_s << AppLanguage::system << u"Ready"_s;
        QTest::addRow("system, no language code") << std::optional(u"system"_s) << QString() << AppLanguage::system << u"Bereit"_s;
        // "system" is itself a raw value of AppLanguage but has no table, so it must end in the
        // German fallback too.
        QTest::addRow("system, code names the system itself")
            << std::optional(u"system"_s) << u"system"_s << AppLanguage::system << u"Bereit"_s;
    }

    void languageOfALaunch()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, systemCode);
        QFETCH(AppLanguage, language);
        QFETCH(QString, ready);
        storeLanguage(stored);
        pretendSystemLanguage(systemCode);
        const auto texts = LocalizationManager::createFromSettings();
        QCOMPARE(texts->currentLanguage(), language);
        QCOMPARE(texts->t(L::status_ready), ready);
    }

    // The choice is read once, when the manager is created. The running manager stays English
    // after "de" is stored, and the one created afterwards is German.
    void storedChoiceTakesEffectAtTheNextLaunch()
    {
        storeLanguage(u"en"_s);
        const auto running = LocalizationManager::createFromSettings();
        storeLanguage(u"de"_s);
        QCOMPARE(running->currentLanguage(), AppLanguage::en);
        QCOMPARE(running->t(L::status_ready), u"Ready"_s);
        QCOMPARE(LocalizationManager::createFromSettings()->t(L::status_ready), u"Bereit"_s);
    }

    // The choice "system" is fixed at creation, but the code behind it is asked for again at each
    // t(). The same object therefore goes from "Prêt" to "Ready".
    void systemLanguageIsResolvedAtEveryLookup()
    {
        storeLanguage(u"system"_s);
        pretendSystemLanguage(u"fr"_s);
        const auto texts = LocalizationManager::createFromSettings();
        QCOMPARE(texts->t(L::status_ready), u"Prêt"_s);
        pretendSystemLanguage(u"en"_s);
        QCOMPARE(texts->t(L::status_ready), u"Ready"_s);
        QCOMPARE(texts->currentLanguage(), AppLanguage::system);
    }

    void sharedInstanceKeepsTheLanguageOfItsCreation()
    {
        // Nothing else in this program touches the shared instance, so it is created here.
        storeLanguage(u"en"_s);
        // "en" must be stored before this call, since creating the instance reads the setting.
        LocalizationManager &shared = LocalizationManager::shared();
        QCOMPARE(localized(L::status_ready), u"Ready"_s);
        storeLanguage(u"de"_s);
        QCOMPARE(&LocalizationManager::shared(), &shared);
        QCOMPARE(shared.currentLanguage(), AppLanguage::en);
        QCOMPARE(localized(L::status_ready), u"Ready"_s);
    }

    // The raw values are what the setting stores, so changing one would orphan choices already
    // saved. The names are compared exactly, "Francais" and "Espanol" without their accents.
    void pickerNames_data()
    {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("name");
        QTest::addRow("system") << AppLanguage::system << u"system"_s << u"System"_s;
        QTest::addRow("de") << AppLanguage::de << u"de"_s << u"Deutsch"_s;
        QTest::addRow("en") << AppLanguage::en << u"en"_s << u"English"_s;
        QTest::addRow("fr") << AppLanguage::fr << u"fr"_s << u"Francais"_s;
        QTest::addRow("es") << AppLanguage::es << u"es"_s << u"Espanol"_s;
        QTest::addRow("it") << AppLanguage::it << u"it"_s << u"Italiano"_s;
    }

    void pickerNames()
    {
        QFETCH(AppLanguage, language);
        QFETCH(QString, raw);
        QFETCH(QString, name);
        QCOMPARE(Enums::rawValue(language), raw);
        QCOMPARE(displayName(language), name);
    }
};

QTEST_GUILESS_MAIN(TestLocalizationManager)
#include "tst_LocalizationManager.moc"
