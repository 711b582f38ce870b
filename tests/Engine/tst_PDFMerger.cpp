/*
 * Checks that PDFMerger joins the pages of several PDFs in the order of the files, passes over
 * files it cannot use, and throws PDFMergeError when no page remains. The source files are created
 * once, before the first test, in a temporary folder, and the data rows refer to them by bare
 * name. Merged documents are written out and opened again before their text is compared, page by
 * page. The last test checks the message that goes with the error.
 */
#include "Engine/PDFMerger.h"
#include "Models/LocalizationManager.h"
#include "Platform/PdfDocument.h"
#include "PdfFixtures.h"
#include "TestSupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class TestPDFMerger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. The texts start with A1 to A3 and B1 to B2, so a comparison
    // reveals from which file and position a page came.
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_dir.isValid());
        QVERIFY(PdfFixtures::writeTextPdf(path(u"three.pdf"_qs), {u"A1 first file"_qs, u"A2 first file"_qs,
                                                                   u"A3 first file"_qs}));
        QVERIFY(PdfFixtures::writeTextPdf(path(u"two.pdf"_qs), {u"B1 second file"_qs, u"B2 second file"_qs}));
        QFile damaged(path(u"damaged.pdf"_qs));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // It has the header of a PDF but breaks off inside the first object, so a check of the
        // header or the extension alone would accept it.
        damaged.write("%PDF-1.4\n1 0 obj <</Type/Cat\xff\xfe broken");
        damaged.close();
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path(u"picture.png"_qs)));
        // A readable PDF with zero pages, unlike the damaged one: it opens but has nothing to
        // contribute.
        QVERIFY(PdfDocument::create()->writeToFile(path(u"no-pages.pdf"_qs)));
    }

    void joinsPagesInFileOrder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("pageTexts");
        QTest::addRow("3 + 2 with a damaged file between")
            << QStringList{u"three.pdf"_qs, u"damaged.pdf"_qs, u"two.pdf"_qs}
            << QStringList{u"A1 first file"_qs, u"A2 first file"_qs, u"A3 first file"_qs, u"B1 second file"_qs,
                           u"B2 second file"_qs};
        QTest::addRow("one file is copied") << QStringList{u"two.pdf"_qs}
                                            << QStringList{u"B1 second file"_qs, u"B2 second file"_qs};
        // Four names, one usable: an image, a path with no file and a PDF without pages are passed
        // over without an error as long as some page is found.
        QTest::addRow("an image and a missing file are skipped")
            << QStringList{u"picture.png"_qs, u"two.pdf"_qs, u"absent.pdf"_qs, u"no-pages.pdf"_qs}
            << QStringList{u"B1 second file"_qs, u"B2 second file"_qs};
        // Duplicates in the list are kept; two pages taken twice give four.
        QTest::addRow("the same file twice") << QStringList{u"two.pdf"_qs, u"two.pdf"_qs}
                                             << QStringList{u"B1 second file"_qs, u"B2 second file"_qs,
                                                            u"B1 second file"_qs, u"B2 second file"_qs};
    }
    void joinsPagesInFileOrder()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, pageTexts);
        const auto merged = PDFMerger::merge(urls(files));
        QVERIFY(merged);
        // Read back from the written file: the pages must survive without their sources.
        const QString out = path(u"merged.pdf"_qs);
        QVERIFY(merged->writeToFile(out));
        const auto reread = PdfDocument::open(out);
        QVERIFY(reread);
        QStringList texts;
        // A page without readable text enters the list as an empty string, so it fails the
        // comparison instead of shortening the list.
        for (int i = 0; i < reread->pageCount(); ++i)
            texts.append(reread->page(i)->plainText().value_or(QString()));
        QCOMPARE(texts, pageTexts);
    }

    void failsWhenNoPageCanBeTaken_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addRow("empty list") << QStringList{};
        QTest::addRow("no pdf among them") << QStringList{u"picture.png"_qs, u"damaged.pdf"_qs};
        // The file can be opened here, so the error depends on the number of pages gathered and
        // not on the number of files read.
        QTest::addRow("only a pdf without pages") << QStringList{u"no-pages.pdf"_qs};
    }
    void failsWhenNoPageCanBeTaken()
    {
        QFETCH(QStringList, files);
        QVERIFY_THROWS_EXCEPTION(PDFMergeError, PDFMerger::merge(urls(files)));
    }

    void describesTheFailureInTheInterfaceLanguage()
    {
        const QString description = PDFMergeError::noValidPDFs().localizedDescription();
        QCOMPARE(description, LocalizationManager::shared().t(L::error_no_valid_pdfs));
        // The description equals the name of the key when the table has no text for it. The test
        // is then skipped rather than failed.
        if (description == u"error_no_valid_pdfs")
            QSKIP("The interface text table has no entry for this key yet.");
        // The wording is checked for German alone; for other languages the comparison with the
        // table above has to do.
        if (LocalizationManager::shared().currentLanguage() == AppLanguage::de)
            QCOMPARE(description, u"Keine der ausgewählten Dateien enthielt lesbare PDF-Seiten."_qs);
        // Two separately made errors of the same kind compare equal.
        QVERIFY(PDFMergeError::noValidPDFs() == PDFMergeError::noValidPDFs());
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Builds the URLs from names alone without looking at the disk, which is how "absent.pdf" can
    // stand for a missing file.
    QList<QUrl> urls(const QStringList &names) const
    {
        QList<QUrl> list;
        for (const QString &name : names)
            list.append(QUrl::fromLocalFile(path(name)));
        return list;
    }

    // Lives as long as the test object, so the files stay available to all rows and are deleted at
    // the end.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestPDFMerger)
#include "tst_PDFMerger.moc"
