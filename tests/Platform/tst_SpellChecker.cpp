/*
 * Checks how SpellChecker finds Hunspell dictionaries and reports the first misspelled word of a
 * text. Some tests ask the shared checker, so they depend on the dictionaries installed on the
 * machine: German, English, French, Spanish and Italian. The others write tiny dictionaries into
 * temporary folders with writeDictionary() and hand those folders to a checker of their own. There
 * the known words are the listed ones, so the answer shows which dictionary was picked.
 */
#include "Platform/SpellChecker.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Replaces an existing file. The folder must already be there, as QFile creates none.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A dictionary of a few words, as Hunspell reads them.
void writeDictionary(const QString &folder, const QString &name, const QByteArrayList &words)
{
    // A dictionary is a pair of files with one base name. The .dic file opens with the number of
    // words and then has one word per line, so {"brasil"} becomes the lines "1" and "brasil".
    writeFile(QDir(folder).filePath(name + QStringLiteral(".aff")), "SET UTF-8\n");
    writeFile(QDir(folder).filePath(name + QStringLiteral(".dic")),
              QByteArray::number(words.size()) + '\n' + words.join('\n') + '\n');
}

} // namespace

class TestSpellChecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void installedDictionariesAreFoundByScanning()
    {
        const QStringList languages = SpellChecker::shared().availableLanguages();
        for (const QString &expected : {QStringLiteral("de"), QStringLiteral("de_DE"), QStringLiteral("en"),
                                        QStringLiteral("en_US"), QStringLiteral("fr"), QStringLiteral("es"),
                                        QStringLiteral("es_ES"), QStringLiteral("it"), QStringLiteral("it_IT")}) {
            QVERIFY2(languages.contains(expected), qPrintable(expected));
        }
        // The bare code is listed once, however many German regions are installed.
        QCOMPARE(languages.count(QStringLiteral("de")), 1);
        QVERIFY(std::is_sorted(languages.cbegin(), languages.cend()));
    }

    void firstMisspelledWord_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        // Index where the misspelled word starts, or -1 for none. In "Der Vertrag glit ab heute."
        // the first two words and their spaces fill 0 to 11, so "glit" is at 12.
        QTest::addColumn<qsizetype>("position");
        QTest::addRow("german correct") << QStringLiteral("de") << QStringLiteral("Die Straße ist größer.") << qsizetype(-1);
        QTest::addRow("german typo") << QStringLiteral("de_DE") << QStringLiteral("Der Vertrag glit ab heute.") << qsizetype(12);
        // The lone 3 is passed over, but a digit inside a word is not: "Se1te" is reported.
        QTest::addRow("ocr digit in a word") << QStringLiteral("de") << QStringLiteral("Seite 3: Se1te") << qsizetype(9);
        QTest::addRow("english correct") << QStringLiteral("en") << QStringLiteral("The house is big, isn't it?") << qsizetype(-1);
        QTest::addRow("english typo") << QStringLiteral("en_US") << QStringLiteral("The hosue is big.") << qsizetype(4);
        QTest::addRow("numbers and signs skipped") << QStringLiteral("en") << QStringLiteral("§ 12 (3) 4.5 -- 100%") << qsizetype(-1);
        QTest::addRow("french") << QStringLiteral("fr") << QStringLiteral("La maison est trés belle.") << qsizetype(14);
        QTest::addRow("empty") << QStringLiteral("en") << QString() << qsizetype(-1);
        // With no dictionary for the language nothing is reported, whatever the text.
        QTest::addRow("unknown language") << QStringLiteral("xx") << QStringLiteral("qwrtz") << qsizetype(-1);
    }

    void firstMisspelledWord()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(qsizetype, position);
        // An empty optional means no misspelling; -1 can't be a real index, so it can stand for
        // that in the table.
        QCOMPARE(SpellChecker::shared().firstMisspelledWord(text, language).value_or(-1), position);
    }

    // A bare code has to settle on one regional dictionary. pt_PT beats pt_BR and nl_NL beats
    // nl_BE although they sort later; "de" has no de_DE here, so the first in order, de_AT, is
    // used.
    void aCodeUsesItsMainRegionFirst()
    {
        QTemporaryDir folder;
        writeDictionary(folder.path(), QStringLiteral("pt_BR"), {"brasil"});
        writeDictionary(folder.path(), QStringLiteral("pt_PT"), {"portugal"});
        writeDictionary(folder.path(), QStringLiteral("nl_BE"), {"belgie"});
        writeDictionary(folder.path(), QStringLiteral("nl_NL"), {"nederland"});
        writeDictionary(folder.path(), QStringLiteral("de_CH"), {"schweiz"});
        writeDictionary(folder.path(), QStringLiteral("de_AT"), {"osterreich"});
        // A name starting with hyph_ must not be listed, even though both of its files exist.
        writeDictionary(folder.path(), QStringLiteral("hyph_de_DE"), {"x"});
        writeFile(folder.filePath(QStringLiteral("en_US.dic")), "1\nlonely\n"); // no .aff: not a dictionary
        const SpellChecker checker({folder.path()});
        QCOMPARE(checker.availableLanguages(),
                 (QStringList{QStringLiteral("de"), QStringLiteral("de_AT"), QStringLiteral("de_CH"), QStringLiteral("nl"),
                              QStringLiteral("nl_BE"), QStringLiteral("nl_NL"), QStringLiteral("pt"),
                              QStringLiteral("pt_BR"), QStringLiteral("pt_PT")}));
        QVERIFY(!checker.firstMisspelledWord(QStringLiteral("portugal"), QStringLiteral("pt")));
        QVERIFY(!checker.firstMisspelledWord(QStringLiteral("nederland"), QStringLiteral("nl")));
        QVERIFY(!checker.firstMisspelledWord(QStringLiteral("osterreich"), QStringLiteral("de"))); // first region
        // A full code uses its own dictionary: pt_PT does not know "brasil", which starts at 0.
        QCOMPARE(checker.firstMisspelledWord(QStringLiteral("brasil portugal"), QStringLiteral("pt_PT")), 0);
    }

    // Both folders offer it_IT. The earlier folder supplies the words and the later one adds none,
    // so "secondo" is reported at 6, after the five letters of "primo" and a space.
    void theFirstFolderWins()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        writeDictionary(first.path(), QStringLiteral("it_IT"), {"primo"});
        writeDictionary(second.path(), QStringLiteral("it_IT"), {"secondo"});
        const SpellChecker checker({first.path(), second.path()});
        QVERIFY(!checker.firstMisspelledWord(QStringLiteral("primo"), QStringLiteral("it")));
        QCOMPARE(checker.firstMisspelledWord(QStringLiteral("primo secondo"), QStringLiteral("it")), 6);
    }
};

QTEST_GUILESS_MAIN(TestSpellChecker)
#include "tst_SpellChecker.moc"
