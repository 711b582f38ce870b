#pragma once

#include <QFile>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QTextDocument>

#include <functional>

// Small PDFs made by the tests themselves with QPdfWriter. Painter units are points.
namespace PdfFixtures {

using PagePainter = std::function<void(QPainter &)>;

inline bool writePdf(const QString &path, const QList<PagePainter> &pages, QSizeF pageSizePt = {595.3, 841.9})
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(pageSizePt, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        pages[i](painter);
    }
    return painter.end();
}

// One page per text, each drawn as one wrapped paragraph at the top of the page.
inline bool writeTextPdf(const QString &path, const QStringList &pageTexts)
{
    QList<PagePainter> pages;
    for (const QString &text : pageTexts) {
        pages.append([text](QPainter &painter) {
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
            painter.drawText(QRectF(72, 72, 450, 600), Qt::TextWordWrap, text);
        });
    }
    return writePdf(path, pages);
}

// An HTML document laid out by Qt's rich text engine, on one page.
inline bool writeHtmlPdf(const QString &path, const QString &html)
{
    return writePdf(path, {[html](QPainter &painter) {
                        QTextDocument document;
                        document.setDefaultFont(QFont(QStringLiteral("DejaVu Serif"), 12));
                        document.setTextWidth(450);
                        document.setHtml(html);
                        painter.translate(72, 72);
                        document.drawContents(&painter);
                    }});
}

// Paragraphs in each of the styles the text layer reader recovers, in the same order and with the
// same words as tests/data/libreoffice-styles.fodt.
inline QString styleSampleHtml()
{
    return QStringLiteral("<p><b>Bold words make this whole first paragraph heavy</b></p>"
                          "<p><i>Italic words make this whole second paragraph slanted</i></p>"
                          "<p><u>Underlined words run across this third paragraph</u></p>"
                          "<p><s>Struck words run across this fourth paragraph here</s></p>"
                          "<p>Note <sup>raised words fill most of this fifth paragraph</sup></p>"
                          "<p>Note <sub>lowered words fill most of this sixth paragraph</sub></p>"
                          "<p>Water H<sub>2</sub>O and E = mc<sup>2</sup> sit among plain words here</p>");
}

// A PDF written by hand, for structures QPdfWriter cannot make. MuPDF rebuilds the missing
// cross-reference table.
inline bool writeRawPdf(const QString &path, const QByteArray &objects)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("%PDF-1.4\n" + objects + "trailer <</Root 1 0 R>>\n%%EOF\n");
    return true;
}

} // namespace PdfFixtures
