// Memory of reading a long scanned PDF page by page. Run under /usr/bin/time -v and compare the
// maximum resident set size for different page counts:
//   bench_pdf_page_memory make scan.pdf 500      writes a PDF of 500 scanned pages (200 dpi)
//   bench_pdf_page_memory read scan.pdf 150      loads the pages and takes their images one by one
//   bench_pdf_page_memory hold scan.pdf 150      the same, but keeps every image until the end

#include "Engine/PDFPageRasterizer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

#include <cstdio>

namespace {

int makeScan(const QString &path, int pageCount)
{
    QPdfWriter writer(path);
    writer.setResolution(200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const QRect page = painter.viewport();
    for (int number = 1; number <= pageCount; ++number) {
        if (number > 1)
            writer.newPage();
        // A distinct bitmap per page, as a scanner would deliver, with lines of "text" on it.
        QImage scan(page.size(), QImage::Format_Grayscale8);
        scan.fill(Qt::white);
        QPainter ink(&scan);
        ink.setFont(QFont(QStringLiteral("DejaVu Serif"), 11));
        for (int line = 0; line < 60; ++line)
            ink.drawText(150, 200 + line * 35, QStringLiteral("Page %1, line %2: the quick brown fox jumps over the lazy dog")
                                                    .arg(number)
                                                    .arg(line + 1));
        ink.end();
        painter.drawImage(page, scan);
    }
    return painter.end() ? 0 : 1;
}

int readScan(const QString &path, double dpi, bool hold)
{
    const QList<PDFPageRasterizer::PageContent> pages = PDFPageRasterizer::loadPages(QUrl::fromLocalFile(path), dpi);
    QList<QImage> held;
    qint64 pixels = 0;
    for (const PDFPageRasterizer::PageContent &page : pages) {
        const std::optional<QImage> image = page.image();
        if (!image)
            continue;
        pixels += qint64(image->width()) * image->height();
        if (hold)
            held.append(*image);
    }
    QTextStream(stdout) << pages.size() << " pages, " << pixels / 1000000 << " megapixels drawn, " << held.size()
                        << " images held\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"make")
        return makeScan(args[2], args[3].toInt());
    if (args.size() == 4 && (args[1] == u"read" || args[1] == u"hold"))
        return readScan(args[2], args[3].toDouble(), args[1] == u"hold");
    std::fputs("usage: bench_pdf_page_memory make FILE PAGES | read FILE DPI | hold FILE DPI\n", stderr);
    return 2;
}
