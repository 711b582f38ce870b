/*
 * Checks the way from a PDF file to styled text blocks. PDFPageRasterizer::loadPages gives one
 * entry per page, holding either the embedded text or an image to be drawn on request.
 * PDFTextFormatting::buildBlocks then cuts styled text into paragraphs with flags such as bold or
 * superscript. Both steps are first tested alone, with small PDFs or hand-made runs, and then
 * together on two documents with known paragraph styles. The PDFs made here go into one temporary
 * folder shared by the tests.
 */
#include "Engine/PDFPageRasterizer.h"
#include "Engine/PDFTextFormatting.h"
#include "Models/DocumentModels.h"
#include "Platform/PdfDocument.h"
#include "PdfFixtures.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

namespace {

// Sets a font even when both traits are false, which differs from empty attributes, where a run
// has no font at all.
TextAttributes withFont(bool bold, bool italic)
{
    TextAttributes attributes;
    attributes.font = FontTraits{bold, italic};
    return attributes;
}

TextAttributes withOffset(double offset)
{
    TextAttributes attributes = withFont(false, false);
    attributes.baselineOffset = offset;
    return attributes;
}

} // namespace

class TestPDFPageRasterizer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_dir.isValid());
    }

    // --- loadPages ---------------------------------------------------------------------------

    void usesTheTextLayerOnlyAboveTwentyCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("textPage");
        // Ten letters, a space and nine letters make 20. The limit itself is not enough; the next
        // row has one letter more and counts as a text page.
        QTest::addRow("20 characters") << u"abcdefghij klmnopqrs"_qs << false;
        QTest::addRow("21 characters") << u"abcdefghij klmnopqrst"_qs << true;
        // Only the white space around the text is ignored: the padded string is 26 characters long
        // but 20 after trimming. The space between the words does count.
        QTest::addRow("white space does not count") << u"   abcdefghij klmnopqrs   "_qs << false;
        // Five letters with combining accents are five characters, ten code units.
        QTest::addRow("characters, not code units") << u"e\u0301e\u0301e\u0301e\u0301e\u0301 abcdefghijklmn"_qs
                                                    << false;
    }
    void usesTheTextLayerOnlyAboveTwentyCharacters()
    {
        QFETCH(QString, text);
        QFETCH(bool, textPage);
        const QString path = m_dir.filePath(u"count.pdf"_qs);
        // Each row overwrites the same file, so it has to be read before the next row begins.
        QVERIFY(PdfFixtures::writeTextPdf(path, {text}));
        const auto pages = PDFPageRasterizer::loadPages(QUrl::fromLocalFile(path), 72);
        QCOMPARE(pages.size(), 1);
        const PDFPageRasterizer::PageContent &page = pages.first();
        // Text and image exclude each other: a page above the limit has both forms of its text and
        // no image, a page at or below it has an image and no text.
        QCOMPARE(page.embeddedText.has_value(), textPage);
        QCOMPARE(page.attributedText.has_value(), textPage);
        QCOMPARE(page.hasImage(), !textPage);
        QCOMPARE(page.image().has_value(), !textPage);
        if (textPage)
            QCOMPARE(*page.embeddedText, text.trimmed());
    }

    void rendersPagesWithoutTextWhenAsked()
    {
        const QString path = m_dir.filePath(u"scan.pdf"_qs);
        // One drawing function per page. The first page holds a black square and no text, the
        // second a sentence of 30 characters, which is above the limit of 20.
        QVERIFY(PdfFixtures::writePdf(path,
                                      {[](QPainter &p) { p.fillRect(QRectF(0, 0, 100, 100), Qt::black); },
                                       [](QPainter &p) {
                                           p.setFont(QFont(u"DejaVu Sans"_qs, 12));
                                           p.drawText(QPointF(72, 72), u"A page with a real text layer."_qs);
                                       }},
                                      QSizeF(612, 792)));
        const auto pages = PDFPageRasterizer::loadPages(QUrl::fromLocalFile(path), 150);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[0].pageNumber, 1);
        QCOMPARE(pages[1].pageNumber, 2);
        QCOMPARE(pages[0].widthPt, 612.0);
        QCOMPARE(pages[0].heightPt, 792.0);
        QVERIFY(!pages[0].embeddedText);
        QVERIFY(pages[1].embeddedText && !pages[1].hasImage());

        // The image is drawn when it is asked for, on any thread, and each time afresh.
        const PDFPageRasterizer::PageContent scanned = pages[0];
        // The page content is captured by value, so the task on the other thread works with its
        // own copy.
        const std::optional<QImage> image = QtConcurrent::run([scanned] { return scanned.image(); }).result();
        QVERIFY(image);
        // Points become pixels by dpi / 72: 612 * 150 / 72 = 1275 and 792 * 150 / 72 = 1650.
        QCOMPARE(image->size(), QSize(1275, 1650));
        // The square of 100 points covers about 208 pixels at 150 dpi, so (10, 10) lies inside it
        // and (1000, 1000) far outside.
        QCOMPARE(image->pixelColor(10, 10), QColor(Qt::black));
        QCOMPARE(image->pixelColor(1000, 1000), QColor(Qt::white));
        // A second drawing on this thread has to equal the one from the other thread, pixel for
        // pixel.
        QCOMPARE(pages[0].image(), image);
    }

    void keepsPagesWithoutAreaAndSkipsMissingOnes()
    {
        const QString path = m_dir.filePath(u"odd.pdf"_qs);
        // The first page has no width and no height, the last one has a width but no height, and
        // the page between them is normal.
        QVERIFY(PdfFixtures::writeRawPdf(path,
            "1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
            "2 0 obj <</Type/Pages/Kids[3 0 R 4 0 R 5 0 R]/Count 3>> endobj\n"
            "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 0 0]>> endobj\n"
            "4 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 300 200]>> endobj\n"
            "5 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 300 0]>> endobj\n"));
        const auto pages = PDFPageRasterizer::loadPages(QUrl::fromLocalFile(path), 72);
        // Pages without area keep their place in the list, so an index still matches the position
        // of the page in the document.
        QCOMPARE(pages.size(), 3);
        QVERIFY(!pages[0].embeddedText && !pages[0].hasImage() && !pages[0].image());
        // At 72 dpi one point is one pixel, so 300 x 200 points give an image of the same numbers.
        QCOMPARE(pages[1].image()->size(), QSize(300, 200));
        QVERIFY(!pages[2].hasImage());
        // No resolution, no area either.
        QVERIFY(!PDFPageRasterizer::loadPages(QUrl::fromLocalFile(path), 0)[1].hasImage());
    }

    void readsADocumentWithoutPages()
    {
        const QString path = m_dir.filePath(u"none.pdf"_qs);
        QVERIFY(PdfDocument::create()->writeToFile(path));
        // A valid PDF with zero pages gives an empty list and no error, unlike a file that cannot
        // be opened.
        QVERIFY(PDFPageRasterizer::loadPages(QUrl::fromLocalFile(path), 150).isEmpty());
    }

    void refusesFilesThatAreNotPdfs_data()
    {
        QTest::addColumn<QString>("path");
        // The rows hold paths only. The test function writes the broken files itself, while the
        // encrypted one comes from the test data.
        QTest::addRow("text file") << m_dir.filePath(u"words.txt"_qs);
        QTest::addRow("damaged") << m_dir.filePath(u"damaged.pdf"_qs);
        QTest::addRow("encrypted") << TestSupport::dataPath(u"encrypted.pdf"_qs);
        QTest::addRow("missing") << m_dir.filePath(u"missing.pdf"_qs);
    }
    void refusesFilesThatAreNotPdfs()
    {
        QFETCH(QString, path);
        // Writes content only for paths in the temporary folder. The missing file must stay
        // absent, and the test data must not be overwritten.
        if (path.startsWith(m_dir.path()) && !path.endsWith(u"missing.pdf")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4\n2 0 obj <</Kids[\xfe\xff");
        }
        try {
            PDFPageRasterizer::loadPages(QUrl::fromLocalFile(path), 150);
            // Reached only when loadPages returns normally, which would mean that the file was
            // accepted.
            QFAIL("no error");
        } catch (const ConversionError &error) {
            // All four causes, from a missing file to an encrypted one, are reported as the same
            // kind of error.
            QCOMPARE(error.kind(), ConversionError::Kind::unsupportedFile);
        }
    }

    // --- buildBlocks -------------------------------------------------------------------------

    void buildsBlocksFromTheLongestRun()
    {
        // The text is put together from runs that cover the paragraph rules one after another; the
        // separators are runs of their own.
        StyledText text;
        text.append(u"plain start "_qs, withFont(false, false));
        // The style of the longest run holds for the whole paragraph: 22 bold characters outweigh
        // the 12 plain ones before them.
        text.append(u"a much longer bold run"_qs, withFont(true, false));
        // Empty lines and a line of spaces give no blocks of their own, which is why only four
        // blocks are expected below.
        text.append(u"\n\n  \n"_qs, withFont(false, false));
        // Two runs of equal length: the first one decides.
        text.append(u"italic"_qs, withFont(false, true));
        text.append(u"boldly"_qs, withFont(true, false));
        text.append(u"\r\n"_qs, {});
        TextAttributes lines = withFont(false, false);
        // Any style number other than 0 is expected to set the flag; 1 and 2 are used here to show
        // that the exact value does not matter.
        lines.underlineStyle = 1;
        lines.strikethroughStyle = 2;
        text.append(u"  lined words  "_qs, lines);
        // The Unicode paragraph separator ends a paragraph just as the line breaks above do.
        text.append(u"\u2029"_qs, {});
        // The last paragraph has no separator after it and still becomes a block. Without a font
        // it is neither bold nor italic.
        text.append(u"no font at all"_qs, {});

        const QList<TextBlock> blocks = PDFTextFormatting::buildBlocks(text);
        QCOMPARE(blocks.size(), 4);
        QCOMPARE(blocks[0].text, u"plain start a much longer bold run"_qs);
        QVERIFY(blocks[0].isBold && !blocks[0].isItalic);
        QCOMPARE(blocks[1].text, u"italicboldly"_qs);
        QVERIFY(blocks[1].isItalic && !blocks[1].isBold);
        QCOMPARE(blocks[2].text, u"lined words"_qs);
        QVERIFY(blocks[2].isUnderline && blocks[2].isStrikethrough);
        QVERIFY(!blocks[3].isBold && !blocks[3].isItalic);
        for (const TextBlock &block : blocks) {
            QCOMPARE(block.alignment, BlockAlignment::left);
            QVERIFY(!block.isHeading && !block.headingLevel && !block.isSmallText);
            // These fields keep their neutral values, since headings, alignment and relative size
            // are not derived from the runs.
            QCOMPARE(block.relativeFontSize, 1.0);
        }
        QVERIFY(PDFTextFormatting::buildBlocks(StyledText()).isEmpty());
    }

    void readsSuperscriptAndSubscriptFromTheBaselineOffset_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("superscript");
        QTest::addColumn<bool>("subscript");
        // The limits are exclusive: an offset has to go beyond 1 or -1 to count, so 1.0 gives no
        // superscript while 1.1 does.
        QTest::addRow("exactly 1") << 1.0 << false << false;
        QTest::addRow("exactly -1") << -1.0 << false << false;
        QTest::addRow("above 1") << 1.1 << true << false;
        QTest::addRow("below -1") << -1.1 << false << true;
        QTest::addRow("on the baseline") << 0.0 << false << false;
    }
    void readsSuperscriptAndSubscriptFromTheBaselineOffset()
    {
        QFETCH(double, offset);
        QFETCH(bool, superscript);
        QFETCH(bool, subscript);
        StyledText text;
        text.append(u"shifted text"_qs, withOffset(offset));
        const QList<TextBlock> blocks = PDFTextFormatting::buildBlocks(text);
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks[0].isSuperscript, superscript);
        QCOMPARE(blocks[0].isSubscript, subscript);
    }

    // --- the two together on real documents --------------------------------------------------

    void recoversParagraphStylesFromPdfs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("LibreOffice") << TestSupport::dataPath(u"libreoffice-styles.pdf"_qs);
        const QString qtPdf = m_dir.filePath(u"qt-styles.pdf"_qs);
        // Written while the rows are set up, which works because initTestCase has already run and
        // the folder exists.
        PdfFixtures::writeHtmlPdf(qtPdf, PdfFixtures::styleSampleHtml());
        QTest::addRow("QPdfWriter") << qtPdf;
    }
    void recoversParagraphStylesFromPdfs()
    {
        QFETCH(QString, path);
        const auto pages = PDFPageRasterizer::loadPages(QUrl::fromLocalFile(path), 150);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].attributedText);
        const QList<TextBlock> blocks = PDFTextFormatting::buildBlocks(*pages[0].attributedText);
        // Seven blocks are examined below; the check comes first so that the indexes up to 6 are
        // valid. More blocks are allowed.
        QVERIFY(blocks.size() >= 7);
        // Puts the six flags into one list, so that each comparison also shows that no other style
        // was set by mistake.
        const auto flags = [](const TextBlock &b) {
            return QList<bool>{b.isBold, b.isItalic, b.isUnderline, b.isStrikethrough, b.isSuperscript, b.isSubscript};
        };
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(flags(blocks[0]), (QList<bool>{true, false, false, false, false, false}));
        QCOMPARE(flags(blocks[1]), (QList<bool>{false, true, false, false, false, false}));
        QCOMPARE(flags(blocks[2]), (QList<bool>{false, false, true, false, false, false}));
        QCOMPARE(flags(blocks[3]), (QList<bool>{false, false, false, true, false, false}));
        QCOMPARE(flags(blocks[4]), (QList<bool>{false, false, false, false, true, false}));
        QCOMPARE(flags(blocks[5]), (QList<bool>{false, false, false, false, false, true}));
        QCOMPARE(flags(blocks[6]), (QList<bool>{false, false, false, false, false, false}));
        // The digits in H2O and mc2 have to stay inside the paragraph and must not make the whole
        // block subscript or superscript.
        QVERIFY(blocks[6].text.startsWith(u"Water H2O and E = mc2 sit among plain words"));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestPDFPageRasterizer)
#include "tst_PDFPageRasterizer.moc"
