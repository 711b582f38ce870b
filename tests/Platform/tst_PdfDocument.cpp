/*
 * Tests opening, rendering, text recovery and page grafting on real PDF files. Most tests write a
 * small PDF into one shared temporary folder, open it and compare what its pages return, while
 * others read prepared files from the test data. The coordinates used for drawing matter, because
 * paragraphs, columns, underlines and strikethroughs are expected from where things lie on the
 * page. Files in the shared folder carry different names, so the tests do not disturb each other.
 */
#include "Platform/PdfDocument.h"
#include "PdfFixtures.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <QtConcurrent>

namespace {

// The attributes of the first run that starts at `word` in the styled text.
TextAttributes attributesAt(const StyledText &text, const QString &word)
{
    // Takes the first occurrence, so a test has to pass words whose first match is the place it
    // means.
    const qsizetype at = text.string().indexOf(word);
    // A word that is not found gives default attributes, as does an empty list of runs below.
    if (at < 0)
        return {};
    return text.runs(at, 1).value(0).attributes;
}

} // namespace

class TestPdfDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // If this fails in initTestCase(), Qt Test runs none of the test functions, which all
        // count on a usable folder or on the prepared environment.
        QVERIFY(m_dir.isValid());
    }

    // The content column is what gets written to the path first. It stays empty for the missing
    // file and for the prepared encrypted one, which must not be written.
    void refusesWhatIsNotAReadablePdf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("content");
        QTest::addRow("not a pdf") << m_dir.filePath(u"note.pdf"_qs) << QByteArray("just some words, no PDF at all\n");
        QTest::addRow("damaged") << m_dir.filePath(u"damaged.pdf"_qs)
                                 << QByteArray("%PDF-1.7\n1 0 obj <</Type/Catal\x00\xff\xfe garbage");
        QTest::addRow("empty file") << m_dir.filePath(u"empty.pdf"_qs) << QByteArray();
        QTest::addRow("missing file") << m_dir.filePath(u"nowhere/none.pdf"_qs) << QByteArray();
        QTest::addRow("needs a password") << TestSupport::dataPath(u"encrypted.pdf"_qs) << QByteArray();
    }
    void refusesWhatIsNotAReadablePdf()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, content);
        // Writes a file when the row has content, and also for empty.pdf, which has to exist with
        // no bytes in it. Without the check on the name, "empty file" would become a second
        // "missing file". Opening the encrypted sample for writing would wipe it.
        if (!content.isEmpty() || path.endsWith(u"empty.pdf")) {
            // The file object goes out of scope at the end of this block, which flushes and closes
            // the file before PdfDocument::open() reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVERIFY(!PdfDocument::open(path));
    }

    void readsPagesAndMediaBoxes()
    {
        const QString path = m_dir.filePath(u"sizes.pdf"_qs);
        // Written by hand to give each page an exact media box: one at the origin, one shifted and
        // one without any area.
        QVERIFY(PdfFixtures::writeRawPdf(path,
            "1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
            "2 0 obj <</Type/Pages/Kids[3 0 R 4 0 R 5 0 R]/Count 3>> endobj\n"
            "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>> endobj\n"
            "4 0 obj <</Type/Page/Parent 2 0 R/MediaBox[10 20 852 615]>> endobj\n"
            "5 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 0 0]>> endobj\n"));
        const auto document = PdfDocument::open(path);
        QVERIFY(document);
        QCOMPARE(document->pageCount(), 3);
        QCOMPARE(document->page(0)->mediaBox(), QRectF(0, 0, 612, 792));
        // A media box lists two opposite corners, not a size: 852 - 10 gives 842 and 615 - 20
        // gives 595.
        QCOMPARE(document->page(1)->mediaBox().size(), QSizeF(842, 595));
        QCOMPARE(document->page(2)->mediaBox().size(), QSizeF(0, 0));
        // Page numbers run from 0 to 2 here, and a number outside that range gives no page instead
        // of failing.
        QVERIFY(!document->page(3));
        QVERIFY(!document->page(-1));
        // No area, nothing to draw.
        QVERIFY(document->page(2)->render(150).isNull());
    }

    void rendersOnWhiteAtTheResolution()
    {
        const QString path = m_dir.filePath(u"box.pdf"_qs);
        // The page is 144 by 72 points, with a black square of 36 points in its upper left corner.
        QVERIFY(PdfFixtures::writePdf(path, {[](QPainter &p) { p.fillRect(QRectF(0, 0, 36, 36), Qt::black); }},
                                      QSizeF(144, 72)));
        const auto document = PdfDocument::open(path);
        QVERIFY(document);
        const QImage image = document->page(0)->render(144);
        // At 144 dots per inch a point becomes two pixels, so the image is 288 by 144 and the
        // square reaches to pixel 72. The first probe at (10, 10) lies inside it and the second at
        // (200, 100) on the bare page.
        QCOMPARE(image.size(), QSize(288, 144));
        QCOMPARE(image.pixelColor(10, 10), QColor(Qt::black));
        QCOMPARE(image.pixelColor(200, 100), QColor(Qt::white));
        // A resolution of 0 leaves no pixels, so the result is a null image, as for a page without
        // area.
        QVERIFY(document->page(0)->render(0).isNull());
    }

    void makesOneParagraphOfEachTextBlock()
    {
        const auto document = PdfDocument::open(TestSupport::dataPath(u"libreoffice-styles.pdf"_qs));
        QVERIFY(document);
        const std::optional<QString> text = document->page(0)->plainText();
        QVERIFY(text);
        // A newline separates paragraphs only. Lines that wrap inside a paragraph must come back
        // joined, otherwise the count of 8 would be higher.
        const QStringList paragraphs = text->split(u'\n');
        QCOMPARE(paragraphs.size(), 8);
        QCOMPARE(paragraphs.first(), u"Bold words make this whole first paragraph heavy"_qs);
        // The last paragraph wraps over three lines; they come back as one, hyphenated words whole.
        QVERIFY2(paragraphs.last().startsWith(u"Plain words in the last paragraph of the page, long enough to wrap onto a "
                                              u"second line in the document so that its lines are joined"),
                 qPrintable(paragraphs.last()));
        QVERIFY(paragraphs.last().endsWith(u"word at a line end."));
        // Two spaces in a row would mean that joining added a space where the line already ended
        // in one.
        QVERIFY(!paragraphs.last().contains(u"  "));
    }

    void joinsWordsHyphenatedAtALineEnd()
    {
        const QString path = m_dir.filePath(u"hyphen.pdf"_qs);
        QVERIFY(PdfFixtures::writePdf(path, {[](QPainter &p) {
                                          p.setFont(QFont(u"DejaVu Sans"_qs, 12));
                                          // The three lines lie 15 points apart in a 12 point
                                          // font, close enough to form one paragraph.
                                          p.drawText(QPointF(72, 100), u"A line that ends in a hyphen-"_qs);
                                          p.drawText(QPointF(72, 115), u"ated word and a well-"_qs);
                                          p.drawText(QPointF(72, 130), u"Known name end here."_qs);
                                      }}));
        const auto document = PdfDocument::open(path);
        QVERIFY(document);
        // The two line ends are treated differently. "hyphen-" before "ated" loses its hyphen and
        // becomes one word, while "well-" before the capital of "Known" keeps it and is followed
        // by a space.
        QCOMPARE(document->page(0)->plainText(),
                 u"A line that ends in a hyphenated word and a well- Known name end here."_qs);
    }

    void keepsTheColumnsOfATwoColumnPageApart()
    {
        const QString left = u"The left column starts here and goes on with words that fill several lines of "
                             u"its narrow column before it ends."_qs;
        const QString right = u"The right column begins at the top again and also fills a few lines with its "
                              u"words until it ends too."_qs;
        const QString path = m_dir.filePath(u"columns.pdf"_qs);
        QVERIFY(PdfFixtures::writePdf(path, {[&](QPainter &p) {
                                          p.setFont(QFont(u"DejaVu Sans"_qs, 11));
                                          // Both columns start at the same height, 200 points wide
                                          // with a gap of 48 between them, so their lines lie side
                                          // by side. Reading straight across the page would mix
                                          // the two texts.
                                          p.drawText(QRectF(72, 72, 200, 400), Qt::TextWordWrap, left);
                                          p.drawText(QRectF(320, 72, 200, 400), Qt::TextWordWrap, right);
                                      }}));
        const auto document = PdfDocument::open(path);
        QVERIFY(document);
        // The originals contain no line breaks, so this also checks that each wrap inside a column
        // comes back as a single space.
        QCOMPARE(document->page(0)->plainText(), QString(left + u'\n' + right));
    }

    void recoversAttributesFromALibreOfficePdf()
    {
        const auto document = PdfDocument::open(TestSupport::dataPath(u"libreoffice-styles.pdf"_qs));
        QVERIFY(document);
        // PDF has no underline or strikethrough attribute for text. Such lines are drawn
        // separately and have to be matched to the words they belong to.
        const std::optional<StyledText> text = document->page(0)->styledText();
        QVERIFY(text);
        checkAttributes(*text);
    }

    void recoversAttributesFromAQtPdf()
    {
        const QString path = m_dir.filePath(u"qt-styles.pdf"_qs);
        // The same expectations are applied to a PDF written by Qt, so the recovery may not lean
        // on how a single producer draws its styles.
        QVERIFY(PdfFixtures::writeHtmlPdf(
            path, PdfFixtures::styleSampleHtml()));
        const auto document = PdfDocument::open(path);
        QVERIFY(document);
        const std::optional<StyledText> text = document->page(0)->styledText();
        QVERIFY(text);
        checkAttributes(*text);
    }

    // Some producers fill thin rectangles instead of stroking lines.
    void readsFilledBarsAsLines()
    {
        const QString path = m_dir.filePath(u"bars.pdf"_qs);
        QVERIFY(PdfFixtures::writePdf(path, {[](QPainter &p) {
                                          p.setFont(QFont(u"DejaVu Sans"_qs, 12));
                                          p.drawText(QPointF(72, 100), u"barred below"_qs);
                                          // The baseline is at 100 and the bar covers 101 to
                                          // 101.8, just below the letters, so it reads as an
                                          // underline.
                                          p.fillRect(QRectF(72, 101, 80, 0.8), Qt::black);
                                          p.drawText(QPointF(72, 140), u"barred through"_qs);
                                          // The baseline is at 140 and the bar covers 136.2 to
                                          // 137, which is 3 to 3.8 points above it and so runs
                                          // through the small letters.
                                          p.fillRect(QRectF(72, 136.2, 90, 0.8), Qt::black);
                                          p.drawText(QPointF(72, 180), u"boxed in a frame"_qs);
                                          // This rectangle spans the text as the bars do, but it
                                          // is 45 points high instead of 0.8.
                                          p.fillRect(QRectF(60, 150, 200, 45), QColor(230, 230, 230));
                                      }}));
        const auto document = PdfDocument::open(path);
        QVERIFY(document);
        const std::optional<StyledText> text = document->page(0)->styledText();
        QVERIFY(text);
        QCOMPARE(attributesAt(*text, u"barred below"_qs).underlineStyle, 1);
        QCOMPARE(attributesAt(*text, u"barred below"_qs).strikethroughStyle, 0);
        QCOMPARE(attributesAt(*text, u"barred through"_qs).strikethroughStyle, 1);
        QCOMPARE(attributesAt(*text, u"barred through"_qs).underlineStyle, 0);
        // A filled background is not a line.
        const TextAttributes boxed = attributesAt(*text, u"boxed"_qs);
        // Adding the two styles checks with one comparison that neither is set.
        QCOMPARE(boxed.underlineStyle + boxed.strikethroughStyle, 0);
    }

    void graftsPagesIntoANewDocument()
    {
        const QString path = m_dir.filePath(u"three.pdf"_qs);
        QVERIFY(PdfFixtures::writeTextPdf(path, {u"first page of three, with words"_qs, u"second page of three"_qs,
                                                 u"third page of three, the last one"_qs}));
        const auto merged = PdfDocument::create();
        QVERIFY(merged);
        QCOMPARE(merged->pageCount(), 0);
        // The source is opened through the target document, because pages can be taken over only
        // between documents related in this way.
        const auto source = merged->openSibling(path);
        QVERIFY(source);
        // The second argument is the page in the source and the third its place in the target. The
        // third page goes in first, then the first page is put in front of it, which gives the
        // order first, third.
        QVERIFY(merged->insertPage(*source, 2, 0));
        QVERIFY(merged->insertPage(*source, 0, 0));
        // Only siblings share what grafting needs.
        const auto stranger = PdfDocument::open(path);
        // The same file opened on its own is refused, and the count of 2 further down shows that
        // nothing was added.
        QVERIFY(!merged->insertPage(*stranger, 1, 0));

        const QString out = m_dir.filePath(u"grafted.pdf"_qs);
        QVERIFY(merged->writeToFile(out));
        // Reading the written file back shows that the page contents really went into it, and do
        // not merely show up in the open document.
        const auto reread = PdfDocument::open(out);
        QVERIFY(reread);
        QCOMPARE(reread->pageCount(), 2);
        QCOMPARE(reread->page(0)->plainText(), u"first page of three, with words"_qs);
        QCOMPARE(reread->page(1)->plainText(), u"third page of three, the last one"_qs);
        QVERIFY(merged->dataRepresentation().startsWith("%PDF-"));
    }

    void rendersOnAnotherThreadWhileTheDocumentIsRead()
    {
        const QString path = m_dir.filePath(u"threads.pdf"_qs);
        QVERIFY(PdfFixtures::writeTextPdf(path, {u"one page with enough words on it"_qs, u"another page of words"_qs}));
        const auto document = PdfDocument::open(path);
        QVERIFY(document);
        // The page is copied out of the document, and the lambda takes a copy of its own, so the
        // other thread does not work through an object belonging to this one.
        const PdfPage first = *document->page(0);
        QFuture<QImage> rendering = QtConcurrent::run([first] {
            QImage last;
            for (int i = 0; i < 10; ++i)
                last = first.render(100);
            return last;
        });
        // Reads the other page of the same document while the first is being rendered. Repeating
        // both sides ten times makes it likely that they overlap.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(document->page(1)->plainText(), u"another page of words"_qs);
        // result() waits for the rendering to finish before the image is checked.
        QVERIFY(!rendering.result().isNull());
    }

private:
    // Shared by the two style tests, so their PDFs must contain the same sample words. A failed
    // check leaves only this function, which is why both callers make it their last step.
    static void checkAttributes(const StyledText &text)
    {
        const TextAttributes bold = attributesAt(text, u"Bold words"_qs);
        // The font can be absent, so its presence is checked before its traits are read.
        QVERIFY(bold.font && bold.font->bold && !bold.font->italic);
        QCOMPARE(bold.underlineStyle, 0);
        const TextAttributes italic = attributesAt(text, u"Italic words"_qs);
        QVERIFY(italic.font && italic.font->italic && !italic.font->bold);
        QCOMPARE(attributesAt(text, u"Underlined words"_qs).underlineStyle, 1);
        QCOMPARE(attributesAt(text, u"Underlined words"_qs).strikethroughStyle, 0);
        QCOMPARE(attributesAt(text, u"Struck words"_qs).strikethroughStyle, 1);
        QCOMPARE(attributesAt(text, u"Struck words"_qs).underlineStyle, 0);
        // Only the direction and a shift of more than 1 are required, which leaves room for
        // producers that raise text by different amounts. The message prints the actual offset.
        QVERIFY2(attributesAt(text, u"raised words"_qs).baselineOffset > 1,
                 qPrintable(QString::number(attributesAt(text, u"raised words"_qs).baselineOffset)));
        QVERIFY2(attributesAt(text, u"lowered words"_qs).baselineOffset < -1,
                 qPrintable(QString::number(attributesAt(text, u"lowered words"_qs).baselineOffset)));
        // Plain text is the counter-check: styles found for other words must not spill over to
        // this one.
        const TextAttributes plain = attributesAt(text, u"Water"_qs);
        QCOMPARE(plain.baselineOffset, 0.0);
        QCOMPARE(plain.underlineStyle + plain.strikethroughStyle, 0);
        QVERIFY(plain.font && !plain.font->bold && !plain.font->italic);
        // Only the first character of the match is looked at, here a lowered 2. The letters after
        // it pick out the right digit, since a search for "2" alone would always stop at the first
        // one.
        QVERIFY(attributesAt(text, u"2O"_qs).baselineOffset < 0);
        // The raised 2 is found by the word that follows it, and must be shifted the other way.
        QVERIFY(attributesAt(text, u"2 sit"_qs).baselineOffset > 1);
    }

    // The folder and the files written into it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

// The fixtures draw text with QFont and QPainter, which needs a GUI application, so the variant
// without one would not do here.
QTEST_MAIN(TestPdfDocument)
#include "tst_PdfDocument.moc"
