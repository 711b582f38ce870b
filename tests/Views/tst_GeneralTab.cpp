/*
 * Builds a GeneralSettingsTab per test, drives its child widgets and checks both what they display
 * and what lands in the AppSettings singleton. Children are looked up by object name, so those
 * strings are part of the contract with the tab. Stored values are put in place before the tab is
 * built, and later writes are read back from AppSettings. State shared between tests (settings,
 * the list of applied themes, the resource folder) is reset in init(), while the interface
 * language is fixed once for the whole run.
 */
#include "Engine/ResourceLocator.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Views/AppIconOptionButton.h"
#include "Views/GeneralSettingsTab.h"

#include "TestSupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class GeneralTabTest : public QObject
{
    Q_OBJECT

private:
    // Filled by the theme applier installed in initTestCase(), in call order; init() empties it so
    // that a test counts only its own calls.
    QList<AppTheme> m_applied;

    // Imitates a user's pick: the index moves first and activated is emitted by hand afterwards,
    // so a slot on that signal already finds the new current index. The raw value is matched
    // against the item data, not the visible text.
    static void choose(PopupPicker *picker, const QString &raw)
    {
        const int index = picker->findData(raw);
        QVERIFY(index >= 0);
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // Has to come before the language is first relied on, because a later change of the
        // setting does not reach LocalizationManager in this run. The English labels expected
        // below depend on it, even after init() has cleared the stored value.
        AppSettings::shared().setAppLanguageRaw(u"en"_s);
        QCOMPARE(LocalizationManager::shared().currentLanguage(), AppLanguage::en);
        AppSettings::shared().setThemeApplier([this](AppTheme theme) { m_applied.append(theme); });
    }

    void init()
    {
        TestSupport::clearSettings();
        m_applied.clear();
        // Drops an override left by an earlier test, whose temporary folder is deleted when that
        // test returns.
        ResourceLocator::overrideResourcesURL(std::nullopt);
    }

    void offersTheFiveLanguagesWithoutSystem()
    {
        GeneralSettingsTab tab;
        auto *picker = tab.findChild<PopupPicker *>(u"languagePicker"_s);
        QVERIFY(picker);
        QStringList names;
        for (int i = 0; i < picker->count(); ++i) {
            names.append(picker->itemText(i));
        }
        QCOMPARE(names, QStringList({u"Deutsch"_s, u"English"_s, u"Francais"_s, u"Espanol"_s, u"Italiano"_s}));
        QCOMPARE(picker->accessibleName(), u"Language"_s);
    }

    void showsTheStoredLanguage_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        // An invalid QVariant means the setting is never written, which differs from storing an
        // empty string.
        QTest::addRow("missing") << QVariant() << u"Deutsch"_s;
        QTest::addRow("it") << QVariant(u"it"_s) << u"Italiano"_s;
        // Upper-case "EN" is not matched to "en", so the picker falls back to Deutsch just as it
        // does for a missing value.
        QTest::addRow("names no language") << QVariant(u"EN"_s) << u"Deutsch"_s;
        // Parses as the system language, which the picker does not offer.
        QTest::addRow("system") << QVariant(u"system"_s) << QString();
    }

    void showsTheStoredLanguage()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        if (stored.isValid()) {
            AppSettings::shared().setAppLanguageRaw(stored.toString());
        }
        GeneralSettingsTab tab;
        auto *picker = tab.findChild<PopupPicker *>(u"languagePicker"_s);
        QCOMPARE(picker->currentText(), shown);
        // Ties the index to the text: "it" needs an index of 0 or more, while the empty text
        // expected for "system" needs a negative one, meaning no selection.
        QCOMPARE(picker->currentIndex() >= 0, !shown.isEmpty());
    }

    void choosingALanguageWaitsForTheNextLaunch()
    {
        GeneralSettingsTab tab;
        choose(tab.findChild<PopupPicker *>(u"languagePicker"_s), u"fr"_s);
        // The choice is stored straight away, yet the running language stays English.
        QCOMPARE(AppSettings::shared().appLanguageRaw(), u"fr"_s);
        QCOMPARE(LocalizationManager::shared().currentLanguage(), AppLanguage::en);
        // A tab built afterwards still speaks the language of this launch.
        GeneralSettingsTab again;
        QCOMPARE(again.findChild<HintHeader *>()->titleLabel()->text(), u"Interface Language"_s);
        QCOMPARE(again.findChild<PopupPicker *>(u"languagePicker"_s)->currentText(), u"Francais"_s);
    }

    void showsTheStoredTheme_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("selected");
        QTest::addRow("light") << u"light"_s << u"light"_s;
        QTest::addRow("dark") << u"dark"_s << u"dark"_s;
        // Raw values are case sensitive: "Dark" names no theme and selects the system segment, as
        // the empty string does.
        QTest::addRow("capitalised") << u"Dark"_s << u"system"_s;
        QTest::addRow("empty") << QString() << u"system"_s;
    }

    void showsTheStoredTheme()
    {
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        AppSettings::shared().setThemeRaw(stored);
        GeneralSettingsTab tab;
        auto *picker = tab.findChild<SegmentedPicker *>(u"themePicker"_s);
        QCOMPARE(picker->selectedRaw(), selected);
        QCOMPARE(picker->segment(u"system"_s)->text(), u"System"_s);
    }

    void aThemeSegmentAppliesAtOnce()
    {
        GeneralSettingsTab tab;
        tab.show();
        // The simulated mouse clicks need a window that is really on screen, so the test waits for
        // exposure first.
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        auto *picker = tab.findChild<SegmentedPicker *>(u"themePicker"_s);
        QTest::mouseClick(picker->segment(u"dark"_s), Qt::LeftButton);
        QCOMPARE(AppSettings::shared().themeRaw(), u"dark"_s);
        QCOMPARE(m_applied, QList<AppTheme>{AppTheme::dark});
        // The same choice again applies again.
        QTest::mouseClick(picker->segment(u"dark"_s), Qt::LeftButton);
        QCOMPARE(m_applied, QList<AppTheme>({AppTheme::dark, AppTheme::dark}));
        QTest::mouseClick(picker->segment(u"system"_s), Qt::LeftButton);
        QCOMPARE(AppSettings::shared().themeRaw(), u"system"_s);
        QCOMPARE(m_applied.last(), AppTheme::system);
    }

    void showsAndStoresTheIcon_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("darkSelected");
        QTest::addRow("missing") << QVariant() << false;
        QTest::addRow("dark") << QVariant(u"dark"_s) << true;
        // An unknown name such as "blue" shows the light icon as selected, the same as a missing
        // value.
        QTest::addRow("names no icon") << QVariant(u"blue"_s) << false;
    }

    void showsAndStoresTheIcon()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, darkSelected);
        if (stored.isValid()) {
            AppSettings::shared().setAppIconRaw(stored.toString());
        }
        GeneralSettingsTab tab;
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        auto *light = tab.findChild<AppIconOptionButton *>(u"appIconLightButton"_s);
        auto *dark = tab.findChild<AppIconOptionButton *>(u"appIconDarkButton"_s);
        QCOMPARE(dark->isSelected(), darkSelected);
        QCOMPARE(light->isSelected(), !darkSelected);
        QCOMPARE(light->text(), u"Light"_s);

        // Dark is clicked before light, so the rows that start on light go through a real change
        // both ways. In the "dark" row this first click hits the selected button and must leave it
        // selected.
        QTest::mouseClick(dark, Qt::LeftButton);
        QCOMPARE(AppSettings::shared().appIconRaw(), u"dark"_s);
        QVERIFY(dark->isSelected());
        QVERIFY(!light->isSelected());
        QTest::mouseClick(light, Qt::LeftButton);
        QCOMPARE(AppSettings::shared().appIconRaw(), u"light"_s);
        QVERIFY(light->isSelected());
        QVERIFY(!dark->isSelected());
    }

    // Covers three states of a picture file: readable, present but not decodable, and absent. The
    // fallback affects only the picture, as a click on the damaged dark option still stores its
    // value.
    void aMissingOrUnreadableIconShowsTheGenericPicture()
    {
        QTemporaryDir resources;
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(resources.filePath(u"AppIcon-Light.png"_s)));
        QFile damaged(resources.filePath(u"AppIcon-Dark.png"_s));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a picture");
        // Closing flushes the bytes to disk before the tab tries to read the file.
        damaged.close();
        // The override must be in place before the tab is built, so that its buttons look in the
        // temporary folder.
        ResourceLocator::overrideResourcesURL(QUrl::fromLocalFile(resources.path()));

        GeneralSettingsTab tab;
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        auto *light = tab.findChild<AppIconOptionButton *>(u"appIconLightButton"_s);
        auto *dark = tab.findChild<AppIconOptionButton *>(u"appIconDarkButton"_s);
        QVERIFY(!light->showsFallbackPicture());
        QVERIFY(dark->showsFallbackPicture());
        QTest::mouseClick(dark, Qt::LeftButton);
        QCOMPARE(AppSettings::shared().appIconRaw(), u"dark"_s);

        QVERIFY(QFile::remove(resources.filePath(u"AppIcon-Light.png"_s)));
        // A second tab is built because the deletion is to be seen by buttons created after it.
        GeneralSettingsTab rebuilt;
        QVERIFY(rebuilt.findChild<AppIconOptionButton *>(u"appIconLightButton"_s)->showsFallbackPicture());
    }

    void theAutoOpenSwitchWritesAtOnce()
    {
        // Sets a known starting state, so the test does not depend on the default and the single
        // click has to end in true.
        AppSettings::shared().setAutoOpenAfterConvert(false);
        GeneralSettingsTab tab;
        auto *toggle = tab.findChild<SwitchToggle *>(u"autoOpenDocumentToggle"_s);
        QVERIFY(!toggle->isChecked());
        QCOMPARE(toggle->text(), u"Automatically open converted document"_s);
        toggle->click();
        QVERIFY(AppSettings::shared().autoOpenAfterConvert());
    }
};

// QTEST_MAIN supplies the application object that the widgets need. The moc output is included
// below it because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(GeneralTabTest)
#include "tst_GeneralTab.moc"
