/*
 * Checks the translation tables against the list of keys and against each other, so that a
 * missing, misplaced or badly retyped text is reported. One test walks the raw entries in step
 * with LocalizationKeys::allKeys(), while most others read through the lookup table by way of
 * text(). German is the reference for placeholders and for the product name, and the other
 * languages have to match it key by key. The fixed counts in the tests must change together with
 * the texts.
 */
#include "Models/LocalizationKeys.h"
#include "Models/TextUtils.h"
#include "Models/Translations.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <span>

using namespace Qt::StringLiterals;

namespace {

// The name serves row labels and failure messages. The entries are held as a function, so a raw
// list is fetched when a test asks for it and not while this array is built.
struct Language {
    const char *name;
    AppLanguage language;
    std::span<const Translations::Entry> (*entries)();
};

// AppLanguage::system is left out because it has no table. The tests that loop over this array
// cover a new language once it is added here, but onlyTheFiveLanguagesHaveTables() names its
// languages itself.
const Language languages[] = {
    {"de", AppLanguage::de, Translations::german},
    {"en", AppLanguage::en, Translations::english},
    {"fr", AppLanguage::fr, Translations::french},
    {"es", AppLanguage::es, Translations::spanish},
    {"it", AppLanguage::it, Translations::italian},
};

// A missing language or key gives an empty string instead of a failure, so
// everyLanguageHasEveryKeyOnceInOrder() has to check for empty texts itself.
QString text(AppLanguage language, L key)
{
    return Translations::table().value(language).value(key);
}

// Returns the placeholders in the order they occur, because arguments are filled in by position:
// "HTTP %d: %@" gives "%d", "%@". Swapping the two in a translation changes the list.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("%[@d]"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        found.append(it.next().captured());
    }
    return found;
}

// Pictographs such as the tip jar's emoji are "other symbols"; no other text of the table uses one.
int emojiCount(const QString &text)
{
    int count = 0;
    // Goes by whole code points, since an emoji outside the basic plane takes two UTF-16 units and
    // neither half alone has the symbol category.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::category(c) == QChar::Symbol_Other) {
            ++count;
        }
    }
    return count;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyLanguageHasEveryKeyOnceInOrder_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(languages)); ++i) {
            QTest::addRow("%s", languages[i].name) << i;
        }
    }

    void everyLanguageHasEveryKeyOnceInOrder()
    {
        QFETCH(int, index);
        const Language &language = languages[index];
        const auto entries = language.entries();
        const auto &keys = LocalizationKeys::allKeys();
        // Has to come before the loop, which reads both lists with one index. Equal sizes and
        // equal keys at each position also rule out gaps and extra entries.
        QCOMPARE(entries.size(), keys.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            QVERIFY2(entries[i].key == keys[i],
                     qPrintable(u"entry %1 is %2, expected %3"_s.arg(i).arg(LocalizationKeys::rawValue(entries[i].key),
                                                                       LocalizationKeys::rawValue(keys[i]))));
            // The null check comes first, so the first character is read only through a valid
            // pointer.
            QVERIFY2(entries[i].text != nullptr && entries[i].text[0] != u'\0',
                     qPrintable(LocalizationKeys::rawValue(keys[i])));
        }
        const auto &table = Translations::table().value(language.language);
        // Counts the keys after the raw entries have been turned into the lookup table. Entries
        // sharing a key would collapse into one and make it smaller.
        QCOMPARE(std::size_t(table.size()), keys.size());
        for (const L key : keys) {
            QVERIFY2(!table.value(key).isEmpty(), qPrintable(LocalizationKeys::rawValue(key)));
        }
    }

    void onlyTheFiveLanguagesHaveTables()
    {
        const auto &tables = Translations::table();
        // With exactly five tables and each of the five languages found, there is no room for
        // another one.
        QCOMPARE(tables.size(), 5);
        for (const AppLanguage language : {AppLanguage::de, AppLanguage::en, AppLanguage::fr, AppLanguage::es, AppLanguage::it}) {
            QVERIFY(tables.contains(language));
        }
        QVERIFY(!tables.contains(AppLanguage::system));
    }

    void placeholdersAgreeInEveryLanguage()
    {
        int keysWithPlaceholders = 0;
        for (const L key : LocalizationKeys::allKeys()) {
            const QStringList german = placeholders(text(AppLanguage::de, key));
            if (!german.isEmpty()) {
                ++keysWithPlaceholders;
            }
            for (const Language &language : languages) {
                // Compares both the kinds of placeholder and their order with the German text.
                QVERIFY2(placeholders(text(language.language, key)) == german,
                         qPrintable(u"%1 in %2"_s.arg(LocalizationKeys::rawValue(key), QLatin1StringView(language.name))));
            }
        }
        // Counts keys, not single placeholders. It also guards the comparisons above, which would
        // all pass on empty lists if the pattern stopped matching.
        QCOMPARE(keysWithPlaceholders, 19);
        const QStringList numberThenText = {u"%d"_s, u"%@"_s};
        const QStringList twoNumbers = {u"%d"_s, u"%d"_s};
        QCOMPARE(placeholders(text(AppLanguage::de, L::error_ai_http_failed)), numberThenText);
        QCOMPARE(placeholders(text(AppLanguage::de, L::text_extracting_progress)), twoNumbers);
    }

    void productNameStandsInTheSameNineKeys()
    {
        QSet<L> german;
        for (const L key : LocalizationKeys::allKeys()) {
            if (text(AppLanguage::de, key).contains(u"Pagora"_s)) {
                german.insert(key);
            }
        }
        // The German set is pinned first, because the loop below would also pass if the name were
        // absent from every language.
        QCOMPARE(german.size(), 9);
        QVERIFY(german.contains(L::menu_quit_app));
        QVERIFY(german.contains(L::tipjar_description));
        for (const Language &language : languages) {
            for (const L key : LocalizationKeys::allKeys()) {
                // Comparing the two answers catches both directions: a translation that drops the
                // name and one that adds it to another key.
                QVERIFY2(text(language.language, key).contains(u"Pagora"_s) == german.contains(key),
                         qPrintable(u"%1 in %2"_s.arg(LocalizationKeys::rawValue(key), QLatin1StringView(language.name))));
            }
        }
    }

    void tipThanksCarryOneEmojiEach()
    {
        const QSet<L> tipThanks = {L::tip_coffee_thanks, L::tip_wrap_thanks, L::tip_pizza_thanks};
        for (const Language &language : languages) {
            for (const L key : LocalizationKeys::allKeys()) {
                // Keys outside the three thanks texts must have a count of 0, so a stray
                // pictograph elsewhere fails as well.
                QVERIFY2(emojiCount(text(language.language, key)) == (tipThanks.contains(key) ? 1 : 0),
                         qPrintable(u"%1 in %2"_s.arg(LocalizationKeys::rawValue(key), QLatin1StringView(language.name))));
            }
        }
    }

    // Typography that is easy to lose when a text is retyped: ellipsis, en dash, quotation marks.
    void typographyOfFixedTexts_data()
    {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<L>("key");
        QTest::addColumn<QString>("expected");
        QTest::addRow("German AI progress: space before ellipsis")
            << AppLanguage::de << L::ai_refining_progress << u"KI-Verbesserung: Abschnitt %d von %d …"_s;
        QTest::addRow("English AI progress: no space before ellipsis")
            << AppLanguage::en << L::ai_refining_progress << u"AI refinement: part %d of %d…"_s;
        // This text keeps three full stops, unlike the English AI progress with its single
        // ellipsis character, so the two must not be made alike without changing the rows.
        QTest::addRow("English text progress: three dots")
            << AppLanguage::en << L::text_extracting_progress << u"Reading text (page %d of %d)..."_s;
        QTest::addRow("German status error: en dash") << AppLanguage::de << L::status_error << u"Fehler – Details im Fenster"_s;
        QTest::addRow("English save panel: ellipsis") << AppLanguage::en << L::save_panel_title << u"Save Document As…"_s;
        // German opens with „ and closes with “, while English opens with that same “ and closes
        // with ”.
        QTest::addRow("German quotation marks")
            << AppLanguage::de << L::ai_apple_unavailable_disabled
            << u"Apple Intelligence ist ausgeschaltet. Aktiviere es in den Systemeinstellungen unter „Apple Intelligence & Siri“."_s;
        QTest::addRow("English quotation marks")
            << AppLanguage::en << L::ai_apple_unavailable_device
            << u"This Mac doesn't support Apple Intelligence. You can choose your own AI provider under “Advanced”."_s;
    }

    void typographyOfFixedTexts()
    {
        QFETCH(AppLanguage, language);
        QFETCH(L, key);
        QFETCH(QString, expected);
        QCOMPARE(text(language, key), expected);
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_Translations.moc"
