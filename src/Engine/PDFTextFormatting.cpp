/*
 * Cuts styled text into paragraphs and turns each non-blank one into a text block. The paragraph
 * offsets are found in the plain string and then used to ask for attribute runs, so both must
 * index the same UTF-16 text. Trimming comes after the range is fixed and changes only the text of
 * the block, not the range its attributes are taken from.
 */
#include "PDFTextFormatting.h"

#include "Models/TextUtils.h"

namespace {

struct RunAttributes {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool superscriptFlag = false;
    bool subscriptFlag = false;
};

RunAttributes dominantAttributes(const StyledText &text, qsizetype start, qsizetype length)
{
    const TextRun *longest = nullptr;
    const QList<TextRun> runs = text.runs(start, length);
    for (const TextRun &run : runs) {
        if (!longest || run.length > longest->length)
            longest = &run;
    }
    RunAttributes result;
    // Without runs every attribute stays off. A run without a font likewise leaves bold and italic
    // off, while its other attributes still count.
    if (!longest)
        return result;
    const TextAttributes &attributes = longest->attributes;
    if (attributes.font) {
        result.bold = attributes.font->bold;
        result.italic = attributes.font->italic;
    }
    result.underline = attributes.underlineStyle != 0;
    result.strikethrough = attributes.strikethroughStyle != 0;
    // The limits are exclusive: an offset of 1 or -1 counts as neither, 1.5 is superscript and
    // -1.5 subscript.
    result.superscriptFlag = attributes.baselineOffset > 1;
    result.subscriptFlag = attributes.baselineOffset < -1;
    return result;
}

// Start and length of every paragraph, without its terminator. A CR LF pair ends one paragraph.
QList<std::pair<qsizetype, qsizetype>> paragraphRanges(const QString &text)
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (Text::isLineBreak(c.unicode())) {
            ranges.append({start, i - start});
            // The size test must come before at(i + 1), since a CR may be the last character.
            // "a\r\nb" gives {0, 1} and {3, 1}.
            i += (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // Text ending in a break adds no range here, but two breaks in a row give one of length 0,
    // which buildBlocks() drops as blank.
    if (start < text.size())
        ranges.append({start, text.size() - start});
    return ranges;
}

} // namespace

QList<TextBlock> PDFTextFormatting::buildBlocks(const StyledText &text)
{
    QList<TextBlock> blocks;
    const QString &string = text.string();
    for (const auto &[start, length] : paragraphRanges(string)) {
        const QString trimmed = Text::trimmedWhitespaceAndLineBreaks(string.mid(start, length));
        if (trimmed.isEmpty())
            continue;
        const RunAttributes run = dominantAttributes(text, start, length);
        TextBlock block;
        block.text = trimmed;
        block.alignment = BlockAlignment::left;
        block.isHeading = false;
        block.isBold = run.bold;
        block.relativeFontSize = 1.0;
        block.headingLevel = std::nullopt;
        block.isSmallText = false;
        block.isItalic = run.italic;
        block.isUnderline = run.underline;
        block.isStrikethrough = run.strikethrough;
        block.isSuperscript = run.superscriptFlag;
        block.isSubscript = run.subscriptFlag;
        blocks.append(block);
    }
    return blocks;
}
