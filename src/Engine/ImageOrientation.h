#pragma once

#include <QImage>
#include <QUrl>

#include <cstdint>
#include <optional>

// Loads image files with their pixels upright, as their orientation tag says they are seen.
namespace ImageOrientation {

// Larger images are scaled down to this many pixels on their longer side.
inline constexpr int maximumLongerSide = 8000;

// The first image of the file, upright and at most maximumLongerSide pixels on its longer side.
// Absent when the file cannot be read as an image, also when its declared size would need more
// memory than an image may take (a file built to exhaust memory). Never fails otherwise.
std::optional<QImage> loadUprightCGImage(const QUrl &fileURL);

// The image as seen with an EXIF orientation value (1 to 8; any other value counts as 1): the
// mirroring and turning of the tag undone. Used when the image had to be decoded without the
// reader applying the orientation.
QImage applyOrientation(std::uint32_t orientation, const QImage &image);

} // namespace ImageOrientation
