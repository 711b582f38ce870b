/*
 * Builds one in-memory PDF by inserting the pages of each source in turn, passing over what cannot
 * be opened or inserted and throwing if nothing remains.
 */
#include "PDFMerger.h"

#include "Models/LocalizationManager.h"
#include "Platform/PdfDocument.h"

QString PDFMergeError::errorDescription() const
{
    return LocalizationManager::shared().t(L::error_no_valid_pdfs);
}

std::shared_ptr<PdfDocument> PDFMerger::merge(const QList<QUrl> &fileURLs)
{
    std::shared_ptr<PdfDocument> merged = PdfDocument::create();
    if (!merged)
        throw PDFMergeError::noValidPDFs();
    // Advances only after a successful insertion, so a skipped page leaves no gap: if the second
    // of three pages fails, the third goes in at index 1.
    int insertionIndex = 0;
    for (const QUrl &url : fileURLs) {
        // Opened in the new document's context, which is what grafting pages requires.
        const std::shared_ptr<PdfDocument> source = merged->openSibling(url.toLocalFile());
        if (!source)
            continue;
        const int count = source->pageCount();
        for (int index = 0; index < count; ++index) {
            if (!source->page(index))
                continue;
            if (merged->insertPage(*source, index, insertionIndex))
                ++insertionIndex;
        }
    }
    if (merged->pageCount() == 0)
        throw PDFMergeError::noValidPDFs();
    return merged;
}
