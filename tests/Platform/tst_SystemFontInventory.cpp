/*
 * Checks that font family names are ordered by the scalar values of their composed form, and that
 * the installed families come in that order from one list kept for the process.
 */
#include "Platform/SystemFontInventory.h"

#include "TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSystemFontInventory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void sortOrder_data()
    {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QStringList>("sorted");
        QTest::addRow("upper-case initials first")
            << QStringList{u"cantarell"_s, u"DejaVu Sans"_s, u"Noto"_s, u"aharoni"_s, u"Zapf"_s}
            << QStringList{u"DejaVu Sans"_s, u"Noto"_s, u"Zapf"_s, u"aharoni"_s, u"cantarell"_s};
        // "E" + combining acute composes to U+00C9, which sorts after every ASCII letter.
        QTest::addRow("composed before comparing")
            << QStringList{u"E\u0301tude"_s, u"Fira"_s, u"Eb Garamond"_s}
            << QStringList{u"Eb Garamond"_s, u"Fira"_s, u"E\u0301tude"_s};
        // Scalar values, not UTF-16 units: U+1D400 comes after U+FF21.
        QTest::addRow("beyond the basic plane")
            << QStringList{u"\U0001D400 Math"_s, u"\uFF21 Wide"_s} << QStringList{u"\uFF21 Wide"_s, u"\U0001D400 Math"_s};
    }

    void sortOrder()
    {
        QFETCH(QStringList, families);
        QFETCH(QStringList, sorted);
        // Names come back spelled as they went in: composing serves the comparison alone, so the
        // expected list still holds "E" and the accent as two characters.
        QCOMPARE(SystemFontInventory::sortedFamilies(families), sorted);
    }

    void installedFamiliesAreKeptForTheProcess()
    {
        const QStringList &families = SystemFontInventory::availableFamilies();
        QVERIFY(!families.isEmpty());
        QCOMPARE(SystemFontInventory::sortedFamilies(families), families);
        // The same address on a second call shows that the list is not rebuilt.
        QCOMPARE(&SystemFontInventory::availableFamilies(), &families);
    }
};

// Qt needs a GUI application before it can list fonts, so the guiless main would not do.
QTEST_MAIN(TestSystemFontInventory)
#include "tst_SystemFontInventory.moc"
