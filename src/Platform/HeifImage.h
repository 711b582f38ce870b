#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Decodes HEIC/HEIF photos with libheif; Qt has no reader for them here.
namespace HeifImage {

// Whether the file starts like a HEIF file that libheif can decode.
bool isHeifFile(const QString &filePath);

// The primary image of the file, upright (the file's rotation and mirroring applied), scaled
// down to at most `maxLongerSide` pixels on its longer side. Absent when the file cannot be
// decoded, or when the decoded image would need more than `maxBytes` bytes.
std::optional<QImage> decode(const QString &filePath, int maxLongerSide, qint64 maxBytes);

} // namespace HeifImage
