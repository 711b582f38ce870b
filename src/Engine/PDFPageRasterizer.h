#pragma once

#include "Platform/StyledText.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class PdfPage;

// Reads the pages of a PDF: a page with a usable text layer keeps its text, any other page is
// drawn as an image for text recognition.
namespace PDFPageRasterizer {

// One page that could be read. A page never has both a text layer and an image; a page with
// neither is a page without enough text whose media box has no area.
//
// The image of a page is not held in the record: image() draws it when it is asked for, so a
// long scanned document costs the memory of the page being recognised, not of all its pages.
// Copies of a record share the open document, which stays open while any copy lives.
//
// Threads: image() may be called on any thread, for example inside QtConcurrent::run, while the
// thread that loaded the pages goes on with other work; calls on pages of one document are
// serialised. The records themselves are values: copy them into the task rather than sharing
// one between threads that modify it.
struct PageContent {
    int pageNumber = 1;                       // position in the document, from 1
    std::optional<QString> embeddedText;      // trimmed text layer; only on a text page
    std::optional<StyledText> attributedText; // the text layer with its attributes; only on a text page
    double widthPt = 0;                       // media box, unscaled
    double heightPt = 0;

    // Whether the page is to be recognised from an image (not a text page, positive scaled size).
    bool hasImage() const noexcept { return static_cast<bool>(m_page); }

    // Draws the page on white at the resolution given to loadPages(); a width and height of
    // widthPt and heightPt × dpi / 72 pixels. Every call draws afresh and the record keeps
    // nothing, so drop the image once it has been used. Absent when hasImage() is false or the
    // page cannot be drawn.
    std::optional<QImage> image() const;

private:
    friend QList<PageContent> loadPages(const QUrl &fileURL, double dpi);
    std::shared_ptr<const PdfPage> m_page;
    double m_dpi = 0;
};

// The readable pages of the PDF in page order; a page the file cannot supply is left out and the
// others keep their numbers. A page is a text page when its text, trimmed of white space and line
// breaks, has more than 20 characters. Throws ConversionError::unsupportedFile when the file
// cannot be opened as a PDF document.
QList<PageContent> loadPages(const QUrl &fileURL, double dpi);

} // namespace PDFPageRasterizer
