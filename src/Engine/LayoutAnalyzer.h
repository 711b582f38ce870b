#pragma once

#include "Engine/OCRLine.h"
#include "Models/DocumentModels.h"
#include "Models/TextBlock.h"

#include <QList>
#include <QStringList>

// Turns recognised lines into paragraph and heading blocks, and mends across a document's pages
// what page-by-page reading gets wrong. Pure functions: no settings, no I/O, safe on any thread.
namespace LayoutAnalyzer {

// The blocks of one page in reading order (one column, or two columns read left column first):
// lines grouped into paragraphs by their vertical gaps, headings and their levels from the
// line heights, alignment from the line geometry, page-number footers dropped.
// `lines` are in the recognizer's order.
QList<TextBlock> buildBlocks(const QList<OCRLine> &lines);

// One left-aligned body block per line that is not empty once trimmed of spaces and tabs.
QList<TextBlock> buildBlocksFromPlainLines(const QStringList &lines);

// The passes over one document's pages, applied in this order. Each returns the same pages in
// the same order with the same numbers and flags; only the blocks change.

// Normalises section markers to "§ <number>" and inserts a marker that the recognizer lost
// before a centred heading that is followed by item 1.
QList<ExtractedPage> reconcileSectionMarkers(const QList<ExtractedPage> &pages);

// Drops first and last blocks that repeat on enough pages to be running headers or footers.
QList<ExtractedPage> stripRunningHeadersFooters(const QList<ExtractedPage> &pages);

// Joins a paragraph cut by a page break with its continuation on the next page.
QList<ExtractedPage> mergeAcrossPageBreaks(const QList<ExtractedPage> &pages);

} // namespace LayoutAnalyzer
