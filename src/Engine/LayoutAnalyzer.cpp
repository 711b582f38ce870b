#include "Engine/LayoutAnalyzer.h"

#include "Models/TextUtils.h"

#include <QRegularExpression>
#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace LayoutAnalyzer {
namespace {

// The patterns are fixed, so a pattern that does not compile is a programming error. Compiling
// inside the static's initialiser means every thread afterwards only reads a finished object.
// Unicode properties make \d and \s match every script's digits and spaces.
QRegularExpression compiled(const QString &pattern, QRegularExpression::PatternOptions extra = {})
{
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption | extra);
    if (!expression.isValid()) {
        qFatal("Invalid layout pattern %s: %s", qPrintable(pattern), qPrintable(expression.errorString()));
    }
    expression.optimize();
    return expression;
}

struct Patterns {
    // A line that is only a section marker; "$" is how recognizers often misread "§".
    QRegularExpression sectionMarker = compiled(uR"(^[§$]{1,2}\s*\d+\.?$)"_s);
    QRegularExpression letteredItemMarker = compiled(uR"(^[a-zA-Z]\.$)"_s);
    // A marker fused with its title: the marker's digits and the title are captured.
    QRegularExpression leadingMarker = compiled(uR"(^[§$]{1,2}\s*(\d+)\.?\s+(\S.*)$)"_s);
    QRegularExpression pageFooter =
        compiled(uR"(^Seite\s+\d+\s+(von|of)\s+\d+\.?$)"_s, QRegularExpression::CaseInsensitiveOption);
    QRegularExpression uppercaseLetterMarker = compiled(uR"(^([A-Z])\.(\s|$))"_s);
    QRegularExpression firstNumberedItem = compiled(uR"(^1[.)]\s)"_s);
    QRegularExpression numberedOrLetteredItem = compiled(uR"(^(\d+[.)]|[a-z]\.)\s)"_s);
};

const Patterns &patterns()
{
    static const Patterns shared;
    return shared;
}

bool matches(const QRegularExpression &expression, const QString &text)
{
    return expression.match(text).hasMatch();
}

// Words are what lies between spaces; runs of spaces count as one separator.
qsizetype wordCount(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts).size();
}

double minX(const OCRLine &line) { return line.boundingBox.x(); }
double maxX(const OCRLine &line) { return line.boundingBox.x() + line.boundingBox.width(); }
double midX(const OCRLine &line) { return (minX(line) + maxX(line)) / 2.0; }
double originY(const OCRLine &line) { return line.boundingBox.y(); }
double topY(const OCRLine &line) { return line.boundingBox.y() + line.boundingBox.height(); }
double height(const OCRLine &line) { return line.boundingBox.height(); }

// Top of the page first; lines at the same height keep the recognizer's order.
void sortTopDown(QList<OCRLine> &lines)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const OCRLine &a, const OCRLine &b) { return originY(a) > originY(b); });
}

struct ReadingFlow {
    QList<OCRLine> ordered;
    QSet<qsizetype> columnBreakIndices;
};

ReadingFlow orderForReadingFlow(const QList<OCRLine> &lines)
{
    ReadingFlow flow;
    flow.ordered = lines;
    sortTopDown(flow.ordered);
    if (lines.size() < 4) {
        return flow;
    }

    QList<OCRLine> left;
    QList<OCRLine> right;
    QList<OCRLine> middle;
    for (const OCRLine &line : lines) {
        const double mid = midX(line);
        if (mid < 0.48) {
            left.append(line);
        } else if (mid > 0.52) {
            right.append(line);
        } else {
            middle.append(line);
        }
    }
    const qsizetype allowedMiddle = std::max<qsizetype>(1, lines.size() / 10);
    const bool twoColumns = left.size() >= 2 && right.size() >= 2 && middle.size() <= allowedMiddle
        && std::all_of(left.cbegin(), left.cend(), [](const OCRLine &l) { return maxX(l) < 0.5; })
        && std::all_of(right.cbegin(), right.cend(), [](const OCRLine &l) { return minX(l) > 0.5; });
    if (!twoColumns) {
        return flow;
    }

    sortTopDown(left);
    sortTopDown(right);
    sortTopDown(middle);

    // The few lines between the columns are usually a title across both columns or a page
    // number under them. Rather than lose their text, a line higher than every column line is
    // read before the columns and any other after them, each side as blocks of its own.
    double highestColumnLine = -std::numeric_limits<double>::infinity();
    for (const QList<OCRLine> *column : {&left, &right}) {
        for (const OCRLine &line : *column) {
            highestColumnLine = std::max(highestColumnLine, originY(line));
        }
    }
    QList<OCRLine> above;
    QList<OCRLine> below;
    for (const OCRLine &line : std::as_const(middle)) {
        (originY(line) > highestColumnLine ? above : below).append(line);
    }

    flow.ordered = above;
    if (!above.isEmpty()) {
        flow.columnBreakIndices.insert(flow.ordered.size());
    }
    flow.ordered.append(left);
    flow.columnBreakIndices.insert(flow.ordered.size());
    flow.ordered.append(right);
    if (!below.isEmpty()) {
        flow.columnBreakIndices.insert(flow.ordered.size());
        flow.ordered.append(below);
    }
    return flow;
}

// The upper middle element for an even count.
double medianHeight(const QList<OCRLine> &lines)
{
    QList<double> heights;
    heights.reserve(lines.size());
    for (const OCRLine &line : lines) {
        heights.append(height(line));
    }
    std::sort(heights.begin(), heights.end());
    return heights.at(heights.size() / 2);
}

BlockAlignment detectAlignment(const QList<OCRLine> &lines, bool isSectionMarker)
{
    if (isSectionMarker) {
        return BlockAlignment::center;
    }
    if (lines.size() == 1) {
        const double leftMargin = minX(lines.first());
        const double rightMargin = 1.0 - maxX(lines.first());
        if (std::abs(leftMargin - rightMargin) < 0.035 && leftMargin > 0.08 && rightMargin > 0.08) {
            return BlockAlignment::center;
        }
        if (leftMargin > 0.3 && rightMargin < 0.04) {
            return BlockAlignment::right;
        }
        return BlockAlignment::left;
    }

    const auto spread = [&lines](double (*edge)(const OCRLine &)) {
        const auto [lowest, highest] = std::minmax_element(
            lines.cbegin(), lines.cend(), [edge](const OCRLine &a, const OCRLine &b) { return edge(a) < edge(b); });
        return edge(*highest) - edge(*lowest);
    };
    const double widest = std::max_element(lines.cbegin(), lines.cend(), [](const OCRLine &a, const OCRLine &b) {
                              return a.boundingBox.width() < b.boundingBox.width();
                          })->boundingBox.width();
    if (widest > 0.55) {
        return BlockAlignment::left;
    }
    if (spread(minX) < 0.02 || spread(maxX) < 0.02) {
        return BlockAlignment::left;
    }
    double midSum = 0.0;
    for (const OCRLine &line : lines) {
        midSum += midX(line);
    }
    const double meanMid = midSum / static_cast<double>(lines.size());
    if (spread(midX) < 0.035 && std::abs(meanMid - 0.5) < 0.08) {
        return BlockAlignment::center;
    }
    return BlockAlignment::left;
}

int headingLevel(double relativeSize)
{
    if (relativeSize >= 1.8) {
        return 1;
    }
    if (relativeSize >= 1.5) {
        return 2;
    }
    if (relativeSize >= 1.3) {
        return 3;
    }
    if (relativeSize >= 1.15) {
        return 4;
    }
    // A heading no larger than the body (a short centred line, a marker) ranks just below the
    // title, not at the bottom.
    return 2;
}

TextBlock makeBlock(const QList<OCRLine> &group, double medianHeight)
{
    QStringList texts;
    double heightSum = 0.0;
    for (const OCRLine &line : group) {
        texts.append(line.text);
        heightSum += height(line);
    }
    const QString text = texts.join(u' ');
    const double relativeSize =
        medianHeight > 0.0 ? heightSum / static_cast<double>(group.size()) / medianHeight : 1.0;
    const bool isSectionMarker =
        group.size() == 1 && matches(patterns().sectionMarker, Text::trimmedSpacesAndTabs(group.first().text));
    const BlockAlignment alignment = detectAlignment(group, isSectionMarker);

    const bool candidate = relativeSize > 1.25 || isSectionMarker;
    const bool isHeading =
        alignment == BlockAlignment::center ? candidate || wordCount(text) <= 12 : candidate;

    TextBlock block;
    block.text = text;
    block.alignment = alignment;
    block.isHeading = isHeading;
    block.isBold = isHeading;
    block.relativeFontSize = std::max(relativeSize, 1.0);
    if (isHeading) {
        block.headingLevel = headingLevel(relativeSize);
    }
    return block;
}

TextBlock centredHeading(const QString &text, double relativeFontSize)
{
    TextBlock block;
    block.text = text;
    block.alignment = BlockAlignment::center;
    block.isHeading = true;
    block.isBold = true;
    block.relativeFontSize = relativeFontSize;
    block.headingLevel = 2;
    return block;
}

// A centred marker that the recognizer read on one line with its title becomes the marker and
// the title, as the two headings they are on paper.
QList<TextBlock> splitFusedMarkerAndTitle(const TextBlock &block)
{
    if (block.alignment != BlockAlignment::center) {
        return {block};
    }
    const QRegularExpressionMatch match = patterns().leadingMarker.match(Text::trimmedSpacesAndTabs(block.text));
    if (!match.hasMatch()) {
        return {block};
    }
    return {centredHeading(u"§ "_s + match.captured(1), block.relativeFontSize),
            centredHeading(match.captured(2), block.relativeFontSize)};
}

// The number of a text that is only a section marker. Digits of other scripts match the
// pattern but do not read as a number.
std::optional<qint64> sectionMarkerNumber(const QString &text)
{
    const QString trimmed = Text::trimmedSpacesAndTabs(text);
    if (!matches(patterns().sectionMarker, trimmed)) {
        return std::nullopt;
    }
    QString digits;
    for (const char32_t c : trimmed.toUcs4()) {
        if (QChar::isDigit(c)) {
            if (c < U'0' || c > U'9') {
                return std::nullopt;
            }
            digits.append(QChar(static_cast<char16_t>(c)));
        }
    }
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QString markerText(qint64 number)
{
    return u"§ "_s + QString::number(number);
}

} // namespace

QList<TextBlock> buildBlocks(const QList<OCRLine> &lines)
{
    if (lines.isEmpty()) {
        return {};
    }
    const ReadingFlow flow = orderForReadingFlow(lines);
    const double median = medianHeight(flow.ordered);

    QList<TextBlock> blocks;
    QList<OCRLine> group;
    const auto closeGroup = [&] {
        if (!group.isEmpty()) {
            blocks.append(makeBlock(group, median));
            group.clear();
        }
    };

    double previousOriginY = 0.0;
    for (qsizetype index = 0; index < flow.ordered.size(); ++index) {
        const OCRLine &line = flow.ordered.at(index);
        const QString trimmed = Text::trimmedSpacesAndTabs(line.text);
        const bool isMarkerLine = matches(patterns().sectionMarker, trimmed);
        const bool isLetterLine = matches(patterns().letteredItemMarker, trimmed);

        if (flow.columnBreakIndices.contains(index)) {
            closeGroup();
        } else if (index > 0) {
            const double gap = previousOriginY - topY(line);
            if (gap > 0.5 * median || isMarkerLine || isLetterLine) {
                closeGroup();
            }
        }
        group.append(line);
        if (isMarkerLine) {
            closeGroup();
        }
        previousOriginY = originY(line);
    }
    closeGroup();

    QList<TextBlock> result;
    result.reserve(blocks.size());
    for (const TextBlock &block : std::as_const(blocks)) {
        if (matches(patterns().pageFooter, Text::trimmedSpacesAndTabs(block.text))) {
            continue;
        }
        result.append(splitFusedMarkerAndTitle(block));
    }
    // Recognizers read a lettered item's small letter as a capital; only a single letter
    // followed by a point counts, so "AB." or "A.B" stay as they are.
    for (TextBlock &block : result) {
        if (matches(patterns().uppercaseLetterMarker, block.text)) {
            block.text[0] = block.text.at(0).toLower();
        }
    }
    return result;
}

QList<TextBlock> buildBlocksFromPlainLines(const QStringList &lines)
{
    QList<TextBlock> blocks;
    for (const QString &line : lines) {
        const QString trimmed = Text::trimmedSpacesAndTabs(line);
        if (!trimmed.isEmpty()) {
            TextBlock block;
            block.text = trimmed;
            blocks.append(block);
        }
    }
    return blocks;
}

QList<ExtractedPage> reconcileSectionMarkers(const QList<ExtractedPage> &pages)
{
    // The document as one sequence, so that a heading on one page can look at the entry after
    // it on the next.
    struct Entry {
        qsizetype page;
        TextBlock block;
    };
    QList<Entry> sequence;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        for (const TextBlock &block : pages.at(page).blocks) {
            sequence.append({page, block});
        }
    }

    QList<ExtractedPage> result = pages;
    for (ExtractedPage &page : result) {
        page.blocks.clear();
    }

    std::optional<qint64> lastNumber;
    bool previousWasMarker = false;
    for (qsizetype index = 0; index < sequence.size(); ++index) {
        Entry entry = sequence.at(index);
        if (const std::optional<qint64> number = sectionMarkerNumber(entry.block.text)) {
            entry.block.text = markerText(*number);
            lastNumber = number;
            previousWasMarker = true;
            result[entry.page].blocks.append(entry.block);
            continue;
        }
        // A centred heading that opens with item 1 but has no marker before it lost its marker
        // to the recognizer. A last number that cannot be counted on has no successor to insert.
        const bool missingMarker = lastNumber && !previousWasMarker && entry.block.isHeading
            && entry.block.alignment == BlockAlignment::center && index + 1 < sequence.size()
            && matches(patterns().firstNumberedItem, Text::trimmedSpacesAndTabs(sequence.at(index + 1).block.text))
            && *lastNumber < std::numeric_limits<qint64>::max();
        if (missingMarker) {
            lastNumber = *lastNumber + 1;
            result[entry.page].blocks.append(centredHeading(markerText(*lastNumber), 1.0));
        }
        result[entry.page].blocks.append(entry.block);
        previousWasMarker = false;
    }
    return result;
}

QList<ExtractedPage> stripRunningHeadersFooters(const QList<ExtractedPage> &pages)
{
    if (pages.size() < 3) {
        return pages;
    }
    const auto key = [](const TextBlock &block) {
        return Text::trimmedWhitespaceAndLineBreaks(block.text).toLower();
    };

    QHash<QString, qsizetype> pageCounts;
    for (const ExtractedPage &page : pages) {
        if (page.blocks.isEmpty()) {
            continue;
        }
        QSet<QString> keys;
        for (const TextBlock *block : {&page.blocks.first(), &page.blocks.last()}) {
            if (wordCount(block->text) <= 10) {
                const QString candidate = key(*block);
                if (!candidate.isEmpty()) {
                    keys.insert(candidate);
                }
            }
        }
        for (const QString &candidate : std::as_const(keys)) {
            ++pageCounts[candidate];
        }
    }

    const qsizetype threshold = std::max<qsizetype>(pages.size(), 6) / 2;
    QSet<QString> repeated;
    for (auto it = pageCounts.cbegin(); it != pageCounts.cend(); ++it) {
        if (it.value() >= threshold) {
            repeated.insert(it.key());
        }
    }
    if (repeated.isEmpty()) {
        return pages;
    }

    QList<ExtractedPage> result = pages;
    for (ExtractedPage &page : result) {
        if (page.blocks.isEmpty()) {
            continue;
        }
        // Both ends are judged on the page as it came, before either is removed.
        const bool dropFirst = repeated.contains(key(page.blocks.first()));
        const bool dropLast = page.blocks.size() > 1 && repeated.contains(key(page.blocks.last()));
        if (dropLast) {
            page.blocks.removeLast();
        }
        if (dropFirst) {
            page.blocks.removeFirst();
        }
    }
    return result;
}

QList<ExtractedPage> mergeAcrossPageBreaks(const QList<ExtractedPage> &pages)
{
    QList<ExtractedPage> result = pages;
    for (qsizetype index = 0; index + 1 < result.size(); ++index) {
        QList<TextBlock> &earlier = result[index].blocks;
        QList<TextBlock> &later = result[index + 1].blocks;
        if (earlier.isEmpty() || later.isEmpty()) {
            continue;
        }
        const TextBlock &tail = earlier.last();
        const TextBlock &head = later.first();
        if (tail.isHeading || head.isHeading || tail.alignment != BlockAlignment::left
            || head.alignment != BlockAlignment::left) {
            continue;
        }
        const QString headText = Text::trimmedSpacesAndTabs(head.text);
        if (matches(patterns().firstNumberedItem, headText) || matches(patterns().numberedOrLetteredItem, headText)) {
            continue;
        }
        earlier.last().text = tail.text + u' ' + head.text;
        later.removeFirst();
    }
    return result;
}

} // namespace LayoutAnalyzer
