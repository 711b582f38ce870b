// Paints the two application icons from the brand mark:
//   pagora_icon_generator <folder>   writes AppIcon-Light.png and AppIcon-Dark.png there.

#include "Views/HalvestraTheme.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

// Side length in pixels. The tile and the mark are derived from it, but the inset, corner radius
// and outline width are fixed numbers that don't scale along.
constexpr int iconSize = 256;

QImage paintIcon(bool dark)
{
    QImage image(iconSize, iconSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without this fill the margin around the tile would
    // hold garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // A square tile with softened corners, inset so the desktop's shadows have room.
    const QRectF tile(12, 12, iconSize - 24, iconSize - 24);
    QPainterPath shape;
    shape.addRoundedRect(tile, 44, 44);
    painter.fillPath(shape, HV::color(HV::Token::papier, dark));
    // Only the light tile gets an outline. The 3 pixel pen is centred on the edge, so 1.5 pixels
    // fall outside the tile, well within the 12 pixel inset.
    if (!dark) {
        painter.setPen(QPen(HV::color(HV::Token::linie, false), 3));
        painter.drawPath(shape);
    }
    // The mark is centred on the tile and 0.7 times as high as it is wide. With a 232 pixel tile
    // it is about 143.8 by 100.7, starting near (56.1, 77.7).
    const double markWidth = tile.width() * 0.62;
    const QRectF mark(tile.center().x() - markWidth / 2, tile.center().y() - markWidth * 0.35, markWidth,
                      markWidth * 0.7);
    HalvestraMark::paint(painter, mark, HV::color(HV::Token::tinte, dark), HV::color(HV::Token::signal, dark));
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: pagora_icon_generator <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The && stops at the first failure: if the light icon can't be saved, the dark one is neither
    // painted nor written, and the exit code is 1.
    const bool written = paintIcon(false).save(folder.filePath(QStringLiteral("AppIcon-Light.png")))
                         && paintIcon(true).save(folder.filePath(QStringLiteral("AppIcon-Dark.png")));
    return written ? 0 : 1;
}
