/*
 * Splits a PDF into per-page contents that carry either the page's own text or the means to render
 * it. Loading renders nothing: a page without enough text keeps its PdfPage and resolution, and
 * image() draws it on each call.
 */
#include "PDFPageRasterizer.h"

#include "Models/DocumentModels.h"
#include "Models/TextUtils.h"
#include "Platform/PdfDocument.h"

namespace {

// More text than this, and the page's own text layer is used instead of recognising an image.
constexpr qsizetype minimumTextLayerCharacters = 20;

} // namespace

std::optional<QImage> PDFPageRasterizer::PageContent::image() const
{
    if (!m_page)
        return std::nullopt;
    QImage image = m_page->render(m_dpi);
    if (image.isNull())
        return std::nullopt;
    return image;
}

QList<PDFPageRasterizer::PageContent> PDFPageRasterizer::loadPages(const QUrl &fileURL, double dpi)
{
    const std::shared_ptr<PdfDocument> document = PdfDocument::open(fileURL.toLocalFile());
    if (!document)
        throw ConversionError::unsupportedFile();

    QList<PageContent> pages;
    const int count = document->pageCount();
    for (int index = 0; index < count; ++index) {
        std::optional<PdfPage> page = document->page(index);
        if (!page)
            continue;
        PageContent content;
        // Counted from the position in the file, so skipped pages leave a gap in the numbers.
        content.pageNumber = index + 1;
        content.widthPt = page->mediaBox().width();
        content.heightPt = page->mediaBox().height();

        std::optional<StyledText> styled = page->styledText();
        if (styled) {
            const QString trimmed = Text::trimmedWhitespaceAndLineBreaks(styled->string());
            // The limit itself is not enough: 20 characters after trimming still go to the image
            // path, 21 use the text.
            if (Text::characterCount(trimmed) > minimumTextLayerCharacters) {
                content.embeddedText = trimmed;
                content.attributedText = std::move(*styled);
                pages.append(std::move(content));
                continue;
            }
        }
        const double scale = dpi / 72.0;
        // A page without area stays in the list, but with no m_page, so its image() gives none.
        if (content.widthPt * scale > 0 && content.heightPt * scale > 0) {
            content.m_page = std::make_shared<const PdfPage>(std::move(*page));
            content.m_dpi = dpi;
        }
        pages.append(std::move(content));
    }
    return pages;
}
