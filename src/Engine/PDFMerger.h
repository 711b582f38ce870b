#pragma once

#include "Models/PagoraError.h"

#include <QList>
#include <QUrl>

#include <memory>

class PdfDocument;

// The merge failed because not a single page could be taken from the given files.
class PDFMergeError final : public PagoraError
{
public:
    enum class Kind { noValidPDFs };

    static PDFMergeError noValidPDFs() { return PDFMergeError(); }

    Kind kind() const noexcept { return Kind::noValidPDFs; }
    // Looked up in the interface language each time it is asked for.
    QString errorDescription() const;
    QString localizedDescription() const override { return errorDescription(); }

    friend bool operator==(const PDFMergeError &, const PDFMergeError &) noexcept { return true; }
};

inline size_t qHash(const PDFMergeError &, size_t seed = 0) noexcept
{
    return seed;
}

// Joins PDF files into one document in memory.
namespace PDFMerger {

// A new document with the pages of the files, in file order and page order. The pages are carried
// over as they are, not re-rendered; document information of the files is not. Files that are not
// readable PDFs and pages that cannot be taken are skipped without a report. Throws
// PDFMergeError::noValidPDFs when no page at all could be taken (also for an empty list).
std::shared_ptr<PdfDocument> merge(const QList<QUrl> &fileURLs);

} // namespace PDFMerger
