#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <variant>

// How Pagora counts and compares text. Every unit uses these helpers, so that "characters",
// "white space" and "line breaks" mean the same everywhere:
// - a character is a user-perceived character (an extended grapheme cluster);
// - white space is the Unicode space separators (category Zs) and the tab;
// - line breaks are LF, VT, FF, CR (a CR LF pair counts once), NEL, LS and PS;
// - texts are compared after canonical composition (NFC).
namespace Text {

bool isWhitespace(char32_t c) noexcept;
bool isLineBreak(char32_t c) noexcept;
bool isWhitespaceOrLineBreak(char32_t c) noexcept;

// Number of user-perceived characters.
qsizetype characterCount(const QString &text);
// The first `count` user-perceived characters (all of them when there are fewer).
QString leadingCharacters(const QString &text, qsizetype count);
// The text split into its user-perceived characters.
QStringList characters(const QString &text);

// Trimming with the three sets the design distinguishes.
QString trimmedSpacesAndTabs(const QString &text);
QString trimmedWhitespace(const QString &text);
QString trimmedWhitespaceAndLineBreaks(const QString &text);

// The text split at every line break; a CR LF pair is one break. Empty lines are kept.
QStringList splitLines(const QString &text);

// Canonical composition, for comparing texts the way the platform compares them.
QString canonical(const QString &text);
bool canonicallyEqual(const QString &a, const QString &b);

// One argument of `format`: a text for "%@" or an integer for "%d".
class FormatArgument
{
public:
    FormatArgument(const QString &text) : m_value(text) {} // NOLINT(google-explicit-constructor)
    FormatArgument(const char16_t *text) : m_value(QString::fromUtf16(text)) {} // NOLINT
    FormatArgument(int number) : m_value(static_cast<qlonglong>(number)) {} // NOLINT
    FormatArgument(qlonglong number) : m_value(number) {} // NOLINT
    FormatArgument(long number) : m_value(static_cast<qlonglong>(number)) {} // NOLINT

    QString asText() const;
    qlonglong asInteger() const;

private:
    std::variant<QString, qlonglong> m_value;
};

// Fills the "%@" (text) and "%d" (integer) placeholders of a format string in order; "%%" is a
// percent sign. Arguments are inserted as they are: placeholders inside an argument stay literal.
// A placeholder without an argument is left as written.
QString format(const QString &formatString, std::initializer_list<FormatArgument> arguments);

} // namespace Text
