#pragma once

#include <QRectF>
#include <QString>

// One line of text that a recognizer found on a page image.
//
// `boundingBox` is normalised to the image: x and y run from 0 to 1 and the origin is the
// bottom left corner, so y is the line's bottom edge and a larger y is higher on the page.
// QRectF's top()/bottom() assume a downward y axis; read x(), y(), width() and height() instead.
struct OCRLine {
    QString text;
    QRectF boundingBox;
    float confidence = 0.0F; // 0 to 1

    friend bool operator==(const OCRLine &, const OCRLine &) = default;
};
