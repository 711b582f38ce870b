/*
 * Implements the shared rules for counting, trimming, splitting, comparing and filling in text.
 * Counting and cutting walk grapheme boundaries, trimming works on code points, and line splitting
 * works on UTF-16 units. The three public trim functions differ only in the predicate they hand to
 * trimmedBy, and the predicates build on isWhitespace and isLineBreak. The functions keep no state
 * between calls.
 */
#include "TextUtils.h"

#include <QTextBoundaryFinder>

namespace Text {

bool isWhitespace(char32_t c) noexcept
{
    // The category test also covers the no-break space U+00A0. The tab is named separately because
    // Unicode classes it as a control character.
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isLineBreak(char32_t c) noexcept
{
    switch (c) {
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U'\u0085':
    case U'\u2028':
    case U'\u2029':
        return true;
    default:
        return false;
    }
}

bool isWhitespaceOrLineBreak(char32_t c) noexcept
{
    return isWhitespace(c) || isLineBreak(c);
}

QStringList characters(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        // An empty stretch between two boundaries is not a character and is left out.
        // characterCount and leadingCharacters apply the same test, so the three agree.
        if (end > start) {
            result.append(text.mid(start, end - start));
        }
        start = end;
    }
    return result;
}

qsizetype characterCount(const QString &text)
{
    if (text.isEmpty()) {
        return 0;
    }
    qsizetype count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype previous = 0;
    while (finder.toNextBoundary() != -1) {
        if (finder.position() > previous) {
            ++count;
        }
        previous = finder.position();
    }
    return count;
}

QString leadingCharacters(const QString &text, qsizetype count)
{
    if (count <= 0) {
        return {};
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype previous = 0;
    while (finder.toNextBoundary() != -1) {
        if (finder.position() > previous) {
            ++seen;
            previous = finder.position();
            if (seen == count) {
                // The cut falls on a grapheme boundary, so a base letter is never separated from
                // its combining marks and a surrogate pair is never halved.
                return text.left(previous);
            }
        }
    }
    return text;
}

namespace {

template <typename Predicate>
QString trimmedBy(const QString &text, Predicate isTrimmed)
{
    // Working on code points lets the predicate see a character outside the basic plane as one
    // value rather than as two surrogates.
    const auto codePoints = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = codePoints.size();
    while (begin < end && isTrimmed(codePoints[begin])) {
        ++begin;
    }
    while (end > begin && isTrimmed(codePoints[end - 1])) {
        --end;
    }
    if (begin == 0 && end == codePoints.size()) {
        return text;
    }
    // When everything was trimmed, begin equals end and the result is an empty text.
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()) + begin, end - begin);
}

} // namespace

QString trimmedSpacesAndTabs(const QString &text)
{
    return trimmedBy(text, [](char32_t c) { return c == U' ' || c == U'\t'; });
}

QString trimmedWhitespace(const QString &text)
{
    return trimmedBy(text, [](char32_t c) { return isWhitespace(c); });
}

QString trimmedWhitespaceAndLineBreaks(const QString &text)
{
    return trimmedBy(text, [](char32_t c) { return isWhitespaceOrLineBreak(c); });
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString current;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        // Testing single UTF-16 units is enough, because every line break in the set fits in one
        // unit and surrogates match none of them.
        if (isLineBreak(c.unicode())) {
            lines.append(current);
            current.clear();
            // The LF of a CR LF pair is skipped, so "a\r\nb" gives "a" and "b" with no empty line
            // between them.
            if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n') {
                ++i;
            }
        } else {
            current.append(c);
        }
    }
    // The last line is added even when empty: "a\n" gives "a" and "", and an empty text gives one
    // empty line.
    lines.append(current);
    return lines;
}

QString canonical(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(const QString &a, const QString &b)
{
    // Identical texts are settled without the cost of normalizing both.
    return a == b || canonical(a) == canonical(b);
}

QString FormatArgument::asText() const
{
    if (const auto *text = std::get_if<QString>(&m_value)) {
        return *text;
    }
    return QString::number(std::get<qlonglong>(m_value));
}

qlonglong FormatArgument::asInteger() const
{
    if (const auto *number = std::get_if<qlonglong>(&m_value)) {
        return *number;
    }
    // A text that is not a whole number gives 0 here, since the conversion result is not checked.
    return std::get<QString>(m_value).toLongLong();
}

QString format(const QString &formatString, std::initializer_list<FormatArgument> arguments)
{
    QString result;
    result.reserve(formatString.size());
    auto next = arguments.begin();
    const qsizetype size = formatString.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = formatString.at(i);
        // A percent sign at the very end has no specifier and is copied as it is.
        if (c != u'%' || i + 1 >= size) {
            result.append(c);
            continue;
        }
        const QChar spec = formatString.at(i + 1);
        if (spec == u'%') {
            result.append(u'%');
            ++i;
        } else if ((spec == u'@' || spec == u'd') && next != arguments.end()) {
            // The placeholder decides the conversion, not the argument's type: the text "12" under
            // "%d" becomes 12, and the number 12 under "%@" becomes "12".
            result.append(spec == u'@' ? next->asText() : QString::number(next->asInteger()));
            ++next;
            ++i;
        } else {
            // Only the percent sign is copied. The next round copies the character after it, so
            // "%x" comes out unchanged.
            result.append(c);
        }
    }
    return result;
}

} // namespace Text
