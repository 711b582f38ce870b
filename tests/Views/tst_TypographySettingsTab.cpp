/*
 * Checks that the typography tab, the shared AppSettings and the stored data agree. Settings are
 * put in place before a tab is built, or changed through its controls, and the tests then compare
 * the widgets, the settings object and the raw stored record. AppSettings and QSettings are shared
 * by all tests, so init clears them before each one. The template file is created once in
 * initTestCase and only its path is used afterwards. Most tabs are never shown, which is why
 * visibility is asked relative to the tab.
 */
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Platform/SystemFontInventory.h"
#include "Views/TypographyRow.h"
#include "Views/TypographySettingsTab.h"

#include "FindWidget.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What the store holds, decoded as the exporter will read it.
std::optional<TypographySettings> storedTypography()
{
    // Reads QSettings directly, past AppSettings, so a test sees what was really written and not
    // only what is held in memory.
    const QVariant data = QSettings().value(u"typographySettingsJSON"_s);
    // A missing key gives an invalid QVariant and ends here too, so nullopt covers nothing stored,
    // a value of another type, and whatever the decoder turns down.
    if (data.typeId() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    return Typography::fromJsonData(data.toByteArray());
}

// Tells whether a block is dimmed, and checks on the way that its look and its enabled state
// match.
bool isDimmed(const QWidget *widget)
{
    const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(widget->graphicsEffect());
    // A widget without an effect, or with any opacity other than 0.4, counts as not dimmed.
    const bool drawnFaint = effect && qFuzzyCompare(effect->opacity(), 0.4);
    // Faint must go with disabled and normal with enabled. Equal values here mean faint but
    // enabled, or normal but disabled, and either ends the test program. isEnabled is also false
    // when a parent widget is disabled.
    if (drawnFaint == widget->isEnabled()) {
        qFatal("%s: opacity and enabled state disagree", qPrintable(widget->objectName()));
    }
    return drawnFaint;
}

void choose(SegmentedPicker *picker, const QString &raw)
{
    picker->segment(raw)->click();
}

// The name is the style's short key: "h1" finds the widget "h1TypographyRow". A wrong key ends the
// program inside child.
TypographyRow *row(const QWidget &tab, const QString &name)
{
    return child<TypographyRow>(tab, name + u"TypographyRow");
}

} // namespace

class TypographySettingsTabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // The template panel must be Qt's own widget dialog, since a test selects a file in it and
        // accepts it from code.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        AppSettings::shared().setAppLanguageRaw(u"en"_s);
        QCOMPARE(LocalizationManager::shared().currentLanguage(), AppLanguage::en);
        QVERIFY(m_folder.isValid());
        // The file has to exist on disk, because a stored path whose file is gone is treated as no
        // template.
        m_template = m_folder.filePath(u"Letterhead.dotx"_s);
        QFile file(m_template);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not opened by the tab");
    }

    // Qt Test calls this before every test function and again before each data row, so no row sees
    // the settings of the one before.
    void init() { TestSupport::clearSettings(); }

    void rowsAreLabelledByLevel()
    {
        TypographySettingsTab tab;
        QStringList labels;
        for (const TypographyRow *row : tab.rows()) {
            labels.append(row->label());
        }
        QCOMPARE(labels, (QStringList{u"H1 \u2014 Document Title"_s, u"H2 \u2014 Section"_s, u"H3"_s, u"H4"_s,
                                      u"H5"_s, u"H6"_s, u"Body Text"_s, u"Small Text (footers, footnotes)"_s}));
        // Each row edits its own style: the serif preset's h6 differs from its h5.
        AppSettings::shared().setTypographyPreset(TypographyPreset::serif);
        TypographySettingsTab serif;
        // The second tab is built after the preset was set, so its rows must have read the serif
        // styles on construction.
        QCOMPARE(row(serif, u"h5"_s)->style(), defaultSettings(TypographyPreset::serif).h5);
        QCOMPARE(row(serif, u"h6"_s)->style(), defaultSettings(TypographyPreset::serif).h6);
        QCOMPARE(row(serif, u"small"_s)->style(), defaultSettings(TypographyPreset::serif).small);
    }

    void templateBlockAndDimmingFollowTheOutputFormat_data()
    {
        // The format is a QVariant so that an invalid one can stand for nothing stored. The word
        // column is the expected outcome: only rtf and odt turn the template off, while a missing
        // or unknown format behaves like docx.
        QTest::addColumn<QVariant>("format");
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<bool>("word");
        QTest::addRow("docx") << QVariant(u"docx"_s) << false << true;
        QTest::addRow("docx with template") << QVariant(u"docx"_s) << true << true;
        QTest::addRow("nothing stored with template") << QVariant() << true << true;
        QTest::addRow("unknown format with template") << QVariant(u"pdf"_s) << true << true;
        QTest::addRow("rtf") << QVariant(u"rtf"_s) << false << false;
        QTest::addRow("rtf with template") << QVariant(u"rtf"_s) << true << false;
        QTest::addRow("odt with template") << QVariant(u"odt"_s) << true << false;
    }

    void templateBlockAndDimmingFollowTheOutputFormat()
    {
        QFETCH(QVariant, format);
        QFETCH(bool, withTemplate);
        QFETCH(bool, word);
        // With an invalid format the setting is left untouched, as init left it.
        if (format.isValid()) {
            AppSettings::shared().setOutputFormatRaw(format.toString());
        }
        if (withTemplate) {
            AppSettings::shared().setCustomTemplatePathRaw(m_template);
        }
        TypographySettingsTab tab;
        // The tab is not shown, so isVisible would be false for everything. isVisibleTo tells
        // whether the widget would appear if the tab did.
        QCOMPARE(child<QWidget>(tab, u"templateHelpHint"_s)->isVisibleTo(&tab), word);
        QCOMPARE(isDimmed(child<QWidget>(tab, u"templateControlRow"_s)), !word);
        QCOMPARE(child<QLabel>(tab, u"templateDisabledLabel"_s)->isVisibleTo(&tab), !word);
        // The choose button and the file display take each other's place according to the template
        // alone, whatever the format is.
        QCOMPARE(child<QWidget>(tab, u"chooseTemplateButton"_s)->isVisibleTo(&tab), !withTemplate);
        QCOMPARE(child<QWidget>(tab, u"templateFile"_s)->isVisibleTo(&tab), withTemplate);
        if (withTemplate) {
            // The tooltip holds the bare file name, without its folder.
            QCOMPARE(child<QLabel>(tab, u"templateFileLabel"_s)->toolTip(), u"Letterhead.dotx"_s);
        }
        // The template's styles win only where it is used.
        QCOMPARE(isDimmed(child<QWidget>(tab, u"headingsBlock"_s)), withTemplate && word);
        QCOMPARE(isDimmed(child<QWidget>(tab, u"bodyBlock"_s)), withTemplate && word);
        QVERIFY(!isDimmed(child<QWidget>(tab, u"presetBlock"_s)));

        // Switching the format while the tab is shown updates it at once.
        AppSettings::shared().setOutputFormatRaw(word ? u"odt"_s : u"docx"_s);
        QCOMPARE(child<QLabel>(tab, u"templateDisabledLabel"_s)->isVisibleTo(&tab), word);
        // The expectation is turned round. Docx with a template starts dimmed and is released by
        // odt, odt with a template starts normal and is dimmed by docx, and without a template
        // nothing is dimmed either way.
        QCOMPARE(isDimmed(child<QWidget>(tab, u"headingsBlock"_s)), withTemplate && !word);
    }

    void removingTheTemplateEnablesTheRowsAtOnce()
    {
        AppSettings::shared().setCustomTemplatePathRaw(m_template);
        TypographySettingsTab tab;
        QVERIFY(isDimmed(child<QWidget>(tab, u"headingsBlock"_s)));
        child<QAbstractButton>(tab, u"removeTemplateButton"_s)->click();
        // Removing must clear the stored path as well as the tab's own URL, and the blocks must
        // follow without the tab being rebuilt.
        QCOMPARE(AppSettings::shared().customTemplatePathRaw(), QString());
        QVERIFY(!tab.customTemplateURL());
        QVERIFY(!isDimmed(child<QWidget>(tab, u"headingsBlock"_s)));
        QVERIFY(!isDimmed(child<QWidget>(tab, u"bodyBlock"_s)));
        QVERIFY(child<QWidget>(tab, u"chooseTemplateButton"_s)->isVisibleTo(&tab));
    }

    void openPanelChoosesAndStoresTheTemplate()
    {
        TypographySettingsTab tab;
        tab.show();
        child<QAbstractButton>(tab, u"chooseTemplateButton"_s)->click();
        QFileDialog *panel = tab.templatePanel();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->windowModality(), Qt::WindowModal);
        QCOMPARE(panel->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(panel->nameFilters(), QStringList{u"*.dotx *.docx"_s});
        QCOMPARE(panel->windowTitle(), u"Select a Word template (.dotx) or document (.docx)"_s);

        // Cancelling changes nothing.
        panel->reject();
        // Once closed, the panel is no longer handed out, so the old pointer must not be used and
        // the second round fetches a new one.
        QVERIFY(!tab.templatePanel());
        QVERIFY(!tab.customTemplateURL());
        QCOMPARE(AppSettings::shared().customTemplatePathRaw(), QString());

        child<QAbstractButton>(tab, u"chooseTemplateButton"_s)->click();
        panel = tab.templatePanel();
        QVERIFY(panel);
        panel->setDirectory(m_folder.path());
        panel->selectFile(m_template);
        // QFileDialog makes accept protected. The call is virtual, so going through QDialog still
        // runs the file dialog's version, which handles the selection.
        static_cast<QDialog *>(panel)->accept(); // public there
        // Nothing is awaited, so the URL, the stored path and the dimming must all be updated
        // before accept returns.
        QCOMPARE(tab.customTemplateURL(), QUrl::fromLocalFile(m_template));
        QCOMPARE(AppSettings::shared().customTemplatePathRaw(), m_template);
        QVERIFY(child<QWidget>(tab, u"templateFile"_s)->isVisibleTo(&tab));
        QVERIFY(isDimmed(child<QWidget>(tab, u"headingsBlock"_s)));
    }

    void storedTemplateWhoseFileIsGoneShowsTheChooseButton()
    {
        const QString gone = m_folder.filePath(u"gone.docx"_s);
        AppSettings::shared().setCustomTemplatePathRaw(gone);
        TypographySettingsTab tab;
        QVERIFY(child<QWidget>(tab, u"chooseTemplateButton"_s)->isVisibleTo(&tab));
        // For display a missing file counts as no template, so the rows stay editable even though
        // a path is stored.
        QVERIFY(!isDimmed(child<QWidget>(tab, u"headingsBlock"_s)));
        // Edits elsewhere keep the stored path.
        child<QAbstractButton>(*row(tab, u"body"_s), u"boldCheckBox"_s)->click();
        QCOMPARE(AppSettings::shared().customTemplatePathRaw(), gone);
    }

    void presetReplacesAllStylesOnlyWhenItChanges()
    {
        TypographySettingsTab tab;
        auto *picker = child<SegmentedPicker>(tab, u"presetPicker"_s);
        QCOMPARE(picker->selectedRaw(), u"sansSerif"_s);
        QCOMPARE(picker->segment(u"serif"_s)->text(), u"Serif"_s);

        // A custom edit, then the preset that is already chosen: nothing happens.
        child<QAbstractButton>(*row(tab, u"h1"_s), u"fontSizeUpButton"_s)->click();
        // One click adds one point, so the preset's 24 becomes 25. That value differs from the
        // preset and would reveal an unwanted reset below.
        QCOMPARE(storedTypography()->h1.fontSize, 25.0);
        // The spy is created after the edit, so it counts only what choosing the same preset again
        // causes.
        QSignalSpy writes(&AppSettings::shared(), &AppSettings::typographyChanged);
        choose(picker, u"sansSerif"_s);
        QCOMPARE(writes.count(), 0);
        QCOMPARE(tab.typography().h1.fontSize, 25.0);

        choose(picker, u"serif"_s);
        // The new preset has to arrive everywhere: in the settings object, the stored name, the
        // stored record, the tab, the row and its size label.
        QCOMPARE(AppSettings::shared().typographyPreset(), TypographyPreset::serif);
        QCOMPARE(QSettings().value(u"typographyPreset"_s).toString(), u"serif"_s);
        QCOMPARE(storedTypography(), defaultSettings(TypographyPreset::serif));
        QCOMPARE(tab.typography(), defaultSettings(TypographyPreset::serif));
        QCOMPARE(row(tab, u"h1"_s)->style(), defaultSettings(TypographyPreset::serif).h1);
        QCOMPARE(child<QLabel>(*row(tab, u"h1"_s), u"fontSizeLabel"_s)->text(), u"26 pt"_s);

        // One edit after the preset stores the whole record with that one style changed.
        child<QAbstractButton>(*row(tab, u"body"_s), u"boldCheckBox"_s)->click();
        TypographySettings expected = defaultSettings(TypographyPreset::serif);
        expected.body.bold = true;
        QCOMPARE(storedTypography(), expected);
        // Editing a single style does not change the chosen preset's name.
        QCOMPARE(QSettings().value(u"typographyPreset"_s).toString(), u"serif"_s);
    }

    // Sizes move by one point within 6 to 48, and a step past an end stops there: 47.5 + 1 gives
    // 48, and 6.5 - 1 gives 6. The label drops the fraction without rounding, so 10.5 reads "10
    // pt", while the stored size keeps it and steps to 11.5.
    void stepperKeepsTheRangeAndShowsWholePoints_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("before");
        QTest::addColumn<double>("after");
        QTest::addColumn<QString>("shown");
        QTest::addRow("fraction up") << 10.5 << 1 << u"10 pt"_s << 11.5 << u"11 pt"_s;
        QTest::addRow("fraction down") << 10.5 << -1 << u"10 pt"_s << 9.5 << u"9 pt"_s;
        QTest::addRow("at the top") << 48.0 << 1 << u"48 pt"_s << 48.0 << u"48 pt"_s;
        QTest::addRow("at the bottom") << 6.0 << -1 << u"6 pt"_s << 6.0 << u"6 pt"_s;
        QTest::addRow("just below the top") << 47.5 << 1 << u"47 pt"_s << 48.0 << u"48 pt"_s;
        QTest::addRow("just above the bottom") << 6.5 << -1 << u"6 pt"_s << 6.0 << u"6 pt"_s;
    }

    void stepperKeepsTheRangeAndShowsWholePoints()
    {
        QFETCH(double, stored);
        QFETCH(int, step);
        QFETCH(QString, before);
        QFETCH(double, after);
        QFETCH(QString, shown);
        TypographySettings typography = defaultSettings(TypographyPreset::sansSerif);
        typography.h3.fontSize = stored;
        // Stored before the tab is built, so the row starts from the value under test.
        AppSettings::shared().setTypography(typography);
        TypographySettingsTab tab;
        TypographyRow *h3 = row(tab, u"h3"_s);
        auto *size = child<QLabel>(*h3, u"fontSizeLabel"_s);
        QCOMPARE(size->text(), before);
        auto *button = child<QAbstractButton>(*h3, step > 0 ? u"fontSizeUpButton"_s : u"fontSizeDownButton"_s);
        // A disabled button ignores click(), so the rows that start at an end pass whether the
        // button is off or the step is limited.
        button->click();
        QCOMPARE(size->text(), shown);
        QCOMPARE(AppSettings::shared().typography().h3.fontSize, after);
        // Only the button that was used is checked. After 11.5 it stays enabled; after 48 going
        // up, or 6 going down, it must be off.
        QCOMPARE(button->isEnabled(), after > 6 && after < 48);
    }

    void familyPickerOffersInstalledFamiliesAndKeepsAnUnknownOne()
    {
        const QStringList families = SystemFontInventory::availableFamilies();
        QVERIFY(!families.isEmpty());
        TypographySettings typography = defaultSettings(TypographyPreset::sansSerif);
        typography.h2.fontName = u"No Such Family"_s;
        AppSettings::shared().setTypography(typography);
        TypographySettingsTab tab;
        auto *picker = child<PopupPicker>(*row(tab, u"h2"_s), u"fontFamilyPicker"_s);
        // The unknown family is not added to the list. It shows as placeholder text with no item
        // selected, index -1.
        QCOMPARE(picker->count(), families.size());
        QCOMPARE(picker->currentIndex(), -1);
        QCOMPARE(picker->placeholderText(), u"No Such Family"_s);

        // An edit to another property must write the unknown name back unchanged. Bold becomes
        // false because the preset's h2 starts out bold.
        child<QAbstractButton>(*row(tab, u"h2"_s), u"boldCheckBox"_s)->click();
        QCOMPARE(storedTypography()->h2.fontName, u"No Such Family"_s);
        QCOMPARE(storedTypography()->h2.bold, false);

        const int last = picker->count() - 1;
        // The choice is played in two steps: the index is set, then the activated signal is
        // emitted by hand, as a user's pick would do. The picker must list the families in
        // inventory order for the last one to match.
        picker->setCurrentIndex(last);
        Q_EMIT picker->activated(last);
        QCOMPARE(storedTypography()->h2.fontName, families.last());
        // The other styles are stored as they were.
        QCOMPARE(storedTypography()->h1, defaultSettings(TypographyPreset::sansSerif).h1);
    }

private:
    // The folder is deleted together with this object, so the template path is valid for the whole
    // run.
    QTemporaryDir m_folder;
    // Full path of the template file, set once in initTestCase.
    QString m_template;
};

QTEST_MAIN(TypographySettingsTabTest)
#include "tst_TypographySettingsTab.moc"
