/*
 * Checks that PageFormatDetector finds the paper format and the orientation for a page size in
 * points. The rows cover exact sizes in both orientations, sizes without area, a size far from all
 * formats and a tie. The distances given in the rows add up the differences of both sides.
 */
#include "Engine/PageFormatDetector.h"
#include "TestSupport.h"

#include <QtTest>

class TestPageFormatDetector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void detectsTheNearestFormat_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<PageFormat>("format");
        QTest::addColumn<PageOrientation>("orientation");
        QTest::addRow("letter portrait") << 612.0 << 792.0 << PageFormat::letter << PageOrientation::portrait;
        QTest::addRow("a4 landscape") << 842.0 << 595.0 << PageFormat::a4 << PageOrientation::landscape;
        QTest::addRow("a3 portrait") << 842.0 << 1191.0 << PageFormat::a3 << PageOrientation::portrait;
        QTest::addRow("legal landscape") << 1008.0 << 612.0 << PageFormat::legal << PageOrientation::landscape;
        // 595 x 595 is 214 from Letter and 247.2 from A4: the nearest format wins.
        QTest::addRow("square is portrait") << 595.0 << 595.0 << PageFormat::letter << PageOrientation::portrait;
        // A side of zero or less skips the search and gives a4 portrait.
        QTest::addRow("no width") << 0.0 << 792.0 << PageFormat::a4 << PageOrientation::portrait;
        // Without its sign this would be exactly legal landscape, so the a4 portrait shows that a
        // negative side is not turned positive.
        QTest::addRow("negative height") << 1008.0 << -612.0 << PageFormat::a4 << PageOrientation::portrait;
        // There is no upper limit to the distance. With the sides swapped for landscape, legal is
        // 512 + 3992 = 4504 away and a3 742 + 3809 = 4551, so legal wins.
        QTest::addRow("far from every format") << 5000.0 << 100.0 << PageFormat::legal << PageOrientation::landscape;
        // 603.65 x 816.95 is 33.3 from both A4 and Letter: the earlier format wins the tie.
        QTest::addRow("tie of a4 and letter") << 603.65 << 816.95 << PageFormat::a4 << PageOrientation::portrait;
    }
    void detectsTheNearestFormat()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(PageFormat, format);
        QFETCH(PageOrientation, orientation);
        const auto [detectedFormat, detectedOrientation] = PageFormatDetector::detect(width, height);
        QCOMPARE(detectedFormat, format);
        QCOMPARE(detectedOrientation, orientation);
    }
};

QTEST_GUILESS_MAIN(TestPageFormatDetector)
#include "tst_PageFormatDetector.moc"
