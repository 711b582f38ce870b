/*
 * These tests check that the output settings tabs and AppSettings agree in both directions. A test
 * stores a raw value, builds a tab and reads what its controls show, or it operates a control and
 * reads the raw value back. Settings are written before the tab is built, and a second tab built
 * later proves that a value was really stored. Every test starts from cleared settings, so
 * whatever it does not write itself shows the default.
 */
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Views/OutputLocationTab.h"
#include "Views/QualityFormatTab.h"

#include "FindWidget.h"
#include "TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Picks an entry by its raw value, not by its label, and sends activated as a user's pick would,
// since setting the index alone is not a choice by the user. A failed QVERIFY returns from this
// helper only: the test is marked as failed, but the caller carries on.
void choose(PopupPicker *picker, const QString &raw)
{
    const int index = picker->findData(raw);
    QVERIFY(index >= 0);
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
}

} // namespace

class OutputTabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected labels are English, so the language is fixed before any tab is built.
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        AppSettings::shared().setAppLanguageRaw(u"en"_s);
        QCOMPARE(LocalizationManager::shared().currentLanguage(), AppLanguage::en);
    }

    void init() { TestSupport::clearSettings(); }

    // An invalid QVariant leaves the setting unwritten. "pdf" is no known format and is treated
    // like a missing value: Word is shown, without the hint that belongs to RTF and OpenDocument.
    void showsTheStoredFormatAndItsHeader_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("hint");
        QTest::addRow("missing") << QVariant() << u"Word (.docx)"_s << false;
        QTest::addRow("names no format") << QVariant(u"pdf"_s) << u"Word (.docx)"_s << false;
        QTest::addRow("rtf") << QVariant(u"rtf"_s) << u"RTF (.rtf)"_s << true;
        QTest::addRow("odt") << QVariant(u"odt"_s) << u"OpenDocument (.odt)"_s << true;
    }

    void showsTheStoredFormatAndItsHeader()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(bool, hint);
        if (stored.isValid()) {
            AppSettings::shared().setOutputFormatRaw(stored.toString());
        }
        QualityFormatTab tab;
        QCOMPARE(child<PopupPicker>(tab, u"outputFormatPicker"_s)->currentText(), shown);
        // The hint header and the plain title take the same place above the picker, so exactly one
        // of them may show. The tab is never shown here, which is why the checks use
        // isVisibleTo().
        QCOMPARE(child<HintHeader>(tab, u"outputFormatHintHeader"_s)->isVisibleTo(&tab), hint);
        QCOMPARE(child<QLabel>(tab, u"outputFormatTitleLabel"_s)->isVisibleTo(&tab), !hint);
    }

    void theFormatHintFollowsTheChoice()
    {
        QualityFormatTab tab;
        auto *picker = child<PopupPicker>(tab, u"outputFormatPicker"_s);
        auto *hint = child<HintHeader>(tab, u"outputFormatHintHeader"_s);
        // The tab already exists, so the header has to change in place after the choice; no
        // rebuild helps it.
        choose(picker, u"rtf"_s);
        QCOMPARE(AppSettings::shared().outputFormatRaw(), u"rtf"_s);
        QVERIFY(hint->isVisibleTo(&tab));
        QCOMPARE(hint->hint()->text(),
                 u"Layout and formatting match the Word export; Word templates (.dotx) only apply to .docx export."_s);
        choose(picker, u"docx"_s);
        QVERIFY(!hint->isVisibleTo(&tab));
        QVERIFY(child<QLabel>(tab, u"outputFormatTitleLabel"_s)->isVisibleTo(&tab));
    }

    // An unknown name such as "ultra" gives the same "High" as a missing value.
    void showsTheStoredQuality_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addRow("missing") << QVariant() << u"High"_s;
        QTest::addRow("names no quality") << QVariant(u"ultra"_s) << u"High"_s;
        QTest::addRow("draft") << QVariant(u"draft"_s) << u"Draft (fast)"_s;
    }

    void showsTheStoredQuality()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        if (stored.isValid()) {
            AppSettings::shared().setImageQualityRaw(stored.toString());
        }
        QualityFormatTab tab;
        auto *picker = child<PopupPicker>(tab, u"imageQualityPicker"_s);
        QCOMPARE(picker->currentText(), shown);
        // A choice replaces the stored text even when that text named no quality before.
        choose(picker, u"maximum"_s);
        QCOMPARE(AppSettings::shared().imageQualityRaw(), u"maximum"_s);
    }

    // Follows one tab from automatic to manual detection and back, then builds a second one.
    // Switching the mode only hides the manual pickers; the page format and orientation chosen
    // there stay stored.
    void manualPickersComeAndGoWithTheMode()
    {
        AppSettings::shared().setPageFormatRaw(u"Letter"_s);
        QualityFormatTab tab;
        tab.show();
        // The mouse clicks and the isVisible() checks below need a window that is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        auto *mode = child<SegmentedPicker>(tab, u"formatDetectionPicker"_s);
        auto *manual = child<QWidget>(tab, u"manualPageFormat"_s);
        auto *hint = child<HintHeader>(tab, u"pageFormatHintHeader"_s);
        // No mode has been stored, so this is the default.
        QCOMPARE(mode->selectedRaw(), u"autoDetect"_s);
        QVERIFY(!manual->isVisible());
        QVERIFY(hint->isVisible());

        QTest::mouseClick(mode->segment(u"manual"_s), Qt::LeftButton);
        QCOMPARE(AppSettings::shared().formatDetectionModeRaw(), u"manual"_s);
        QVERIFY(manual->isVisible());
        QVERIFY(!hint->isVisible());
        QVERIFY(child<QLabel>(tab, u"pageFormatTitleLabel"_s)->isVisible());

        // "Letter" names no format: the picker shows A4 until one is chosen.
        auto *format = child<PopupPicker>(tab, u"pageFormatPicker"_s);
        auto *orientation = child<SegmentedPicker>(tab, u"pageOrientationPicker"_s);
        QCOMPARE(format->currentText(), u"A4"_s);
        QCOMPARE(orientation->selectedRaw(), u"portrait"_s);
        // The list does offer US Letter, but the stored "Letter" does not select it, because the
        // text has to match a raw value exactly.
        QCOMPARE(format->itemText(2), u"US Letter"_s);
        choose(format, u"legal"_s);
        QTest::mouseClick(orientation->segment(u"landscape"_s), Qt::LeftButton);
        QCOMPARE(AppSettings::shared().pageFormatRaw(), u"legal"_s);
        QCOMPARE(AppSettings::shared().pageOrientationRaw(), u"landscape"_s);

        QTest::mouseClick(mode->segment(u"autoDetect"_s), Qt::LeftButton);
        QCOMPARE(AppSettings::shared().formatDetectionModeRaw(), u"autoDetect"_s);
        QVERIFY(!manual->isVisible());
        // Back in automatic mode the manual values no longer show, but they must not be reset.
        QCOMPARE(AppSettings::shared().pageFormatRaw(), u"legal"_s);
        QCOMPARE(AppSettings::shared().pageOrientationRaw(), u"landscape"_s);

        // Manual again, in a tab built afresh: the kept values show.
        AppSettings::shared().setFormatDetectionModeRaw(u"manual"_s);
        // This tab is never shown, so its visibility is asked relative to the tab itself.
        QualityFormatTab rebuilt;
        QVERIFY(child<QWidget>(rebuilt, u"manualPageFormat"_s)->isVisibleTo(&rebuilt));
        QCOMPARE(child<PopupPicker>(rebuilt, u"pageFormatPicker"_s)->currentText(), u"US Legal"_s);
        QCOMPARE(child<SegmentedPicker>(rebuilt, u"pageOrientationPicker"_s)->selectedRaw(), u"landscape"_s);
    }

    // The switch must not depend on the output format, so the same test runs once for each of the
    // three.
    void theImagesSwitchStaysEnabledForEveryFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addRow("docx") << u"docx"_s;
        QTest::addRow("rtf") << u"rtf"_s;
        QTest::addRow("odt") << u"odt"_s;
    }

    void theImagesSwitchStaysEnabledForEveryFormat()
    {
        QFETCH(QString, format);
        AppSettings::shared().setOutputFormatRaw(format);
        QualityFormatTab tab;
        auto *toggle = child<SwitchToggle>(tab, u"keepImagesToggle"_s);
        QVERIFY(toggle->isEnabled());
        // With nothing stored the switch is off, so a single click must store true.
        QVERIFY(!toggle->isChecked());
        toggle->click();
        // The setting has docx in its name, but the switch writes it for RTF and OpenDocument as
        // well.
        QVERIFY(AppSettings::shared().keepImagesInDocx());
    }

    void theLocationCaptionFollowsTheSwitch()
    {
        OutputLocationTab tab;
        auto *toggle = child<SwitchToggle>(tab, u"saveToInputLocationToggle"_s);
        auto *caption = child<QLabel>(tab, u"saveToInputLocationCaption"_s);
        // Saving next to the original is the default when nothing is stored.
        QVERIFY(toggle->isChecked());
        QCOMPARE(caption->text(), u"The Word document is saved directly next to the original file without asking."_s);
        toggle->click();
        QVERIFY(!AppSettings::shared().saveToInputLocation());
        // The caption changes with the click, in the same tab and without waiting for the event
        // loop.
        QCOMPARE(caption->text(), u"A dialog opens before saving, where you can choose the name and location (for "
                                  "multiple files: a common destination folder)."_s);

        // A new tab has only the stored value to go by, so switch and caption both have to start
        // in the off state.
        OutputLocationTab rebuilt;
        QVERIFY(!child<SwitchToggle>(rebuilt, u"saveToInputLocationToggle"_s)->isChecked());
        QVERIFY(child<QLabel>(rebuilt, u"saveToInputLocationCaption"_s)->text().startsWith(u"A dialog opens"_s));
    }
};

// Creates the application object the widgets need and runs the private slots as tests. The moc
// include has to follow the class because the class lives in a .cpp file.
QTEST_MAIN(OutputTabTest)
#include "tst_OutputTab.moc"
