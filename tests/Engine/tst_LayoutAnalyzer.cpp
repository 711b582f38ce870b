/*
 * Tests how recognised text lines become blocks with an order, an alignment and a heading level,
 * and how three later passes repair whole documents. Small helpers place lines on a page whose
 * sides run from 0 to 1, with y growing upwards. Results are turned into short strings by
 * describe(), and block() and pages() build input from the same notation, so most tests are tables
 * of readable rows. The limits in those rows usually come in pairs, one value on each side. A last
 * test runs the three passes on one input and checks that page details survive.
 */
#include "Engine/LayoutAnalyzer.h"
#include "Models/EnumText.h"

#include <QTest>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

// Line heights are powers of two so that gaps and size ratios are exact, and a threshold in a
// row means the threshold itself, not a neighbour produced by rounding.
constexpr double unit = 1.0 / 32.0;

OCRLine line(const QString &text, double x, double y, double width, double height = unit)
{
    // y is the lower edge and y + height the upper one. QRectF counts downwards, so its top()
    // returns the lower edge of such a line.
    return OCRLine{text, QRectF(x, y, width, height), 0.9F};
}

// A line across the whole text width, with its bottom edge at `y`.
OCRLine bodyLine(const QString &text, double y, double height = unit)
{
    // Margins of 0.05 on both sides are too narrow to count as centred, so these lines give
    // left-aligned blocks.
    return line(text, 0.05, y, 0.9, height);
}

// Lines laid out from the top of the page downwards, each `gap` units under the previous one.
QList<OCRLine> stack(const QStringList &texts, double gap = 0.0, double x = 0.05, double width = 0.9)
{
    QList<OCRLine> lines;
    double top = 0.9;
    for (const QString &text : texts) {
        // The first line sits at 0.9 - 1/32 = 0.86875. With a gap of 0.5 the next upper edge is
        // 1.5/32 lower than the last one, at 0.853125.
        lines.append(line(text, x, top - unit, width));
        top -= unit + gap * unit;
    }
    return lines;
}

// A block as "alignment|level|text"; a left-aligned body block is just its text.
QString describe(const TextBlock &block)
{
    // Bold, heading and heading level must appear together, and the other style flags must be off.
    // A violation yields a text that no row expects, so it fails with a readable message. The
    // check also protects the dereference of headingLevel below, since a heading without a level
    // never gets that far.
    if (block.isBold != block.isHeading || block.headingLevel.has_value() != block.isHeading || block.isSmallText
        || block.isItalic || block.isUnderline || block.isStrikethrough || block.isSuperscript || block.isSubscript) {
        return u"inconsistent flags: "_s + block.text;
    }
    if (block.alignment == BlockAlignment::left && !block.isHeading) {
        return block.text;
    }
    // A centred level 2 heading reads "center|h2|Zweck", and centred body text reads
    // "center|body|Zweck".
    const QString level = block.isHeading ? u"h"_s + QString::number(*block.headingLevel) : u"body"_s;
    return Enums::rawValue(block.alignment) + u'|' + level + u'|' + block.text;
}

QStringList describe(const QList<TextBlock> &blocks)
{
    QStringList result;
    for (const TextBlock &block : blocks) {
        result.append(describe(block));
    }
    return result;
}

// The inverse of `describe`, for building pages.
TextBlock block(const QString &description)
{
    TextBlock result;
    const QStringList parts = description.split(u'|');
    // Fewer than two bars means plain text, which becomes a left-aligned body block.
    if (parts.size() < 3) {
        result.text = description;
        return result;
    }
    result.alignment = Enums::fromRaw<BlockAlignment>(parts.at(0));
    // Joining the remaining parts puts back any bars that belong to the text itself.
    result.text = parts.mid(2).join(u'|');
    if (parts.at(1) != u"body") {
        result.isHeading = true;
        // Bold is set along with the heading because describe() insists on that pairing. For the
        // level, "h2" loses its first letter and becomes 2.
        result.isBold = true;
        result.headingLevel = parts.at(1).mid(1).toInt();
    }
    return result;
}

using PageTexts = QList<QStringList>;

QList<ExtractedPage> pages(const PageTexts &texts)
{
    QList<ExtractedPage> result;
    for (const QStringList &pageTexts : texts) {
        ExtractedPage page;
        // Pages are numbered from 1 in list order. The size is read before the append, so the
        // first page gets 0 + 1.
        page.pageNumber = int(result.size()) + 1;
        for (const QString &text : pageTexts) {
            page.blocks.append(block(text));
        }
        result.append(page);
    }
    return result;
}

PageTexts describe(const QList<ExtractedPage> &pages)
{
    // A page without blocks stays in the result as an empty list, so a pass that dropped the page
    // itself would be noticed.
    PageTexts result;
    for (const ExtractedPage &page : pages) {
        result.append(describe(page.blocks));
    }
    return result;
}

// A left and a right column of contiguous lines, and short lines in the middle band at the
// given heights.
QList<OCRLine> twoColumnPage(qsizetype leftCount, qsizetype rightCount, const QList<double> &middleYs,
                             double leftWidth = 0.35)
{
    QList<OCRLine> lines;
    // The left column spans 0.1 to 0.45, the right one 0.55 to 0.9, and the middle lines fill 0.45
    // to 0.55. Both columns use the same heights, so reading them as one column alternates L1 R1
    // L2 R2. A leftWidth of 0.4 brings the left edge of the gap to the page centre at 0.5, and
    // 0.41 takes it past.
    for (qsizetype i = 0; i < leftCount; ++i) {
        lines.append(line(u"L"_s + QString::number(i + 1), 0.1, 0.8 - double(i) * unit, leftWidth));
    }
    for (qsizetype i = 0; i < rightCount; ++i) {
        lines.append(line(u"R"_s + QString::number(i + 1), 0.55, 0.8 - double(i) * unit, 0.35));
    }
    for (qsizetype i = 0; i < middleYs.size(); ++i) {
        lines.append(line(u"M"_s + QString::number(i + 1), 0.45, middleYs.at(i), 0.1));
    }
    return lines;
}

QString numbered(const QString &prefix, qsizetype count)
{
    QStringList parts;
    for (qsizetype i = 1; i <= count; ++i) {
        parts.append(prefix + QString::number(i));
    }
    return parts.join(u' ');
}

QString words(qsizetype count)
{
    return numbered(u"w"_s, count);
}

} // namespace

// Test columns keep their values through Qt's meta-type system. The macro specialises a Qt
// template and therefore stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(OCRLine)

class TestLayoutAnalyzer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildBlocks_data()
    {
        QTest::addColumn<QList<OCRLine>>("lines");
        QTest::addColumn<QStringList>("expected");

        QTest::addRow("no lines") << QList<OCRLine>() << QStringList();

        // Reading order and columns.
        const QList<OCRLine> sideBySide = {line(u"L1"_s, 0.1, 0.5, 0.3), line(u"R1"_s, 0.6, 0.5, 0.3),
                                           line(u"L2"_s, 0.1, 0.5 - unit, 0.3)};
        // Two columns need at least four lines. With three, the lines are read from top to bottom,
        // and those at equal height in the order given.
        QTest::addRow("three lines in two columns read as one") << sideBySide << QStringList{u"L1 R1 L2"_s};
        QTest::addRow("four lines in two columns")
            << (sideBySide + QList<OCRLine>{line(u"R2"_s, 0.6, 0.5 - unit, 0.3)})
            << QStringList{u"L1 L2"_s, u"R1 R2"_s};
        QTest::addRow("equal heights keep the recognizer's order")
            << QList<OCRLine>{line(u"b"_s, 0.05, 0.5, 0.9), line(u"a"_s, 0.05, 0.5, 0.9)} << QStringList{u"b a"_s};
        // The rows on middle lines fit an allowance of one per ten lines, rounded down, but at
        // least one. Nine, ten and nineteen lines allow one, and twenty allow two. Above the
        // allowance the page is read as one column. M1 and M2 stay separate because the gap
        // between them is 0.6 line heights.
        QTest::addRow("ten lines, two in the middle band: one column")
            << twoColumnPage(4, 4, {0.1, 0.05})
            << QStringList{u"L1 R1 L2 R2 L3 R3 L4 R4"_s, u"center|h2|M1"_s, u"center|h2|M2"_s};
        QTest::addRow("nine lines, one in the middle band: two columns, middle read after")
            << twoColumnPage(4, 4, {0.1}) << QStringList{u"L1 L2 L3 L4"_s, u"R1 R2 R3 R4"_s, u"center|h2|M1"_s};
        // The middle line's lower edge touches the upper edge of the first column lines, so it
        // comes before both columns.
        QTest::addRow("a middle line above both columns is read first")
            << twoColumnPage(4, 4, {0.8 + unit}) << QStringList{u"center|h2|M1"_s, u"L1 L2 L3 L4"_s, u"R1 R2 R3 R4"_s};
        QTest::addRow("twenty lines admit two middle lines")
            << twoColumnPage(9, 9, {0.1, 0.05})
            << QStringList{numbered(u"L"_s, 9), numbered(u"R"_s, 9), u"center|h2|M1"_s, u"center|h2|M2"_s};
        QTest::addRow("nineteen lines admit one middle line")
            << twoColumnPage(8, 9, {0.1, 0.05})
            << QStringList{u"L1 R1 L2 R2 L3 R3 L4 R4 L5 R5 L6 R6 L7 R7 L8 R8 R9"_s, u"center|h2|M1"_s,
                           u"center|h2|M2"_s};
        QTest::addRow("a left line reaching past the centre: one column")
            << twoColumnPage(4, 4, {}, 0.41) << QStringList{u"L1 R1 L2 R2 L3 R3 L4 R4"_s};
        QTest::addRow("a left line ending at the centre: one column")
            << twoColumnPage(4, 4, {}, 0.4) << QStringList{u"L1 R1 L2 R2 L3 R3 L4 R4"_s};

        // Paragraphs.
        QTest::addRow("gap of half a line height joins") << stack({u"one"_s, u"two"_s}, 0.5) << QStringList{u"one two"_s};
        // The limit lies between these two rows: 0.5 line heights still join and 0.6 do not.
        QTest::addRow("gap of 0.6 line heights separates")
            << stack({u"one"_s, u"two"_s}, 0.6) << QStringList{u"one"_s, u"two"_s};
        // A lone marker becomes a centred heading even though this line spans the page width, and
        // it keeps its spaces. Rewriting the text is left to reconcileSectionMarkers().
        QTest::addRow("a marker line stands alone")
            << stack({u"before"_s, u"\t§ 3 "_s, u"after"_s})
            << QStringList{u"before"_s, u"center|h2|\t§ 3 "_s, u"after"_s};
        QTest::addRow("a misread marker line stands alone")
            << stack({u"before"_s, u"$$ 4."_s, u"after"_s}) << QStringList{u"before"_s, u"center|h2|$$ 4."_s, u"after"_s};
        // The heights are 1, 2 and 1 units, so the median is 1 and the marker has ratio 2, enough
        // for level 1. The lines touch each other, so the separation comes from the marker and not
        // from a gap.
        QTest::addRow("a large marker line takes its level from its size")
            << QList<OCRLine>{bodyLine(u"before"_s, 0.8), bodyLine(u"§ 5"_s, 0.8 - 2 * unit, 2 * unit),
                              bodyLine(u"after"_s, 0.8 - 3 * unit)}
            << QStringList{u"before"_s, u"center|h1|§ 5"_s, u"after"_s};
        QTest::addRow("a marker with a title is no marker line")
            << stack({u"before"_s, u"§ 3 Zweck"_s}) << QStringList{u"before § 3 Zweck"_s};
        // Unlike a section marker, a letter on its own takes in the line below, because its text
        // follows there.
        QTest::addRow("a letter line starts a block that the next line joins")
            << stack({u"intro"_s, u"a."_s, u"first item"_s}) << QStringList{u"intro"_s, u"a. first item"_s};
        QTest::addRow("a capital letter line is lowered")
            << stack({u"intro"_s, u"B."_s, u"Vertragsgegenstand"_s})
            << QStringList{u"intro"_s, u"b. Vertragsgegenstand"_s};
        // Lowering matters later on: mergeAcrossPageBreaks() keeps an item such as "a. Zweck"
        // apart but joins "B. Dauer" to the paragraph before it.
        QTest::addRow("capital item letter at the start is lowered")
            << stack({u"A. Allgemeines"_s}) << QStringList{u"a. Allgemeines"_s};
        QTest::addRow("two capitals stay") << stack({u"AB. test"_s}) << QStringList{u"AB. test"_s};
        QTest::addRow("a capital without a space after the point stays")
            << stack({u"A.B. Meier"_s}) << QStringList{u"A.B. Meier"_s};

        // Footers.
        QTest::addRow("page footers are dropped in any letter case")
            << stack({u"body"_s, u"Seite 2 von 7"_s, u" seite 2 OF 7. "_s, u"SEITE\t3 VON 9"_s}, 2)
            << QStringList{u"body"_s};
        // A footer needs both the page number and the total. The gap of two line heights keeps
        // each line a block of its own.
        QTest::addRow("a page number without a total stays")
            << stack({u"body"_s, u"Seite 2"_s}, 2) << QStringList{u"body"_s, u"Seite 2"_s};

        // Fused markers (a centred line: margins of 0.3 on both sides).
        QTest::addRow("fused marker and title are split")
            << stack({u"§ 12 Kündigung"_s}, 0, 0.3, 0.4) << QStringList{u"center|h2|§ 12"_s, u"center|h2|Kündigung"_s};
        // The number at the start belongs to the marker; the 3 further on stays in the title.
        QTest::addRow("fused marker with a number in the title")
            << stack({u"§ 12 Kündigung nach 3 Monaten"_s}, 0, 0.3, 0.4)
            << QStringList{u"center|h2|§ 12"_s, u"center|h2|Kündigung nach 3 Monaten"_s};
        // The split writes a proper section sign and drops the point but keeps the zeros, which
        // reconcileSectionMarkers() removes.
        QTest::addRow("fused misread marker with a point")
            << stack({u"$$ 007. Zweck"_s}, 0, 0.3, 0.4) << QStringList{u"center|h2|§ 007"_s, u"center|h2|Zweck"_s};
        // The same text at full width is taken as running text, so splitting depends on the line
        // being centred.
        QTest::addRow("a left-aligned fused marker stays whole")
            << stack({u"§ 12 Kündigung"_s}) << QStringList{u"§ 12 Kündigung"_s};

        // Headings and alignment.
        QTest::addRow("centred short line of body size is a level-2 heading")
            << stack({u"Mietvertrag"_s}, 0, 0.3, 0.4) << QStringList{u"center|h2|Mietvertrag"_s};
        QTest::addRow("centred line of 12 words is a heading")
            << stack({words(12)}, 0, 0.3, 0.4) << QStringList{u"center|h2|"_s + words(12)};
        // The word limit decides between heading and body, while the alignment stays centred on
        // both sides of it.
        QTest::addRow("centred line of 13 words is body text")
            << stack({words(13)}, 0, 0.3, 0.4) << QStringList{u"center|body|"_s + words(13)};
        // Both margins are 0.08, so equal margins are not enough; they must also be wide.
        QTest::addRow("narrow margins are not centred")
            << stack({u"x"_s}, 0, 0.08, 0.84) << QStringList{u"x"_s};
        // The margins are 0.6 on the left and 0.03 on the right. A short right-aligned line of
        // body size is no heading.
        QTest::addRow("right-aligned line") << stack({u"Berlin, 1. März"_s}, 0, 0.6, 0.37)
                                            << QStringList{u"right|body|Berlin, 1. März"_s};
        // The lines span 0.3 to 0.7 and 0.35 to 0.65, so both are centred on 0.5.
        QTest::addRow("centred lines of different widths")
            << QList<OCRLine>{line(u"Allgemeine"_s, 0.3, 0.8, 0.4), line(u"Bedingungen"_s, 0.35, 0.8 - unit, 0.3)}
            << QStringList{u"center|h2|Allgemeine Bedingungen"_s};
        // These two share a centre as well, but it lies at 0.3 instead of the middle of the page.
        QTest::addRow("ragged lines off the centre are left")
            << QList<OCRLine>{line(u"one"_s, 0.1, 0.8, 0.4), line(u"two"_s, 0.15, 0.8 - unit, 0.3)}
            << QStringList{u"one two"_s};
        // Both lines are centred on 0.5, but the first one is 0.6 wide, and one such line turns
        // the whole group left.
        QTest::addRow("a wide line makes a group left")
            << QList<OCRLine>{line(u"one"_s, 0.2, 0.8, 0.6), line(u"two"_s, 0.35, 0.8 - unit, 0.3)}
            << QStringList{u"one two"_s};
    }

    void buildBlocks()
    {
        QFETCH(QList<OCRLine>, lines);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(LayoutAnalyzer::buildBlocks(lines)), expected);
    }

    // Three body lines set the median; the fourth line is `ratio` times their height.
    void headingLevels_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("expected");
        // The lowest limit is exclusive: 1.25 is still body text and anything above it a heading.
        // 1.3, 1.5 and 1.8 already belong to the larger level.
        QTest::addRow("1.2 is body") << 1.2 << u"x"_s;
        QTest::addRow("1.25 is body") << 1.25 << u"x"_s;
        QTest::addRow("1.26 is level 4") << 1.26 << u"left|h4|x"_s;
        QTest::addRow("1.3 is level 3") << 1.3 << u"left|h3|x"_s;
        QTest::addRow("1.5 is level 2") << 1.5 << u"left|h2|x"_s;
        QTest::addRow("1.79 is level 2") << 1.79 << u"left|h2|x"_s;
        QTest::addRow("1.8 is level 1") << 1.8 << u"left|h1|x"_s;
    }

    void headingLevels()
    {
        QFETCH(double, ratio);
        QFETCH(QString, expected);
        // Gaps far above half a line height keep the four lines in separate blocks. Sorted heights
        // 1, 1, 1 and ratio give a median of 1, so the last block's relative size is the ratio
        // itself.
        const QList<OCRLine> lines = {bodyLine(u"a"_s, 0.8), bodyLine(u"b"_s, 0.6), bodyLine(u"c"_s, 0.4),
                                      bodyLine(u"x"_s, 0.2, ratio * unit)};
        const QList<TextBlock> blocks = LayoutAnalyzer::buildBlocks(lines);
        QCOMPARE(blocks.size(), 4);
        QCOMPARE(describe(blocks.last()), expected);
        QCOMPARE(blocks.last().relativeFontSize, ratio);
    }

    void relativeSizeAgainstUpperMedian()
    {
        // Heights 1, 2, 3, 4: the median is 3, and no block is reported smaller than the body.
        const double step = 1.0 / 64.0;
        // With four heights the median is the upper of the two middle ones, 3 steps. The ratios
        // 1/3 and 2/3 are raised to 1, and 4/3 is about 1.33, which makes level 3.
        const QList<OCRLine> lines = {bodyLine(u"a"_s, 0.8, step), bodyLine(u"b"_s, 0.6, 2 * step),
                                      bodyLine(u"c"_s, 0.4, 3 * step), bodyLine(u"d"_s, 0.2, 4 * step)};
        const QList<TextBlock> blocks = LayoutAnalyzer::buildBlocks(lines);
        QCOMPARE(describe(blocks), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"left|h3|d"_s}));
        QList<double> sizes;
        for (const TextBlock &b : blocks) {
            sizes.append(b.relativeFontSize);
        }
        QCOMPARE(sizes, (QList<double>{1.0, 1.0, 1.0, 4.0 / 3.0}));
    }

    void splitKeepsTheSizeOfTheFusedLine()
    {
        const QList<OCRLine> lines = {bodyLine(u"a"_s, 0.8), bodyLine(u"b"_s, 0.6), bodyLine(u"c"_s, 0.4),
                                      line(u"§ 2 Dauer"_s, 0.3, 0.2, 0.4, 1.5 * unit)};
        // The first three blocks are the body lines that set the median, so the two halves of the
        // split line start at index 3.
        const QList<TextBlock> blocks = LayoutAnalyzer::buildBlocks(lines).mid(3);
        QCOMPARE(describe(blocks), (QStringList{u"center|h2|§ 2"_s, u"center|h2|Dauer"_s}));
        // The level alone would not reveal a lost size, because a short centred line of body size
        // is level 2 as well.
        QCOMPARE(blocks.at(0).relativeFontSize, 1.5);
        QCOMPARE(blocks.at(1).relativeFontSize, 1.5);
    }

    void plainLines()
    {
        const QList<TextBlock> blocks =
            LayoutAnalyzer::buildBlocksFromPlainLines({u"  Erste Zeile\t"_s, QString(), u" \t "_s, u"§ 3"_s});
        // Plain lines carry no position or size, so even a marker stays a left-aligned body block.
        // Blank lines vanish and outer spaces are trimmed.
        QCOMPARE(describe(blocks), (QStringList{u"Erste Zeile"_s, u"§ 3"_s}));
        for (const TextBlock &b : blocks) {
            QCOMPARE(b.relativeFontSize, 1.0);
        }
    }

    void reconcileSectionMarkers_data()
    {
        QTest::addColumn<PageTexts>("input");
        QTest::addColumn<PageTexts>("expected");
        const QString heading = u"center|h2|Allgemeines"_s;

        // A marker counts as lost when a numbered one came earlier, other text followed it, and a
        // centred heading is directly followed by item 1. The new marker takes the last number
        // plus one, here 3 + 1 = 4.
        QTest::addRow("missing marker inserted before the heading")
            << PageTexts{{u"§ 3"_s, u"body"_s, heading, u"1. Geltungsbereich"_s}}
            << PageTexts{{u"§ 3"_s, u"body"_s, u"center|h2|§ 4"_s, heading, u"1. Geltungsbereich"_s}};
        // The entry after the heading is looked up across the page break, and the new marker goes
        // on the heading's page.
        QTest::addRow("item 1 on the next page")
            << PageTexts{{u"§ 3"_s, u"body"_s, heading}, {u"\t1) Zweck"_s}}
            << PageTexts{{u"§ 3"_s, u"body"_s, u"center|h2|§ 4"_s, heading}, {u"\t1) Zweck"_s}};
        // "§§ 007" counts as 7, so the first heading gets 8. That inserted marker is then the
        // latest one, and the second heading gets 9.
        QTest::addRow("the marker counts on from a normalised one")
            << PageTexts{{u"§§ 007"_s, u"body"_s, heading, u"1. a"_s, u"body"_s, heading, u"1. b"_s}}
            << PageTexts{{u"§ 7"_s, u"body"_s, u"center|h2|§ 8"_s, heading, u"1. a"_s, u"body"_s,
                          u"center|h2|§ 9"_s, heading, u"1. b"_s}};
        QTest::addRow("no marker before") << PageTexts{{u"body"_s, heading, u"1. Zweck"_s}}
                                          << PageTexts{{u"body"_s, heading, u"1. Zweck"_s}};
        // A heading right after a marker is that marker's own title, so nothing is missing.
        QTest::addRow("heading directly after the marker") << PageTexts{{u"§ 3"_s, heading, u"1. Zweck"_s}}
                                                           << PageTexts{{u"§ 3"_s, heading, u"1. Zweck"_s}};
        // A digit after the point makes this a quantity and not a list item.
        QTest::addRow("1.5 is not item 1") << PageTexts{{u"§ 3"_s, u"body"_s, heading, u"1.5 Liter"_s}}
                                           << PageTexts{{u"§ 3"_s, u"body"_s, heading, u"1.5 Liter"_s}};
        QTest::addRow("item 1 must follow at once")
            << PageTexts{{u"§ 3"_s, u"body"_s, heading, u"body"_s, u"1. Zweck"_s}}
            << PageTexts{{u"§ 3"_s, u"body"_s, heading, u"body"_s, u"1. Zweck"_s}};
        QTest::addRow("a left heading is not a lost marker")
            << PageTexts{{u"§ 3"_s, u"body"_s, u"left|h2|Zweck"_s, u"1. a"_s}}
            << PageTexts{{u"§ 3"_s, u"body"_s, u"left|h2|Zweck"_s, u"1. a"_s}};
        QTest::addRow("centred body text is not a lost marker")
            << PageTexts{{u"§ 3"_s, u"body"_s, u"center|body|Zweck"_s, u"1. a"_s}}
            << PageTexts{{u"§ 3"_s, u"body"_s, u"center|body|Zweck"_s, u"1. a"_s}};
        QTest::addRow("the last block has no next entry") << PageTexts{{u"§ 3"_s, u"body"_s, heading}}
                                                          << PageTexts{{u"§ 3"_s, u"body"_s, heading}};
        // Only the text changes: the sign becomes a single "§", one space follows, and the closing
        // point and leading zeros go. Alignment and level stay as they were.
        QTest::addRow("markers are normalised, other fields kept")
            << PageTexts{{u"$5."_s, u" §3 "_s, u"right|body|§ 12."_s}, {u"center|h1|§§ 007"_s}}
            << PageTexts{{u"§ 5"_s, u"§ 3"_s, u"right|body|§ 12"_s}, {u"center|h1|§ 7"_s}};
        // These stay untouched: a letter after the number, digits of another script, a number too
        // large for 64 bits, a sign without a number, and three signs.
        QTest::addRow("not markers")
            << PageTexts{{u"§ 12a"_s, u"§ ١٢"_s, u"§ 99999999999999999999"_s, u"§"_s, u"§§§ 1"_s}}
            << PageTexts{{u"§ 12a"_s, u"§ ١٢"_s, u"§ 99999999999999999999"_s, u"§"_s, u"§§§ 1"_s}};
        QTest::addRow("a marker in another script's digits does not count")
            << PageTexts{{u"§ ٣"_s, u"body"_s, heading, u"1. a"_s}}
            << PageTexts{{u"§ ٣"_s, u"body"_s, heading, u"1. a"_s}};
        // This is the largest signed 64-bit number. Adding one would overflow, so no marker is
        // inserted.
        QTest::addRow("the largest number has no successor")
            << PageTexts{{u"§ 9223372036854775807"_s, u"body"_s, heading, u"1. a"_s}}
            << PageTexts{{u"§ 9223372036854775807"_s, u"body"_s, heading, u"1. a"_s}};
        QTest::addRow("no pages") << PageTexts{} << PageTexts{};
    }

    void reconcileSectionMarkers()
    {
        QFETCH(PageTexts, input);
        QFETCH(PageTexts, expected);
        QCOMPARE(describe(LayoutAnalyzer::reconcileSectionMarkers(pages(input))), expected);
    }

    void stripRunningHeadersFooters_data()
    {
        QTest::addColumn<PageTexts>("input");
        QTest::addColumn<PageTexts>("expected");

        // Blocks are compared without regard to letter case or outer white space, so these three
        // spellings count as one header.
        QTest::addRow("header on three of three pages, any case and spacing")
            << PageTexts{{u"Mietvertrag"_s, u"a"_s}, {u"  MIETVERTRAG\n"_s, u"b"_s}, {u"mietvertrag"_s, u"c"_s}}
            << PageTexts{{u"a"_s}, {u"b"_s}, {u"c"_s}};
        QTest::addRow("header on two of three pages stays")
            << PageTexts{{u"Mietvertrag"_s, u"a"_s}, {u"Mietvertrag"_s, u"b"_s}, {u"c"_s, u"d"_s}}
            << PageTexts{{u"Mietvertrag"_s, u"a"_s}, {u"Mietvertrag"_s, u"b"_s}, {u"c"_s, u"d"_s}};
        // At least three pages must share a text, which two pages can never reach.
        QTest::addRow("two pages are never stripped")
            << PageTexts{{u"Mietvertrag"_s, u"a"_s}, {u"Mietvertrag"_s, u"b"_s}}
            << PageTexts{{u"Mietvertrag"_s, u"a"_s}, {u"Mietvertrag"_s, u"b"_s}};
        // `count` pages, the first `withFooter` of them ending with a footer when `keepFooter`.
        const auto footed = [](qsizetype count, qsizetype withFooter, bool keepFooter) {
            // Passing false builds the expected result: the same number of pages, but without
            // footers.
            PageTexts texts;
            for (qsizetype i = 1; i <= count; ++i) {
                QStringList page{u"p"_s + QString::number(i)};
                if (i <= withFooter && keepFooter) {
                    page.append(u"Fusszeile"_s);
                }
                texts.append(page);
            }
            return texts;
        };
        // The rows fit a limit of half the pages, rounded down, but at least three: 7 gives 3, 8
        // and 9 give 4, and 10 gives 5.
        QTest::addRow("seven pages need three") << footed(7, 3, true) << footed(7, 3, false);
        QTest::addRow("eight pages: footer on four goes") << footed(8, 4, true) << footed(8, 4, false);
        QTest::addRow("eight pages: footer on three stays") << footed(8, 3, true) << footed(8, 3, true);
        QTest::addRow("nine pages: footer on four goes") << footed(9, 4, true) << footed(9, 4, false);
        QTest::addRow("ten pages: footer on four stays") << footed(10, 4, true) << footed(10, 4, true);
        // F stands twice on the first page and once on the second. That makes two pages and not
        // three, so it stays.
        QTest::addRow("a key counts once per page")
            << PageTexts{{u"F"_s, u"x"_s, u"F"_s}, {u"F"_s, u"y"_s}, {u"z"_s}}
            << PageTexts{{u"F"_s, u"x"_s, u"F"_s}, {u"F"_s, u"y"_s}, {u"z"_s}};
        // H and F each occur on three of the four pages, which reaches the limit. Page 1 loses its
        // first H and its last F, but the inner F stays although it is then at the front. A page
        // with a single block ends up empty and is kept.
        QTest::addRow("first and last go, blocks between stay, a lone block goes once")
            << PageTexts{{u"H"_s, u"F"_s, u"x"_s, u"F"_s}, {u"H"_s, u"y"_s, u"F"_s}, {u"F"_s}, {u"H"_s}}
            << PageTexts{{u"F"_s, u"x"_s}, {u"y"_s}, {}, {}};
        QTest::addRow("ten words are a header")
            << PageTexts{{words(10), u"a"_s}, {words(10), u"b"_s}, {words(10), u"c"_s}}
            << PageTexts{{u"a"_s}, {u"b"_s}, {u"c"_s}};
        QTest::addRow("eleven words are never a header")
            << PageTexts{{words(11), u"a"_s}, {words(11), u"b"_s}, {words(11), u"c"_s}}
            << PageTexts{{words(11), u"a"_s}, {words(11), u"b"_s}, {words(11), u"c"_s}};
        // Blank blocks would otherwise all look alike and be removed as a shared header.
        QTest::addRow("blank blocks are no key")
            << PageTexts{{u" "_s, u"a"_s}, {u" "_s, u"b"_s}, {u"\n"_s, u"c"_s}}
            << PageTexts{{u" "_s, u"a"_s}, {u" "_s, u"b"_s}, {u"\n"_s, u"c"_s}};
    }

    void stripRunningHeadersFooters()
    {
        QFETCH(PageTexts, input);
        QFETCH(PageTexts, expected);
        QCOMPARE(describe(LayoutAnalyzer::stripRunningHeadersFooters(pages(input))), expected);
    }

    void mergeAcrossPageBreaks_data()
    {
        QTest::addColumn<PageTexts>("input");
        QTest::addColumn<PageTexts>("expected");

        // The last block of one page joins the first of the next with a space, and the joined text
        // stays on the earlier page.
        QTest::addRow("a paragraph continues on the next page")
            << PageTexts{{u"center|h1|Titel"_s, u"der Mieter"_s}, {u"zahlt monatlich"_s, u"Neu"_s}}
            << PageTexts{{u"center|h1|Titel"_s, u"der Mieter zahlt monatlich"_s}, {u"Neu"_s}};
        QTest::addRow("a lettered item stays apart")
            << PageTexts{{u"ende"_s}, {u" a. Zweck"_s}} << PageTexts{{u"ende"_s}, {u" a. Zweck"_s}};
        QTest::addRow("a numbered item stays apart")
            << PageTexts{{u"ende"_s}, {u"2) Dauer"_s}} << PageTexts{{u"ende"_s}, {u"2) Dauer"_s}};
        QTest::addRow("item 1 stays apart")
            << PageTexts{{u"ende"_s}, {u"1. Dauer"_s}} << PageTexts{{u"ende"_s}, {u"1. Dauer"_s}};
        // Only small letters mark an item here, so a capital one is read as the continuation of
        // the sentence.
        QTest::addRow("a capital letter item joins")
            << PageTexts{{u"ende"_s}, {u"B. Dauer"_s}} << PageTexts{{u"ende B. Dauer"_s}, {}};
        QTest::addRow("a heading on either side stays apart")
            << PageTexts{{u"left|h3|Kopf"_s}, {u"text"_s}, {u"left|h3|Kopf"_s}}
            << PageTexts{{u"left|h3|Kopf"_s}, {u"text"_s}, {u"left|h3|Kopf"_s}};
        QTest::addRow("centred text on either side stays apart")
            << PageTexts{{u"center|body|mitte"_s}, {u"text"_s}, {u"right|body|rechts"_s}}
            << PageTexts{{u"center|body|mitte"_s}, {u"text"_s}, {u"right|body|rechts"_s}};
        // Page 2 gives its only block to page 1 and is then empty. It has no last block that "c"
        // could join, so the text does not run on through several pages.
        QTest::addRow("a page that lost its only block passes nothing on")
            << PageTexts{{u"a"_s}, {u"b"_s}, {u"c"_s}} << PageTexts{{u"a b"_s}, {}, {u"c"_s}};
        QTest::addRow("an empty page stops the join")
            << PageTexts{{u"a"_s}, {}, {u"c"_s}} << PageTexts{{u"a"_s}, {}, {u"c"_s}};
        QTest::addRow("one page") << PageTexts{{u"a"_s, u"b"_s}} << PageTexts{{u"a"_s, u"b"_s}};
        QTest::addRow("no pages") << PageTexts{} << PageTexts{};
    }

    void mergeAcrossPageBreaks()
    {
        QFETCH(PageTexts, input);
        QFETCH(PageTexts, expected);
        QCOMPARE(describe(LayoutAnalyzer::mergeAcrossPageBreaks(pages(input))), expected);
    }

    void passesKeepThePages()
    {
        // The input gives the passes work to do: a marker is missing before "Zweck", and the K on
        // page 3 can join the one that ends page 2, which leaves page 3 empty.
        QList<ExtractedPage> input = pages({{u"§ 3"_s, u"K"_s, u"center|h2|Zweck"_s}, {u"1. a"_s, u"K"_s}, {u"K"_s}});
        // Each page gets one unusual value, so a pass that built new pages and forgot a field
        // would show it.
        input[0].usedOCR = true;
        input[1].pageNumber = 7;
        input[2].sourceFileName = u"b.pdf"_s;
        // The list needs one common pointer type, so a pass with a different signature would not
        // compile. Each pass receives the original input, not the result of the one before.
        const auto passes = {&LayoutAnalyzer::reconcileSectionMarkers, &LayoutAnalyzer::stripRunningHeadersFooters,
                             &LayoutAnalyzer::mergeAcrossPageBreaks};
        for (const auto pass : passes) {
            const QList<ExtractedPage> output = pass(input);
            QCOMPARE(output.size(), input.size());
            for (qsizetype i = 0; i < input.size(); ++i) {
                QCOMPARE(output.at(i).pageNumber, input.at(i).pageNumber);
                QCOMPARE(output.at(i).usedOCR, input.at(i).usedOCR);
                QCOMPARE(output.at(i).sourceFileName, input.at(i).sourceFileName);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLayoutAnalyzer)
#include "tst_LayoutAnalyzer.moc"
