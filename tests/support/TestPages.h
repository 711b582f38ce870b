#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

// Page images with real text for the recognition tests and benchmarks, drawn in DejaVu Sans.
namespace TestPages {

// One line of text placed on the page. Positions are fractions of the page, measured from the
// top left: `x` is the line's left edge, or its centre when `centred`; `top` is its top edge.
struct Line {
    QString text;
    double x = 0.1;
    double top = 0.1;
    double pointSize = 11;
    bool centred = false;
    bool bold = false;
};

// Lines of 11-point text set with the usual leading of 1.2 on an A4 page, as a fraction of its height.
inline constexpr double kLinePitch = 0.0157;

inline constexpr double kA4WidthMm = 210;
inline constexpr double kA4HeightMm = 297;

// A white page of the given size with the lines drawn in black.
QImage render(const QList<Line> &lines, double widthMm = kA4WidthMm, double heightMm = kA4HeightMm, int dpi = 220);

// Where a line ended up, normalised with the origin at the bottom left, as a recognizer reports it.
QRectF normalisedBox(const Line &line, double widthMm = kA4WidthMm, double heightMm = kA4HeightMm, int dpi = 220);

// A full A4 page of body text in one column: a centred heading and `paragraphs` paragraphs.
QList<Line> fullPage(int paragraphs = 6);

// Two columns of eight lines each, the left column's lines first.
QList<Line> twoColumns();

} // namespace TestPages
