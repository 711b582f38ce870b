#pragma once

#include "Platform/StyledText.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class PdfPage;

// A PDF document read or built with MuPDF. Every MuPDF error is caught inside this layer and
// turns into an empty answer (no document, no page, no text, a null image, false).
//
// Thread safety: each document owns one MuPDF context and a mutex that serialises every call
// on it, so a document (and its pages) may be used from any thread, also from several at once.
// Documents opened with openSibling() share the context and the mutex of their origin, which is
// what lets pages be grafted from one into the other.
class PdfDocument final : public std::enable_shared_from_this<PdfDocument>
{
public:
    struct Context;

    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    // Opens a PDF file. Null when the file cannot be read as a PDF document, including a
    // damaged file and one that needs a password to be read.
    static std::shared_ptr<PdfDocument> open(const QString &filePath);
    // A new document without pages. Null only when MuPDF cannot start.
    static std::shared_ptr<PdfDocument> create();
    // Opens another PDF file in this document's context, so that its pages can be inserted here.
    std::shared_ptr<PdfDocument> openSibling(const QString &filePath) const;

    int pageCount() const;
    // The page at an index from 0; absent when the index is out of range or the page is damaged.
    std::optional<PdfPage> page(int index) const;

    // Copies page `sourceIndex` of `source` (a sibling) into this document before `atIndex`
    // (pageCount() appends). The page's objects are carried over, not re-rendered.
    bool insertPage(const PdfDocument &source, int sourceIndex, int atIndex);

    // The document as a PDF file.
    QByteArray dataRepresentation() const;
    bool writeToFile(const QString &filePath) const;

private:
    friend class PdfPage;
    struct Handle;

    PdfDocument(std::shared_ptr<Context> context, Handle *handle);
    static std::shared_ptr<PdfDocument> openIn(std::shared_ptr<Context> context, const QString &filePath);

    std::shared_ptr<Context> m_context;
    Handle *m_handle = nullptr;
};

// One page of a PdfDocument. It keeps its document alive and may be used from any thread.
class PdfPage final
{
public:
    int index() const noexcept { return m_index; }

    // The page's media box in points, as stored in the file (not rotated).
    QRectF mediaBox() const noexcept { return m_mediaBox; }

    // The page's text: one paragraph per text block of the page, its lines joined with one
    // space (a word hyphenated at a line end is joined again), paragraphs separated by a line
    // feed. Absent when the text cannot be read.
    std::optional<QString> plainText() const;

    // The same text with its attributes: the font's bold and italic traits, underline and
    // strike-through (found from the lines drawn under or through the glyphs) and the baseline
    // offset of each glyph above the main baseline of its line.
    std::optional<StyledText> styledText() const;

    // The page drawn on white at `dpi` dots per inch, as RGB888. A null image when the scaled
    // size is not positive or the page cannot be drawn.
    QImage render(double dpi) const;

private:
    friend class PdfDocument;
    PdfPage(std::shared_ptr<const PdfDocument> document, int index, QRectF mediaBox)
        : m_document(std::move(document)), m_index(index), m_mediaBox(mediaBox)
    {
    }

    std::shared_ptr<const PdfDocument> m_document;
    int m_index = 0;
    QRectF m_mediaBox;
};
