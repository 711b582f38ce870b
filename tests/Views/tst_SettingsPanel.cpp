/*
 * These tests operate a SettingsPanel from outside: they click category buttons, write the
 * category setting or press keys, and then compare the title, the checked button and the tabs
 * shown. The stored category links the steps, since a click writes it and both an open panel and a
 * newly built one follow it. Closing is seen only through the callback given to the panel, which
 * counts up m_closed. init() clears the settings and the counter, so each test begins on the
 * default category.
 */
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Views/GeneralSettingsTab.h"
#include "Views/OutputLocationTab.h"
#include "Views/QualityFormatTab.h"
#include "Views/SettingsPanel.h"
#include "Views/TipJarTab.h"

#include "TestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The raw value is the first part of the object name: "ai" finds "aiCategoryButton". A value
// without a button gives null, so callers pass known categories only.
SettingsCategoryButton *button(SettingsPanel &panel, const QString &raw)
{
    return panel.findChild<SettingsCategoryButton *>(raw + u"CategoryButton"_s);
}

QString title(SettingsPanel &panel)
{
    return panel.findChild<QLabel *>(u"settingsTitleLabel"_s)->text();
}

// Returns every checked button instead of the first, so comparing with a list of one also proves
// that no second button is checked.
QStringList checkedButtons(SettingsPanel &panel)
{
    QStringList checked;
    for (SettingsCategoryButton *candidate : panel.findChildren<SettingsCategoryButton *>()) {
        if (candidate->isChecked()) {
            checked.append(Enums::rawValue(candidate->category()));
        }
    }
    return checked;
}

} // namespace

class SettingsPanelTest : public QObject
{
    Q_OBJECT

private:
    // Counts calls of the close callback. The callback does nothing else, so a panel stays usable
    // after it has been closed and can be closed again.
    int m_closed = 0;

    // The callback captures this test object, which therefore has to outlive the panel. QVERIFY
    // cannot be used in a function that returns a value, so a window that does not appear gives
    // only a warning and the test goes on.
    std::unique_ptr<SettingsPanel> makePanel()
    {
        auto panel = std::make_unique<SettingsPanel>([this] { ++m_closed; });
        panel->show();
        if (!QTest::qWaitForWindowExposed(panel.get())) {
            qWarning("panel not exposed");
        }
        return panel;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        AppSettings::shared().setAppLanguageRaw(u"en"_s);
        QCOMPARE(LocalizationManager::shared().currentLanguage(), AppLanguage::en);
    }

    void init()
    {
        TestSupport::clearSettings();
        m_closed = 0;
    }

    void isAFixedSheet()
    {
        auto panel = makePanel();
        QCOMPARE(panel->size(), QSize(500, 540));
        QCOMPARE(panel->findChildren<SettingsCategoryButton *>().size(), 5);
    }

    // Raw values are matched exactly: "Output" with a capital is not "output", and "ocr" names no
    // category. Missing and empty are separate rows because the test later checks that the stored
    // value itself is unchanged.
    void opensOnGeneralWithoutAKnownCategory_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addRow("missing") << QVariant();
        QTest::addRow("empty") << QVariant(u""_s);
        QTest::addRow("capitalised") << QVariant(u"Output"_s);
        QTest::addRow("old value") << QVariant(u"ocr"_s);
    }

    void opensOnGeneralWithoutAKnownCategory()
    {
        QFETCH(QVariant, stored);
        if (stored.isValid()) {
            AppSettings::shared().setSettingsPanelCategory(stored.toString());
        }
        auto panel = makePanel();
        QCOMPARE(panel->shownCategory(), u"general"_s);
        QCOMPARE(title(*panel), u"General"_s);
        QCOMPARE(checkedButtons(*panel), QStringList{u"general"_s});
        QCOMPARE(panel->tabs().size(), 1);
        QVERIFY(qobject_cast<GeneralSettingsTab *>(panel->tabs().first()));
        // The stored text stays until the user picks a category.
        QSettings store(u"Pagora"_s, u"Pagora"_s);
        // For the "missing" row both sides are invalid variants, so this also proves that the
        // panel does not write its fallback "general" into the settings.
        QCOMPARE(store.value(u"settingsPanelCategory"_s), stored);
    }

    void tooltipsNameTheCategories()
    {
        auto panel = makePanel();
        QStringList tooltips;
        for (const SettingsCategory category : Enums::allCases<SettingsCategory>()) {
            tooltips.append(button(*panel, Enums::rawValue(category))->toolTip());
        }
        // Pins the order of the enum's cases as well as their names.
        QCOMPARE(tooltips, QStringList({u"General"_s, u"Output"_s, u"Text & Recognition"_s, u"AI"_s, u"Support"_s}));
    }

    void aPickedCategoryIsStoredAndOutlivesThePanel()
    {
        auto panel = makePanel();
        QTest::mouseClick(button(*panel, u"ai"_s), Qt::LeftButton);
        QCOMPARE(AppSettings::shared().settingsPanelCategory(), u"ai"_s);
        QCOMPARE(title(*panel), u"AI"_s);
        QCOMPARE(checkedButtons(*panel), QStringList{u"ai"_s});
        // The first panel is gone before the next one is built, so "ai" can only come from the
        // settings.
        panel.reset();

        auto reopened = makePanel();
        QCOMPARE(reopened->shownCategory(), u"ai"_s);
        QCOMPARE(title(*reopened), u"AI"_s);
    }

    void eachCategoryShowsItsTabs()
    {
        auto panel = makePanel();
        QTest::mouseClick(button(*panel, u"output"_s), Qt::LeftButton);
        QCOMPARE(title(*panel), u"Output"_s);
        QCOMPARE(panel->tabs().size(), 2);
        // The order matters: quality and format come first, the location second.
        QVERIFY(qobject_cast<QualityFormatTab *>(panel->tabs().at(0)));
        QVERIFY(qobject_cast<OutputLocationTab *>(panel->tabs().at(1)));
        QVERIFY(panel->tabs().at(0)->isVisible());

        QTest::mouseClick(button(*panel, u"support"_s), Qt::LeftButton);
        QCOMPARE(panel->tabs().size(), 1);
        QVERIFY(qobject_cast<TipJarTab *>(panel->tabs().first()));
        // QTRY_VERIFY keeps the event loop running while it waits, so the notice may also appear a
        // little later.
        QTRY_VERIFY(panel->findChild<QWidget *>(u"tipJarUnavailable"_s)->isVisible());

        QTest::mouseClick(button(*panel, u"text"_s), Qt::LeftButton);
        QCOMPARE(title(*panel), u"Text & Recognition"_s);
    }

    void tabsAreBuiltAfreshForEveryShowing()
    {
        auto panel = makePanel();
        // A QPointer turns null when its widget is deleted, which lets the test see that the old
        // tab is really destroyed and not just hidden.
        QPointer<QWidget> first = panel->tabs().first();
        QTest::mouseClick(button(*panel, u"output"_s), Qt::LeftButton);
        QTest::mouseClick(button(*panel, u"general"_s), Qt::LeftButton);
        QVERIFY(panel->tabs().first() != first.data());
        // The deletion may be put off until the event loop runs, so the test waits for it instead
        // of checking at once.
        QTRY_VERIFY(!first);
        // Choosing the category shown keeps its tab.
        QPointer<QWidget> second = panel->tabs().first();
        QTest::mouseClick(button(*panel, u"general"_s), Qt::LeftButton);
        // A click on the category already shown must not rebuild the tab, as that would discard
        // the state of its controls.
        QCOMPARE(panel->tabs().first(), second.data());
    }

    void followsACategoryStoredFromOutside()
    {
        // The main window's support button stores "support" while the sheet may be open.
        auto panel = makePanel();
        AppSettings::shared().setSettingsPanelCategory(u"support"_s);
        // There is no waiting between the write and this check, so the panel has to react to the
        // changed setting directly.
        QCOMPARE(panel->shownCategory(), u"support"_s);
        QCOMPARE(title(*panel), u"Support"_s);
        QCOMPARE(checkedButtons(*panel), QStringList{u"support"_s});
    }

    // One panel is closed three times, by button, by Escape and by Escape from a child, and the
    // counter goes from 1 to 3.
    void doneAndEscapeClose()
    {
        auto panel = makePanel();
        auto *done = panel->findChild<QPushButton *>(u"settingsDoneButton"_s);
        QCOMPARE(done->text(), u"Done"_s);
        QVERIFY(done->isDefault());
        QTest::mouseClick(done, Qt::LeftButton);
        QCOMPARE(m_closed, 1);

        panel->activateWindow();
        QTest::keyClick(panel.get(), Qt::Key_Escape);
        QCOMPARE(m_closed, 2);
        // Also while a control inside a tab has the focus.
        auto *picker = panel->findChild<QWidget *>(u"languagePicker"_s);
        picker->setFocus();
        // The key goes to the picker itself, so this fails if the control keeps Escape for itself
        // and the panel never learns of it.
        QTest::keyClick(picker, Qt::Key_Escape);
        QCOMPARE(m_closed, 3);
    }

    // Return is sent to the dialog, not to the button. QDialog passes it on to its default button,
    // so this works only if the panel's Done button becomes the default of the dialog around it.
    void returnPressesDoneInADialog()
    {
        QDialog sheet;
        auto *layout = new QVBoxLayout(&sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        // The dialog is the parent and owns the panel, so no separate deletion is needed.
        auto *panel = new SettingsPanel([this] { ++m_closed; }, &sheet);
        layout->addWidget(panel);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::keyClick(&sheet, Qt::Key_Return);
        QCOMPARE(m_closed, 1);
    }
};

QTEST_MAIN(SettingsPanelTest)
#include "tst_SettingsPanel.moc"
