/*
 * Checks how OCRSpellFilter turns three-letter OCR codes into the names of spelling dictionaries.
 * The rows pass their own list of available dictionaries, so their results do not depend on the
 * machine. The last test omits that list and so relies on the dictionaries that the running system
 * offers. The results keep the order of the codes, name a dictionary once, and leave out codes
 * that lead to none.
 */
#include "Engine/OCRSpellFilter.h"

#include "TestSupport.h"

#include <QTest>

class TestOCRSpellFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void languages_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QStringList>("languages");
        const QStringList installed = {QStringLiteral("de"), QStringLiteral("de_DE"), QStringLiteral("en"),
                                       QStringLiteral("en_US"), QStringLiteral("fr"), QStringLiteral("zh")};
        QTest::addRow("in code order") << QStringList{QStringLiteral("eng"), QStringLiteral("deu")} << installed
                                       << QStringList{QStringLiteral("en"), QStringLiteral("de")};
        QTest::addRow("same code twice, once") << QStringList{QStringLiteral("deu"), QStringLiteral("eng"), QStringLiteral("deu")}
                                               << installed << QStringList{QStringLiteral("de"), QStringLiteral("en")};
        // Codes are compared as they stand: " deu" with its leading space is dropped although "de"
        // is available, so "fra" alone gives a result.
        QTest::addRow("unknown codes skipped") << QStringList{QStringLiteral("xyz"), QStringLiteral(" deu"), QStringLiteral("fra")}
                                               << installed << QStringList{QStringLiteral("fr")};
        QTest::addRow("no dictionary") << QStringList{QStringLiteral("spa"), QStringLiteral("por")} << installed << QStringList();
        QTest::addRow("script subtag") << QStringList{QStringLiteral("chi_sim")} << installed
                                            << QStringList{QStringLiteral("zh")};
        // "deu" looks for exactly "de"; a regional "de_DE" by itself does not stand in for it.
        QTest::addRow("full names do not count") << QStringList{QStringLiteral("deu")} << QStringList{QStringLiteral("de_DE")}
                                                 << QStringList();
        QTest::addRow("empty") << QStringList() << installed << QStringList();
    }

    void languages()
    {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, available);
        QFETCH(QStringList, languages);
        QCOMPARE(OCRSpellFilter::languages(codes, available), languages);
    }

    void usesTheInstalledDictionaries()
    {
        // Needs dictionaries named de, en, fr, es and it on the machine running the test. Six
        // codes give five names, because "rus" must add nothing.
        QCOMPARE(OCRSpellFilter::languages({QStringLiteral("deu"), QStringLiteral("eng"), QStringLiteral("fra"),
                                            QStringLiteral("spa"), QStringLiteral("ita"), QStringLiteral("rus")}),
                 (QStringList{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("es"),
                              QStringLiteral("it")}));
    }
};

QTEST_GUILESS_MAIN(TestOCRSpellFilter)
#include "tst_OCRSpellFilter.moc"
