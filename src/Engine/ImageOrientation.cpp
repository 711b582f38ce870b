#include "ImageOrientation.h"

#include "Platform/HeifImage.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>

namespace {

// Enough for a 12000 × 9000 photo decoded at full size before it is scaled down (Qt's default of
// 128 MB is not), yet a file whose header claims far more is refused before anything is allocated.
constexpr int allocationLimitMB = 1024;

std::uint32_t exifOrientation(QImageIOHandler::Transformations transformation)
{
    switch (static_cast<int>(transformation)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

QSize limitedSize(const QSize &size)
{
    if (!size.isValid() || std::max(size.width(), size.height()) <= ImageOrientation::maximumLongerSide)
        return size;
    return size.scaled(ImageOrientation::maximumLongerSide, ImageOrientation::maximumLongerSide, Qt::KeepAspectRatio);
}

} // namespace

std::optional<QImage> ImageOrientation::loadUprightCGImage(const QUrl &fileURL)
{
    QImageReader::setAllocationLimit(allocationLimitMB);
    const QString path = fileURL.toLocalFile();

    if (HeifImage::isHeifFile(path)) {
        // libheif applies the file's rotation and mirroring while decoding.
        return HeifImage::decode(path, maximumLongerSide, qint64(allocationLimitMB) * 1024 * 1024);
    }

    // The usual path: the reader applies the orientation and decodes at the limited size.
    {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        if (!reader.canRead())
            return std::nullopt;
        const QSize declared = reader.size();
        const QSize limited = limitedSize(declared);
        if (limited != declared)
            reader.setScaledSize(limited);
        QImage image = reader.read();
        if (!image.isNull())
            return image;
    }

    // The fallback: the full image as stored, turned upright here.
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return applyOrientation(exifOrientation(reader.transformation()), image);
}

QImage ImageOrientation::applyOrientation(std::uint32_t orientation, const QImage &image)
{
    // QTransform works with y pointing down, so rotate(90) turns clockwise as seen on screen.
    const auto turned = [&image](qreal degrees) { return image.transformed(QTransform().rotate(degrees)); };
    QImage upright;
    switch (orientation) {
    case 2:
        upright = image.mirrored(true, false);
        break;
    case 3:
        upright = image.mirrored(true, true);
        break;
    case 4:
        upright = image.mirrored(false, true);
        break;
    case 5:
        upright = turned(90).mirrored(true, false);
        break;
    case 6:
        upright = turned(90);
        break;
    case 7:
        upright = turned(90).mirrored(false, true);
        break;
    case 8:
        upright = turned(270);
        break;
    default:
        return image;
    }
    // Without memory for the new bitmap the image is handed back as decoded.
    return upright.isNull() ? image : upright;
}
