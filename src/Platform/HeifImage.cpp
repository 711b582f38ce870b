/*
 * Recognises HEIF files by their first bytes and decodes their primary image into a QImage.
 * Decoding moves from context to image handle to decoded image, and each is put in a unique_ptr as
 * soon as it exists, so every early return frees what was acquired. The locals are destroyed in
 * reverse order, the image first and the context last.
 */
#include "HeifImage.h"

#include <QFile>

#include <libheif/heif.h>

#include <memory>

namespace {

struct ContextDeleter {
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image *image) const { heif_image_release(image); }
};

} // namespace

bool HeifImage::isHeifFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than 64 bytes yields what it has, and the real length is passed on.
    const QByteArray head = file.read(64);
    // Only a definite yes counts; the "maybe" and "unsupported" answers of libheif both give
    // false.
    return heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), static_cast<int>(head.size()))
        == heif_filetype_yes_supported;
}

std::optional<QImage> HeifImage::decode(const QString &filePath, int maxLongerSide, qint64 maxBytes)
{
    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    const QByteArray path = QFile::encodeName(filePath);
    if (heif_context_read_from_file(context.get(), path.constData(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);

    // The declared size is checked before anything is decoded, so a file that claims a huge
    // picture costs nothing.
    const qint64 width = heif_image_handle_get_width(handle.get());
    const qint64 height = heif_image_handle_get_height(handle.get());
    // RGBA takes four bytes per pixel, so 4000 by 3000 needs 48,000,000 bytes. The product is
    // computed in 64 bits, where two int dimensions of that kind can't overflow as they could in
    // int.
    if (width <= 0 || height <= 0 || width * height * 4 > maxBytes)
        return std::nullopt;

    heif_image *rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);

    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The size is read again from the decoded image, because the QImage below must match the plane
    // that was really produced.
    const int decodedWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || decodedWidth <= 0 || decodedHeight <= 0)
        return std::nullopt;

    // The inner QImage only borrows libheif's pixels, which are freed when this function returns,
    // so the deep copy is required. The stride is passed because rows may be padded.
    QImage result = QImage(pixels, decodedWidth, decodedHeight, stride, QImage::Format_RGBA8888).copy();
    if (result.isNull())
        return std::nullopt;
    // Images are only ever reduced: with a limit of 1000, 4000 by 3000 becomes 1000 by 750, while
    // 800 by 600 stays as it is.
    if (std::max(decodedWidth, decodedHeight) > maxLongerSide)
        result = result.scaled(maxLongerSide, maxLongerSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return result;
}
