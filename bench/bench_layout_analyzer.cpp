// Layout analysis costs: one recognised page, and the passes over a long document.
#include "Engine/LayoutAnalyzer.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Sizes and positions are fractions of the page, with y growing upwards: rows start at 0.95 and
// step down, and the footer sits at 0.03.
constexpr double lineHeight = 0.012;

// A contract page as a recognizer delivers it: a centred marker and title, paragraphs of five
// lines, a lettered item every few paragraphs and a page-number footer.
QList<OCRLine> contractPage(int lineCount, bool twoColumns)
{
    QList<OCRLine> lines;
    // Rounding up keeps i / perColumn at 0 or 1: 61 lines give 31 per column, so the last index,
    // 60, still falls into column 1.
    const int perColumn = twoColumns ? (lineCount + 1) / 2 : lineCount;
    for (int i = 0; i < lineCount; ++i) {
        const int column = twoColumns ? i / perColumn : 0;
        const int row = i % perColumn;
        const double x = twoColumns ? (column == 0 ? 0.06 : 0.54) : 0.08;
        const double width = twoColumns ? 0.4 : 0.84;
        // A blank line's worth of space after every fifth line starts a new paragraph.
        const double y = 0.95 - double(row) * lineHeight * 1.2 - double(row / 5) * lineHeight;
        QString text = u"Der Mieter zahlt die Miete monatlich im Voraus bis zum dritten Werktag"_s;
        double lineX = x;
        double lineWidth = width;
        // Each column opens with its own numbered title, indented by 30% of the width and 40%
        // wide. On a single-column page that spans 0.332 to 0.668, centred on 0.5.
        if (row == 0) {
            text = u"§ "_s + QString::number(column + 1) + u" Mietzahlung"_s;
            lineX = x + width * 0.3;
            lineWidth = width * 0.4;
        } else if (row % 15 == 5) {
            // Rows 5, 20, 35 and so on are multiples of five, so this narrow marker box always
            // follows a paragraph gap.
            text = u"B."_s;
            lineWidth = 0.02;
        }
        lines.append(OCRLine{text, QRectF(lineX, y, lineWidth, lineHeight), 0.95F});
    }
    // The footer comes on top of lineCount, so a 60-line page yields 61 lines.
    lines.append(OCRLine{u"Seite 3 von 12"_s, QRectF(0.44, 0.03, 0.12, lineHeight), 0.9F});
    return lines;
}

QList<ExtractedPage> longDocument(int pageCount)
{
    QList<ExtractedPage> pages;
    for (int number = 1; number <= pageCount; ++number) {
        ExtractedPage page;
        page.pageNumber = number;
        page.usedOCR = true;
        // Every page has the same content, and its blocks are built here so that the timed loop
        // over the long document leaves this cost out.
        page.blocks = LayoutAnalyzer::buildBlocks(contractPage(60, false));
        TextBlock header;
        header.text = u"Mietvertrag Musterstraße 5"_s;
        page.blocks.prepend(header);
        TextBlock footer;
        footer.text = u"Vertraulich"_s;
        page.blocks.append(footer);
        pages.append(page);
    }
    return pages;
}

void buildBlocksOnePage(benchmark::State &state)
{
    // The input is made once, outside the timed loop; argument 0 selects one column, 1 selects
    // two.
    const QList<OCRLine> lines = contractPage(60, state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LayoutAnalyzer::buildBlocks(lines));
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(buildBlocksOnePage)->ArgName("twoColumns")->Arg(0)->Arg(1);

void pageSequencePasses(benchmark::State &state)
{
    const QList<ExtractedPage> pages = longDocument(int(state.range(0)));
    for (auto _ : state) {
        // The calls run from the inside out: markers first, then headers and footers, so the merge
        // sees page ends already stripped. The source list is const, which gives each iteration
        // the same input.
        const QList<ExtractedPage> result = LayoutAnalyzer::mergeAcrossPageBreaks(
            LayoutAnalyzer::stripRunningHeadersFooters(LayoutAnalyzer::reconcileSectionMarkers(pages)));
        benchmark::DoNotOptimize(result);
    }
    // Items are pages here, 500 per iteration with the registered argument, whereas the one-page
    // benchmark counts lines.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(pageSequencePasses)->ArgName("pages")->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
