#pragma once

#include <QList>
#include <QString>

#include <optional>

// The traits of the font a piece of text is set in.
struct FontTraits {
    bool bold = false;
    bool italic = false;

    friend bool operator==(const FontTraits &, const FontTraits &) = default;
};

// The character attributes of a piece of styled text. Style values follow the usual convention of
// word processors: 0 is none, 1 a single line.
struct TextAttributes {
    std::optional<FontTraits> font; // absent when the text carries no font
    int underlineStyle = 0;
    int strikethroughStyle = 0;
    double baselineOffset = 0.0; // points above the main baseline of the text's line

    friend bool operator==(const TextAttributes &, const TextAttributes &) = default;
};

// A stretch of text with one set of attributes, in UTF-16 code units of the whole string.
struct TextRun {
    qsizetype start = 0;
    qsizetype length = 0;
    TextAttributes attributes;

    friend bool operator==(const TextRun &, const TextRun &) = default;
};

// Text with attribute runs. The runs cover the string from start to end without gaps, and
// neighbouring runs always differ in their attributes.
class StyledText
{
public:
    StyledText() = default;

    // Appends text with the given attributes, extending the last run when they are the same.
    void append(const QString &text, const TextAttributes &attributes);

    const QString &string() const noexcept { return m_string; }
    const QList<TextRun> &runs() const noexcept { return m_runs; }
    bool isEmpty() const noexcept { return m_string.isEmpty(); }

    // The runs that overlap [start, start + length), clipped to that range, in order.
    QList<TextRun> runs(qsizetype start, qsizetype length) const;

    friend bool operator==(const StyledText &, const StyledText &) = default;

private:
    QString m_string;
    QList<TextRun> m_runs;
};
