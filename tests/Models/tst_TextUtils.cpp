/*
 * Pins down text helpers whose results depend on Unicode rules rather than on single UTF-16 units:
 * counting, cutting, trimming, line splitting, comparing and filling placeholders. Each test hands
 * a literal to a function of Text and compares the result, with data rows for the functions that
 * have many cases. No state is shared, so a test can run alone or in any order.
 */
#include "Models/TextUtils.h"

#include <QTest>

class TestTextUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The unit counted is the character a reader sees. "e" with a combining accent and "a" are
    // three UTF-16 units but count as 2, and the emoji with its modifier is four units but counts
    // as 1.
    void characterCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("count");
        QTest::addRow("empty") << QString() << qsizetype(0);
        QTest::addRow("ascii") << QStringLiteral("abc") << qsizetype(3);
        QTest::addRow("combining accent is one") << QStringLiteral("e\u0301a") << qsizetype(2);
        QTest::addRow("emoji with modifier is one") << QStringLiteral("\U0001F44D\U0001F3FD") << qsizetype(1);
        QTest::addRow("flag is one") << QStringLiteral("\U0001F1E9\U0001F1EA") << qsizetype(1);
        // CR and LF together form one character: "a", the break and "b" make 3.
        QTest::addRow("CR LF is one") << QStringLiteral("a\r\nb") << qsizetype(3);
    }

    void characterCount()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QCOMPARE(Text::characterCount(text), count);
    }

    // A cut after 2 characters keeps four UTF-16 units here, so no accent loses its letter. A
    // limit beyond the end returns the whole text, and 0 returns an empty one.
    void leadingCharactersKeepsClustersWhole()
    {
        QCOMPARE(Text::leadingCharacters(QStringLiteral("e\u0301e\u0301e\u0301"), 2), QStringLiteral("e\u0301e\u0301"));
        QCOMPARE(Text::leadingCharacters(QStringLiteral("ab"), 5), QStringLiteral("ab"));
        QCOMPARE(Text::leadingCharacters(QStringLiteral("ab"), 0), QString());
    }

    // The three expected columns go from the narrowest trim to the widest: spaces and tabs, then
    // also other spaces such as U+00A0, then also line breaks.
    void trimming_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spacesAndTabs");
        QTest::addColumn<QString>("whitespace");
        QTest::addColumn<QString>("withLineBreaks");
        QTest::addRow("spaces and tabs") << QStringLiteral(" \tx\t ") << QStringLiteral("x") << QStringLiteral("x")
                                         << QStringLiteral("x");
        QTest::addRow("no-break space") << QStringLiteral("\u00A0x\u00A0") << QStringLiteral("\u00A0x\u00A0")
                                        << QStringLiteral("x") << QStringLiteral("x");
        // Line breaks stand at both ends, so the two narrower trims must leave the text untouched.
        QTest::addRow("line breaks") << QStringLiteral("\n\u2028x\r\n\f") << QStringLiteral("\n\u2028x\r\n\f")
                                     << QStringLiteral("\n\u2028x\r\n\f") << QStringLiteral("x");
        QTest::addRow("inner kept") << QStringLiteral(" a b ") << QStringLiteral("a b") << QStringLiteral("a b")
                                    << QStringLiteral("a b");
    }

    void trimming()
    {
        QFETCH(QString, text);
        QFETCH(QString, spacesAndTabs);
        QFETCH(QString, whitespace);
        QFETCH(QString, withLineBreaks);
        QCOMPARE(Text::trimmedSpacesAndTabs(text), spacesAndTabs);
        QCOMPARE(Text::trimmedWhitespace(text), whitespace);
        QCOMPARE(Text::trimmedWhitespaceAndLineBreaks(text), withLineBreaks);
    }

    void splitLinesAtEveryBreak()
    {
        // Eight breaks separate nine letters. CR LF counts as one break, otherwise an empty line
        // would appear between "e" and "f".
        const QString text = QStringLiteral("a\nb\vc\fd\re\r\nf\u0085g\u2028h\u2029i");
        QCOMPARE(Text::splitLines(text), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                      QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                                                      QStringLiteral("g"), QStringLiteral("h"), QStringLiteral("i")}));
        // Empty lines are kept: two breaks in a row give one between them, and a break at the end
        // gives a last one.
        QCOMPARE(Text::splitLines(QStringLiteral("x\n\ny\f")),
                 QStringList({QStringLiteral("x"), QString(), QStringLiteral("y"), QString()}));
    }

    void canonicalEquality()
    {
        // The first pair is the same letter as one code point and as two.
        QVERIFY(Text::canonicallyEqual(QStringLiteral("\u00E9"), QStringLiteral("e\u0301")));
        QVERIFY(!Text::canonicallyEqual(QStringLiteral("e"), QStringLiteral("\u00E9")));
    }

    // Each row is filled with 404 and a text that itself contains %@ and %d. These must come out
    // unchanged, so inserted text is not searched for placeholders again.
    void format_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::addRow("text then integer") << QStringLiteral("HTTP %d: %@") << QStringLiteral("HTTP 404: Not %@ found %d");
        // %% gives one percent sign and uses up no argument, so %@ still receives 404.
        QTest::addRow("percent sign") << QStringLiteral("100%% %@") << QStringLiteral("100% 404");
        QTest::addRow("missing argument left as is") << QStringLiteral("%@ %@ %@ %@") << QStringLiteral("404 Not %@ found %d %@ %@");
    }

    void format()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(Text::format(format, {404, QStringLiteral("Not %@ found %d")}), expected);
    }
};

QTEST_GUILESS_MAIN(TestTextUtils)
#include "tst_TextUtils.moc"
