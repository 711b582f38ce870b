/*
 * Checks how AppSettings reads, stores and announces the typography, and when the defaults of the
 * current preset stand in for it. The tests use the shared settings object and also reach past it
 * to the raw stored value, to plant damaged data and to see what was really written. That object
 * lives through the whole run, so init() clears the stored settings before each test function and
 * data row.
 */
#include "Models/AppSettings.h"

#include "TestSupport.h"

#include <QSettings>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Each call opens the store anew, and a change made through the returned object is written out at
// the latest when that object is destroyed. QSettings cannot be copied, so it is built directly in
// the caller.
QSettings store()
{
    return QSettings(u"Pagora"_s, u"Pagora"_s);
}

// Takes a QVariant and not just bytes, so that a test can also store a value of the wrong type.
void storeJSON(const QVariant &value)
{
    store().setValue(u"typographySettingsJSON"_s, value);
}

// A complete stored typography in the given family, every style 10 pt and not bold, with room to
// damage or extend one part of it.
QByteArray typographyJSON(const QString &family, const QByteArray &smallStyle = {}, const QByteArray &extra = {})
{
    const QByteArray style = R"({"fontName": ")" + family.toUtf8() + R"(", "fontSize": 10, "bold": false})";
    QByteArray json = "{";
    for (const char *name : {"h1", "h2", "h3", "h4", "h5", "h6", "body"}) {
        json += '"' + QByteArray(name) + "\": " + style + ", ";
    }
    // "small" comes last and is built apart from the other seven, so a test can swap this one
    // style. Text in extra follows it inside the outer object and must bring its own leading
    // comma.
    json += "\"small\": " + (smallStyle.isEmpty() ? style : smallStyle) + extra + "}";
    return json;
}

// Matches what typographyJSON() writes for the same family, so a stored value can be compared with
// it directly.
TypographySettings uniform(const QString &family)
{
    const TextStyleSetting style{.fontName = family, .fontSize = 10, .bold = false};
    return {style, style, style, style, style, style, style, style};
}

} // namespace

class TestTypography : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    void init() { TestSupport::clearSettings(); }

    // With no preset stored either, the sans serif one applies.
    void nothingStoredReadsSansSerifDefaults()
    {
        const TypographySettings typography = AppSettings::shared().typography();
        const auto style = [](double size, bool bold) {
            return TextStyleSetting{.fontName = u"Helvetica Neue"_s, .fontSize = size, .bold = bold};
        };
        QCOMPARE(typography, (TypographySettings{style(24, true), style(18, true), style(15, true), style(13, true),
                                                 style(12, true), style(11, true), style(11, false), style(9, false)}));
    }

    void serifPresetDefaults()
    {
        AppSettings::shared().setTypographyPreset(TypographyPreset::serif);
        const TypographySettings typography = AppSettings::shared().typography();
        QCOMPARE(typography, defaultSettings(TypographyPreset::serif));
        QCOMPARE(typography.h6, (TextStyleSetting{.fontName = u"Times New Roman"_s, .fontSize = 12, .bold = false}));
        QCOMPARE(typography.h6, typography.body);
        QCOMPARE(typography.h1, (TextStyleSetting{.fontName = u"Times New Roman"_s, .fontSize = 26, .bold = true}));
        QCOMPARE(typography.small.fontSize, 10.0);
    }

    // A damaged typography reads as the current preset's defaults in full, and stays stored.
    void damagedTypographyReadsAsPresetDefaults_data()
    {
        QTest::addColumn<QVariant>("stored");
        // Renaming the member leaves valid JSON with seven of the eight styles and one unknown
        // member.
        QTest::addRow("small missing") << QVariant(typographyJSON(u"Arial"_s).replace(", \"small\"", ", \"tiny\""));
        QTest::addRow("size as string") << QVariant(
            typographyJSON(u"Arial"_s, R"({"fontName": "Arial", "fontSize": "10", "bold": false})"));
        QTest::addRow("bold as number")
            << QVariant(typographyJSON(u"Arial"_s, R"({"fontName": "Arial", "fontSize": 10, "bold": 1})"));
        QTest::addRow("font name missing")
            << QVariant(typographyJSON(u"Arial"_s, R"({"fontSize": 10, "bold": false})"));
        QTest::addRow("style not an object") << QVariant(typographyJSON(u"Arial"_s, "null"));
        // The text ends in "false}}", so dropping three bytes leaves "fals" and two objects still
        // open.
        QTest::addRow("cut off") << QVariant(typographyJSON(u"Arial"_s).chopped(3));
        QTest::addRow("an array") << QVariant(QByteArray("[]"));
        // The same content would be valid as a QByteArray. Stored as a QString it counts as
        // damaged.
        QTest::addRow("text, not data") << QVariant(QString::fromUtf8(typographyJSON(u"Arial"_s)));
    }

    void damagedTypographyReadsAsPresetDefaults()
    {
        QFETCH(QVariant, stored);
        storeJSON(stored);
        // Serif is not the preset used when nothing is stored, so the result shows that the
        // current preset is consulted.
        AppSettings::shared().setTypographyPreset(TypographyPreset::serif);
        QCOMPARE(AppSettings::shared().typography(), defaultSettings(TypographyPreset::serif));
        // Reading must not repair, replace or remove the damaged value.
        QCOMPARE(store().value(u"typographySettingsJSON"_s), stored);
    }

    void extraMembersAreIgnored()
    {
        // Unknown members appear on both levels, inside a style and beside the styles. "h7" lacks
        // a size and a weight, which must not matter because it is not one of the eight.
        storeJSON(typographyJSON(u"Arial"_s, R"({"fontName": "Arial", "fontSize": 10, "bold": false, "italic": true})",
                                 R"(, "h7": {"fontName": "Nope"}, "version": 2)"));
        QCOMPARE(AppSettings::shared().typography(), uniform(u"Arial"_s));
    }

    void writtenTypographyIgnoresLaterPresetChange()
    {
        AppSettings &settings = AppSettings::shared();
        TypographySettings written = defaultSettings(TypographyPreset::sansSerif);
        // The size of 17.5 also shows that fractions survive being stored.
        written.h2 = {.fontName = u"Gentium Book Plus"_s, .fontSize = 17.5, .bold = false};
        settings.setTypography(written);
        QCOMPARE(settings.typography(), written);

        settings.setTypographyPreset(TypographyPreset::serif);
        QCOMPARE(settings.typography(), written);
        // The setter has to write bytes, because the same content stored as text would be read as
        // damaged.
        QCOMPARE(store().value(u"typographySettingsJSON"_s).typeId(), QMetaType::QByteArray);
    }

    void setterAnnouncesBeforeStoring()
    {
        AppSettings &settings = AppSettings::shared();
        QList<bool> storedWhenAnnounced;
        // The slot runs directly inside the setter and notes whether the key exists at that
        // moment. A listener that reads the store there still finds the old state.
        const auto connection = connect(&settings, &AppSettings::typographyChanged, this, [&] {
            storedWhenAnnounced << store().contains(u"typographySettingsJSON"_s);
        });
        settings.setTypography(uniform(u"Arial"_s));
        // The lambda refers to a local list, while the settings object lives on after this test,
        // so the connection must end here.
        disconnect(connection);
        QCOMPARE(storedWhenAnnounced, QList<bool>{false});
        QCOMPARE(settings.typography(), uniform(u"Arial"_s));
    }

    // A size JSON cannot hold is not stored; the previous typography stays.
    void unencodableTypographyKeepsPrevious()
    {
        AppSettings &settings = AppSettings::shared();
        // Arial differs from the defaults, so the last comparison can tell a kept typography from
        // a cleared one.
        settings.setTypography(uniform(u"Arial"_s));
        TypographySettings broken = uniform(u"Arial"_s);
        broken.body.fontSize = std::numeric_limits<double>::infinity();
        settings.setTypography(broken);
        QCOMPARE(settings.typography(), uniform(u"Arial"_s));
    }
};

QTEST_GUILESS_MAIN(TestTypography)
#include "tst_Typography.moc"
