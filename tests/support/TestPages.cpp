/*
 * Draws lines of text onto white page images and works out where each line lies. render and
 * normalisedBox take font and position from the same helpers, so a box fits an image only when
 * both calls get the same page size and resolution. The ready-made pages are built from fixed
 * sentences and come out alike on every call.
 */
#include "TestPages.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace TestPages {

namespace {

constexpr double kMmPerInch = 25.4;

// Turns points into whole pixels for the given resolution: 11 points at 220 dpi are 33.6, rounded
// to 34 pixels.
QFont fontFor(const Line &line, int dpi)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qRound(line.pointSize * dpi / 72.0));
    font.setBold(line.bold);
    return font;
}

QRectF pixelBox(const Line &line, const QSize &page, int dpi)
{
    const QFontMetricsF metrics(fontFor(line, dpi));
    const double width = metrics.horizontalAdvance(line.text);
    const double left = line.centred ? line.x * page.width() - width / 2 : line.x * page.width();
    return {left, line.top * page.height(), width, metrics.height()};
}

QSize pageSize(double widthMm, double heightMm, int dpi)
{
    return {qRound(widthMm / kMmPerInch * dpi), qRound(heightMm / kMmPerInch * dpi)};
}

} // namespace

QImage render(const QList<Line> &lines, double widthMm, double heightMm, int dpi)
{
    QImage image(pageSize(widthMm, heightMm, dpi), QImage::Format_RGB32);
    // QImage keeps its resolution in dots per metre, and an inch is 0.0254 m: 220 dpi become 8661.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    for (const Line &line : lines) {
        painter.setFont(fontFor(line, dpi));
        const QRectF box = pixelBox(line, image.size(), dpi);
        // drawText places the baseline at the given point, so the ascent is added to bring the
        // line's top edge to the box's top.
        painter.drawText(QPointF(box.left(), box.top() + QFontMetricsF(painter.font()).ascent()), line.text);
    }
    return image;
}

QRectF normalisedBox(const Line &line, double widthMm, double heightMm, int dpi)
{
    const QSize page = pageSize(widthMm, heightMm, dpi);
    const QRectF box = pixelBox(line, page, dpi);
    // Flips the vertical axis: on a page 1000 pixels high, a box from 100 to 140 gets y = 1 - 0.14
    // = 0.86 and height 0.04.
    return {box.left() / page.width(), 1.0 - box.bottom() / page.height(), box.width() / page.width(),
            box.height() / page.height()};
}

QList<Line> fullPage(int paragraphs)
{
    static const QStringList sentences = {
        QStringLiteral("The quarterly report describes the results of the northern region."),
        QStringLiteral("Sales grew in every month, and the new office opened in spring."),
        QStringLiteral("Costs for travel and materials stayed within the planned budget."),
        QStringLiteral("The team thanks all customers for their patience during the move."),
        QStringLiteral("Further details are listed in the tables at the end of this document."),
    };
    QList<Line> lines = {{QStringLiteral("Annual Report"), 0.5, 0.08, 18, true, true}};
    double top = 0.14;
    for (int p = 0; p < paragraphs; ++p) {
        for (int i = 0; i < 5; ++i) {
            // Each paragraph starts one sentence later than the one before: the second runs 1, 2,
            // 3, 4, 0.
            lines.append({sentences.at((p + i) % sentences.size()), 0.1, top});
            top += kLinePitch;
        }
        // A paragraph takes 5 * 0.0157 + 0.018 = 0.0965 of the height. Nine fit below the heading;
        // a tenth would start at 1.0085, past the page's end.
        top += 0.018;
    }
    return lines;
}

QList<Line> twoColumns()
{
    static const QStringList left = {
        QStringLiteral("The left column starts with"), QStringLiteral("a short report about the"),
        QStringLiteral("weather in the mountains,"),   QStringLiteral("where snow fell early this"),
        QStringLiteral("year and the roads closed"),   QStringLiteral("for three days in a row."),
        QStringLiteral("Farmers moved their cattle"),  QStringLiteral("down into the valley."),
    };
    static const QStringList right = {
        QStringLiteral("The right column holds a"),   QStringLiteral("second story about the"),
        QStringLiteral("harbour, where new ships"),   QStringLiteral("arrived from the south and"),
        QStringLiteral("brought fruit, cloth and"),   QStringLiteral("tools for the workshops."),
        QStringLiteral("It is read after the left"),  QStringLiteral("column has ended."),
    };
    QList<Line> lines;
    for (const auto &[column, x] : {std::pair{&left, 0.08}, std::pair{&right, 0.54}}) {
        // Both columns start at the same height, so their lines sit side by side and only the gap
        // between them tells the columns apart.
        double top = 0.1;
        for (const QString &text : *column) {
            lines.append({text, x, top});
            top += kLinePitch;
        }
    }
    return lines;
}

} // namespace TestPages
