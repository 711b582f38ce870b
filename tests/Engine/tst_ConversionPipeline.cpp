/*
 * Runs whole batches through ConversionPipeline and compares the stages it reports, the documents
 * it writes and the questions it asks. A test writes its inputs into a fresh folder, records
 * signals with a QSignalSpy or reads the final stage, and waits for the task of convertBatch.
 * Results are read back in one of two ways: through the real builder and a Python reader, or,
 * after useJobEchoBuilder(), as the JSON job the builder was given. Settings and the resource
 * folder are shared by the whole process, so init() resets them and a test sets what it needs
 * afterwards.
 */
#include "Engine/ConversionPipeline.h"
#include "Engine/ProcessRunner.h"
#include "Engine/ResourceLocator.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "LoopbackHTTPServer.h"
#include "PdfFixtures.h"
#include "ScriptedAIProvider.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTransform>

#include <functional>

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH carry the columns of a data table through the meta-type system, so
// the column types have to be known to it.
Q_DECLARE_METATYPE(BatchMode)
Q_DECLARE_METATYPE(std::optional<QUrl>)

namespace {

// The failure tests compare these word for word with the message of the failed stage. They match
// because initTestCase() sets the language to English before the texts are looked up.
const QString unsupportedMessage = u"This file format is not supported. Please use PDF, PNG, JPG, TIFF, or HEIC."_s;
const QString noContentMessage = u"No text could be recognized."_s;

// Short, readable forms of the stages, so that a wrong sequence shows what happened.
QString describe(const ConversionStage &stage)
{
    using Kind = ConversionStage::Kind;
    // Gives a counted stage as name(current,total), so the second of three chunks reads
    // refiningWithAI(2,3). A skipped or repeated page therefore shows as a different string.
    const auto counter = [&](const char *name) {
        return u"%1(%2,%3)"_s.arg(QLatin1StringView(name)).arg(stage.current()).arg(stage.total());
    };
    switch (stage.kind()) {
    case Kind::idle:
        return u"idle"_s;
    case Kind::loading:
        return u"loading"_s;
    case Kind::extractingText:
        return counter("extractingText");
    case Kind::runningOCR:
        return counter("runningOCR");
    case Kind::refiningWithAI:
        return counter("refiningWithAI");
    case Kind::buildingDocx:
        return u"buildingDocx"_s;
    case Kind::cancelled:
        return u"cancelled"_s;
    case Kind::failed:
        return u"failed: "_s + stage.message();
    // The file names go in without their folders, which keeps the expected strings free of the
    // temporary path. An empty list gives done[], which emptyBatch() expects.
    case Kind::done: {
        QStringList names;
        for (const QUrl &file : stage.files()) {
            names.append(file.fileName());
        }
        return u"done[%1]"_s.arg(names.join(u", "_s));
    }
    }
    // Reached only by a kind outside the cases above. As the switch has no default, a compiler can
    // warn when a new kind lacks its case.
    return u"?"_s;
}

// Turns a recording of stageChanged into one string per emission, in the order they came. The
// stage has to be the first argument of the recorded signal. Repeated stages stay repeated, which
// finishWithoutAI() relies on for its two buildingDocx entries in a row.
QStringList describeAll(const QSignalSpy &spy)
{
    QStringList stages;
    for (const QList<QVariant> &arguments : spy) {
        stages.append(describe(arguments.at(0).value<ConversionStage>()));
    }
    return stages;
}

// A page as a scanner delivers it: black text on white, no text layer. A4 at 150 dpi.
QImage scannedPage(const QStringList &lines, int lineSpacing = 70)
{
    // A4 is 595.3 by 841.9 points; at 150 pixels per 72 points that makes 1240 by 1754.
    QImage image(1240, 1754, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The first line sits at 200 and each next one lineSpacing lower: three lines land at 200, 270
    // and 340 by default, and at 200, 600 and 1000 with a spacing of 400. The caller keeps the
    // lines on the page; at 400, a fifth would fall at 1800, below the height of 1754.
    int baseline = 200;
    for (const QString &line : lines) {
        painter.drawText(140, baseline, line);
        baseline += lineSpacing;
    }
    return image;
}

// Builds a PDF with one picture per page and no text behind it, so the pipeline has to recognize
// the words instead of extracting them. Each painter holds its own copy of the image, because it
// runs later, inside writePdf(), when the loop's variables are gone. The rectangle is the A4 page
// in points.
bool writeScannedPdf(const QString &path, const QList<QStringList> &pages, int lineSpacing = 70)
{
    QList<PdfFixtures::PagePainter> painters;
    for (const QStringList &lines : pages) {
        painters.append([image = scannedPage(lines, lineSpacing)](QPainter &painter) {
            painter.drawImage(QRectF(0, 0, 595.3, 841.9), image);
        });
    }
    return PdfFixtures::writePdf(path, painters);
}

// A JPEG whose pixels are stored turned a quarter counter-clockwise, with the EXIF orientation 6
// that tells a reader to turn them back.
bool writeSidewaysJpeg(const QString &path, const QImage &upright)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!upright.transformed(QTransform().rotate(-90)).save(&buffer, "JPEG", 90)) {
        return false;
    }
    // APP1 "Exif": a big-endian TIFF header and one IFD entry, Orientation (0x0112) = 6.
    const QByteArray exif = QByteArray::fromHex("FFE10022"
                                                "457869660000"
                                                "4D4D002A00000008"
                                                "0001"
                                                "011200030000000100060000"
                                                "00000000");
    // A JPEG begins with a two-byte start marker. The Exif segment goes right behind it, ahead of
    // the image data, where readers look for it.
    jpeg.insert(2, exif);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}

// Returns empty data when the file cannot be opened. Parsed as JSON that gives an empty object, so
// an absent document shows up as a failed comparison in the test and not as a crash.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent folders, replaces an existing file and counts a short write as a failure,
// so that a test does not go on with half an input.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Answers the panels from a script. A held panel answers only when the gate opens.
class ScriptedPanels final : public QObject, public PipelinePanels
{
    Q_OBJECT

public:
    // What one call of pickSaveLocation() was asked, kept so that a test can check the proposed
    // name and folder. An empty defaultDirectory means that the pipeline proposed no folder.
    struct SaveRequest {
        QString suggestedName;
        std::optional<QUrl> defaultDirectory;
    };

    QList<SaveRequest> saveRequests;
    int folderRequests = 0;
    // One answer per save request, in order; a request beyond the list is cancelled.
    QList<std::optional<QUrl>> saveAnswers;
    // Empty unless a test sets it, which stands for a cancelled folder panel.
    std::optional<QUrl> folderAnswer;
    // Read at the moment a save panel is asked for; turning it on later does not hold a panel that
    // has already answered.
    bool holdSave = false;

    QCoro::Task<std::optional<QUrl>> pickSaveLocation(QString suggestedName,
                                                      std::optional<QUrl> defaultDirectory) override
    {
        // The number of earlier requests is this request's place in saveAnswers, so the first gets
        // 0. It is taken before the append and kept across the wait, so a held panel still finds
        // its own answer if others are asked for meanwhile.
        const qsizetype index = saveRequests.size();
        // Recorded before the wait, so that a test sees the request while the panel is still held.
        // supersededBatch() checks this right after it starts the batch.
        saveRequests.append({suggestedName, defaultDirectory});
        Q_EMIT asked();
        if (holdSave) {
            // A signal is not stored: opening the gate wakes the panels that wait at that moment,
            // and one asked for later waits for the next opening.
            co_await qCoro(this, &ScriptedPanels::gateOpened);
        }
        // The script is read after the wait. With one answer listed, request 0 gets it and request
        // 1 gets an empty one, as if the user had closed the panel.
        co_return index < saveAnswers.size() ? saveAnswers.at(index) : std::nullopt;
    }

    // Answers at once, whatever holdSave says, and with the same folder each time. The counter
    // lets tests check that the folder is asked for once per batch and not once per input.
    QCoro::Task<std::optional<QUrl>> pickDestinationFolder() override
    {
        ++folderRequests;
        Q_EMIT asked();
        co_return folderAnswer;
    }

    void openGate() { Q_EMIT gateOpened(); }

Q_SIGNALS:
    void asked();
    void gateOpened();
};

} // namespace

// Qt Test finds and runs the functions under private Q_SLOTS: initTestCase() once, init() and
// cleanup() around each test row, and a name ending in _data supplies the rows of the test it is
// named after. The helpers before them are ordinary members and are not run as tests.
class TestConversionPipeline : public QObject
{
    Q_OBJECT

private:
    // Removed together with the test object, and with it everything the tests wrote below it.
    QTemporaryDir m_temp;
    // One counter serves both folder() and useJobEchoBuilder(), so no two of their folders share a
    // number.
    int m_folders = 0;

    // A fresh folder for one test's inputs and outputs.
    QString folder()
    {
        // Several tests count the *.docx files in their folder, which works because no other test
        // writes there.
        const QString path = m_temp.filePath(u"case-%1"_s.arg(++m_folders));
        QDir().mkpath(path);
        return path;
    }

    static QUrl url(const QString &path) { return QUrl::fromLocalFile(path); }

    // Ends the whole run when the input cannot be written. QVERIFY would not do here: on failure
    // it leaves the function with a plain return, and this one has to return a path. The same
    // holds for scannedPdf() and png().
    QString textPdf(const QString &dir, const QString &name, const QStringList &pages)
    {
        const QString path = QDir(dir).filePath(name);
        if (!PdfFixtures::writeTextPdf(path, pages)) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

    QString scannedPdf(const QString &dir, const QString &name, const QList<QStringList> &pages, int lineSpacing = 70)
    {
        const QString path = QDir(dir).filePath(name);
        if (!writeScannedPdf(path, pages, lineSpacing)) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

    QString png(const QString &dir, const QString &name, const QStringList &lines, int lineSpacing = 70)
    {
        const QString path = QDir(dir).filePath(name);
        if (!scannedPage(lines, lineSpacing).save(path, "PNG")) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

    // Resources whose Word builder writes the job it was given as the document, so that a test
    // reads back exactly what was handed over; `before` runs in the builder first.
    void useJobEchoBuilder(const QString &before = {})
    {
        const QString resources = m_temp.filePath(u"echo-resources-%1"_s.arg(++m_folders));
        QDir().mkpath(resources + u"/Scripts"_s);
        const QString real = TestSupport::buildResourcesPath();
        // Only the script is replaced. The Python runtime and the tools are links to the real
        // ones, so the pipeline still starts a real Python process for the builder.
        QVERIFY(QFile::link(real + u"/PythonRuntime"_s, resources + u"/PythonRuntime"_s));
        QVERIFY(QFile::link(real + u"/Tools"_s, resources + u"/Tools"_s));
        // The extra code is placed ahead of the reading of the job: if it exits, no document is
        // written, and if it sleeps, the document appears after the sleep. It has to be valid
        // Python at the top level; json, sys and time are already imported for it. The last
        // command-line argument is taken as the path of the job file.
        const QString script = u"import json, sys, time\n"_s + before +
                               u"\njob = json.load(open(sys.argv[-1], encoding='utf-8'))\n"
                               u"open(job['outputPath'], 'w', encoding='utf-8').write(json.dumps(job))\n"_s;
        QVERIFY(writeFile(resources + u"/Scripts/docx_builder.py"_s, script.toUtf8()));
        // Holds for the whole process until init() or cleanup() takes it back.
        ResourceLocator::overrideResourcesURL(url(resources));
    }

    // Meant for documents of the echo builder, whose content is JSON. A real Word file does not
    // parse and gives an empty object, in which each value reads as missing.
    static QJsonObject job(const QUrl &document)
    {
        return QJsonDocument::fromJson(readFile(document.toLocalFile())).object();
    }

    // A Word document as the builders' reader reports it: page size and paragraphs.
    static QJsonObject summary(const QUrl &document)
    {
        const QString summaryPath = document.toLocalFile() + u".summary.json"_s;
        // Runs the reader script in the bundled Python and waits for it. The summary goes next to
        // the document, as Scan.docx.summary.json for Scan.docx. The -s flag keeps the user's own
        // site-packages out, so they cannot change the result.
        const auto result = ProcessRunner::run(
            url(ResourceLocator::resourcePath(ResourceLocator::pythonInterpreterPath)),
            {u"-s"_s, TestSupport::dataPath(u"builders/read_document.py"_s), document.toLocalFile(), summaryPath},
            ProcessRunner::bundledPythonEnvironment());
        // A failed reader leaves a warning with its error output and nothing more. If it wrote no
        // summary, the object is empty and the test fails at its own comparison, with the cause in
        // the log.
        if (result.status != 0) {
            qWarning().noquote() << result.errorOutput;
        }
        return QJsonDocument::fromJson(readFile(summaryPath)).object();
    }

    // Starts the reader process once per call, so tests that look for several phrases keep the
    // list and search that.
    static QStringList paragraphs(const QUrl &document)
    {
        QStringList texts;
        const QJsonArray list = summary(document).value(u"paragraphs").toArray();
        for (const QJsonValue &paragraph : list) {
            texts.append(paragraph.toObject().value(u"text").toString());
        }
        return texts;
    }

    static bool mentions(const QStringList &texts, const QString &words)
    {
        // Recognition may split a phrase over two paragraphs or change its case, so the texts are
        // joined with spaces and compared without regard to case.
        return texts.join(u' ').contains(words, Qt::CaseInsensitive);
    }

    // The block texts handed to the builder, page after page.
    static QStringList jobTexts(const QUrl &document)
    {
        // A flat list: the blocks of the first page, then those of the second. An index is
        // therefore a place in the whole document, and a job without pages gives an empty list.
        QStringList texts;
        const QJsonArray pages = job(document).value(u"pages").toArray();
        for (const QJsonValue &page : pages) {
            const QJsonArray blocks = page.toObject().value(u"blocks").toArray();
            for (const QJsonValue &block : blocks) {
                texts.append(block.toObject().value(u"text").toString());
            }
        }
        return texts;
    }

    // Refinement on, through a scripted model that takes one block per request and marks every
    // block it is sent with a "!" at its end: a change small enough to be taken.
    static std::shared_ptr<AIScript> markingModel()
    {
        // The settings are shared, so refinement stays on for each batch of the test until init()
        // clears them. The script itself still has to be passed to AIScript::install() by the
        // caller.
        AppSettings &settings = AppSettings::shared();
        settings.setAiRefinementEnabled(true);
        settings.setAiMethod(AIMethod::ollamaOpenWebUI);
        settings.setAiOllamaModel(u"scripted"_s);
        auto script = std::make_shared<AIScript>();
        // With one block per request, the number of chunks equals the number of blocks, and the
        // responder can treat all that follows the label as a single text.
        script->maxBlocksPerRequest = 1;
        script->responder = [](int, const AIScript::Request &request) -> AIScript::Reply {
            // A prompt line reads "[0] (kind): text". Everything after the first "): " is taken,
            // so a later "): " inside the text survives. For "Keys at the caretaker" the reply is
            // [{"index":0,"text":"Keys at the caretaker!"}]. The index can stay 0 because each
            // request holds a single block.
            const QString text = request.userPrompt.section(u"): "_s, 1);
            return QString::fromUtf8(QJsonDocument(QJsonArray{QJsonObject{{u"index"_s, 0}, {u"text"_s, QString(text + u'!')}}})
                                         .toJson(QJsonDocument::Compact));
        };
        return script;
    }

    // Three paragraphs far apart on a scanned page, and one on an image.
    void threeAndOne(const QString &dir, QString &pdf, QString &image)
    {
        // At a spacing of 400 pixels the three lines are recognized as three blocks and not as one
        // paragraph; the chunk counters up to 3 in the refinement tests depend on it.
        pdf = scannedPdf(dir, u"Scan.pdf"_s,
                         {{u"Minutes of the annual meeting"_s, u"All members attended"_s, u"The budget was approved"_s}},
                         400);
        image = png(dir, u"Note.png"_s, {u"Keys at the caretaker"_s});
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // The messages in English: the text lookup takes the language once, as at a launch.
        AppSettings::shared().setAppLanguageRaw(u"en"_s);
        // Called for its effect: it sets up the lookup while the language is English. init()
        // clears the settings before each test, so this has to happen here.
        LocalizationManager::shared();
        QVERIFY(m_temp.isValid());
    }

    // Runs before each test and each data row. Tests that expect output next to the input without
    // setting saveToInputLocation rely on the defaults this restores.
    void init()
    {
        TestSupport::clearSettings();
        ResourceLocator::overrideResourcesURL(std::nullopt);
    }

    // Also runs after a test that failed and left its function early, so no override is carried
    // past the test that made it.
    void cleanup() { ResourceLocator::overrideResourcesURL(std::nullopt); }

    // The merged batch of a two-page text PDF and one scanned image, saved next to the input.
    void mergedTextPdfAndImage()
    {
        const QString dir = folder();
        const QString pdf = textPdf(dir, u"Vertrag.PDF"_s,
                                    {u"The tenant pays the rent on the first working day of every month."_s,
                                     u"Either party may end this agreement with three months of notice."_s});
        const QString image = png(dir, u"Beleg.png"_s, {u"Receipt for the deposit"_s, u"Amount paid in cash"_s});

        ConversionPipeline pipeline;
        QSignalSpy stages(&pipeline, &ConversionPipeline::stageChanged);
        QCoro::waitFor(pipeline.convertBatch({url(pdf), url(image)}, BatchMode::mergeIntoOne, false));

        // A merged document is named after the first input without its extension, plus a fixed
        // suffix, and lies in that input's folder.
        const QUrl output = url(dir + u"/Vertrag-zusammengefuehrt.docx"_s);
        // Loading is reported once for the batch. The counters run within one input, so the image
        // starts again at 1 of 1 after the two PDF pages, and building comes once, after both
        // inputs.
        QCOMPARE(describeAll(stages), (QStringList{u"loading"_s, u"extractingText(1,2)"_s, u"extractingText(2,2)"_s,
                                                   u"runningOCR(1,1)"_s, u"buildingDocx"_s,
                                                   u"done[Vertrag-zusammengefuehrt.docx]"_s}));
        QCOMPARE(pipeline.completedOutputs(), QList<QUrl>{output});
        QCOMPARE(pipeline.stage(), ConversionStage::done({output}));

        const QStringList texts = paragraphs(output);
        QVERIFY2(mentions(texts, u"first working day of every month"_s), qPrintable(texts.join(u'|')));
        QVERIFY2(mentions(texts, u"three months of notice"_s), qPrintable(texts.join(u'|')));
        QVERIFY2(mentions(texts, u"Receipt for the deposit"_s), qPrintable(texts.join(u'|')));
    }

    // One document each for a scanned PDF and a photo stored sideways, through the real builder.
    void separateScannedPdfAndSidewaysJpeg()
    {
        const QString dir = folder();
        const QString pdf = scannedPdf(dir, u"Scan.pdf"_s, {{u"Minutes of the annual meeting"_s, u"All members attended"_s}});
        const QString jpeg = dir + u"/Foto.JPG"_s;
        // The photo lies on its side in the file and only its orientation entry says so. The check
        // of its words below depends on the page being recognized the right way up.
        QVERIFY(writeSidewaysJpeg(jpeg, scannedPage({u"Garden party next Saturday"_s, u"Bring your own chairs"_s})));

        ConversionPipeline pipeline;
        QSignalSpy stages(&pipeline, &ConversionPipeline::stageChanged);
        QCoro::waitFor(pipeline.convertBatch({url(pdf), url(jpeg)}, BatchMode::oneOutputPerInput, false));

        const QList<QUrl> outputs = {url(dir + u"/Scan.docx"_s), url(dir + u"/Foto.docx"_s)};
        // In separate mode each input goes through recognition and building before the next
        // begins, and the final stage lists the documents in the order of the inputs.
        QCOMPARE(describeAll(stages), (QStringList{u"loading"_s, u"runningOCR(1,1)"_s, u"buildingDocx"_s,
                                                   u"runningOCR(1,1)"_s, u"buildingDocx"_s,
                                                   u"done[Scan.docx, Foto.docx]"_s}));
        QCOMPARE(pipeline.completedOutputs(), outputs);
        QVERIFY(mentions(paragraphs(outputs[0]), u"annual meeting"_s));
        const QStringList photo = paragraphs(outputs[1]);
        QVERIFY2(mentions(photo, u"Garden party next Saturday"_s), qPrintable(photo.join(u'|')));
    }

    // Three inputs into one document: pages numbered through, each with its file's name, on the
    // paper of the first file.
    void mergedBatchOfThree()
    {
        const QString dir = folder();
        // Written further down, as its pages have a size of their own: 1000 by 600 points, against
        // the A4 pages of the scanned PDF.
        const QString first = dir + u"/Brief.pdf"_s;
        const QString second = scannedPdf(dir, u"Anlage.pdf"_s, {{u"Plan of the courtyard"_s}});
        const QString third = png(dir, u"Notiz.png"_s, {u"Keys at the caretaker"_s});
        // The first file decides even where the others are of another size.
        QVERIFY(PdfFixtures::writePdf(first,
                                      {[](QPainter &p) {
                                           p.drawText(QRectF(72, 72, 600, 100),
                                                      u"Dear neighbours, the courtyard will be closed on Monday."_s);
                                       },
                                       [](QPainter &p) {
                                           p.drawText(QRectF(72, 72, 600, 100),
                                                      u"2) The works should take no longer than two days in all."_s);
                                       }},
                                      QSizeF(1000, 600)));

        ConversionPipeline pipeline;
        QSignalSpy written(&pipeline, &ConversionPipeline::documentWritten);
        QCoro::waitFor(pipeline.convertBatch({url(first), url(second), url(third)}, BatchMode::mergeIntoOne, false));

        const QUrl output = url(dir + u"/Brief-zusammengefuehrt.docx"_s);
        QCOMPARE(pipeline.stage(), ConversionStage::done({output}));
        QCOMPARE(written.size(), 1);
        QCOMPARE(written[0][0].toUrl(), output);
        // The second argument is the content behind the document. It gives the test the page
        // numbers, source files and use of OCR without opening the Word file.
        const auto content = written[0][1].value<ConversionResult>();
        // The merged result carries the first file's name without its extension, while its pages
        // keep the full file names.
        QCOMPARE(content.sourceFileName, u"Brief"_s);
        QCOMPARE(content.pages.size(), 4);
        const QStringList sources = {u"Brief.pdf"_s, u"Brief.pdf"_s, u"Anlage.pdf"_s, u"Notiz.png"_s};
        // The first PDF has a text layer to extract; the scan and the image hold nothing but
        // pixels.
        const QList<bool> ocr = {false, false, true, true};
        for (int i = 0; i < 4; ++i) {
            const ExtractedPage &page = content.pages.at(i);
            // The numbers run on across the files: the single page of Anlage.pdf is page 3 here.
            QCOMPARE(page.pageNumber, i + 1);
            QCOMPARE(page.sourceFileName, std::optional<QString>(sources.at(i)));
            QCOMPARE(page.usedOCR, ocr.at(i));
            QVERIFY(!page.blocks.isEmpty());
        }

        const QJsonObject document = summary(output);
        // The unit is a twentieth of a point. The input's 1000 by 600 points would be 20000 by
        // 12000; expected are 14 by 8.5 inches at 1440 each, that is 20160 by 12240. The page size
        // is thus matched to a standard paper and not copied.
        QCOMPARE(document.value(u"pageWidthDxa").toInt(), 20160); // legal, landscape
        QCOMPARE(document.value(u"pageHeightDxa").toInt(), 12240);
        const QStringList texts = paragraphs(output);
        for (const QString &words : {u"closed on Monday"_s, u"Plan of the courtyard"_s, u"Keys at the caretaker"_s}) {
            QVERIFY2(mentions(texts, words), qPrintable(texts.join(u'|')));
        }
    }

    void emptyBatch_data()
    {
        // A row can have a folder answer ready and still expect 0 folder requests, which shows
        // that the panel was not needed.
        QTest::addColumn<BatchMode>("mode");
        QTest::addColumn<bool>("saveToInputLocation");
        QTest::addColumn<std::optional<QUrl>>("folderAnswer");
        QTest::addColumn<int>("folderRequests");
        QTest::addColumn<QStringList>("stages");

        const auto somewhere = std::optional<QUrl>(url(m_temp.path()));
        // A merged batch without inputs fails for lack of content before a panel is asked for,
        // whatever the setting.
        QTest::addRow("merged") << BatchMode::mergeIntoOne << true << somewhere << 0
                                << QStringList{u"loading"_s, u"failed: "_s + noContentMessage};
        QTest::addRow("merged, panels on") << BatchMode::mergeIntoOne << false << somewhere << 0
                                           << QStringList{u"loading"_s, u"failed: "_s + noContentMessage};
        // In separate mode no input means no failure: the batch ends done with an empty list.
        QTest::addRow("separate, next to the input") << BatchMode::oneOutputPerInput << true << somewhere << 0
                                                     << QStringList{u"loading"_s, u"done[]"_s};
        // The folder is asked for before the inputs are gone through, so even an empty batch asks
        // once.
        QTest::addRow("separate, into a folder") << BatchMode::oneOutputPerInput << false << somewhere << 1
                                                 << QStringList{u"loading"_s, u"done[]"_s};
        // An empty answer is a cancelled panel, and that takes the batch back to idle, not to
        // cancelled.
        QTest::addRow("separate, folder panel cancelled") << BatchMode::oneOutputPerInput << false
                                                          << std::optional<QUrl>() << 1
                                                          << QStringList{u"loading"_s, u"idle"_s};
    }

    void emptyBatch()
    {
        QFETCH(BatchMode, mode);
        QFETCH(bool, saveToInputLocation);
        QFETCH(std::optional<QUrl>, folderAnswer);
        QFETCH(int, folderRequests);
        QFETCH(QStringList, stages);

        AppSettings::shared().setSaveToInputLocation(saveToInputLocation);
        // Declared before the pipeline, which is given a plain pointer to it, so that the panels
        // are destroyed last. The other tests with panels keep this order too.
        ScriptedPanels panels;
        panels.folderAnswer = folderAnswer;
        ConversionPipeline pipeline;
        pipeline.setPanels(&panels);
        QSignalSpy spy(&pipeline, &ConversionPipeline::stageChanged);
        QCoro::waitFor(pipeline.convertBatch({}, mode, false));

        QCOMPARE(describeAll(spy), stages);
        QCOMPARE(panels.folderRequests, folderRequests);
        QVERIFY(panels.saveRequests.isEmpty());
        QVERIFY(pipeline.completedOutputs().isEmpty());
    }

    // Into a chosen folder: the second "a" finds the first one's document there.
    void separateIntoChosenFolder()
    {
        useJobEchoBuilder();
        AppSettings::shared().setSaveToInputLocation(false);
        const QString dir = folder();
        const QString out = folder();
        const QString pdf = textPdf(dir, u"a.pdf"_s, {u"A page with more than twenty characters."_s});
        const QString image = png(dir, u"a.png"_s, {u"Another page of the same name"_s});

        ScriptedPanels panels;
        panels.folderAnswer = url(out);
        ConversionPipeline pipeline;
        pipeline.setPanels(&panels);
        QCoro::waitFor(pipeline.convertBatch({url(pdf), url(image)}, BatchMode::oneOutputPerInput, false));

        // Both inputs ask for a.docx, and the second gets a number after a space. The source names
        // in the jobs show which input each document came from.
        const QList<QUrl> outputs = {url(out + u"/a.docx"_s), url(out + u"/a 2.docx"_s)};
        QCOMPARE(pipeline.stage(), ConversionStage::done(outputs));
        QCOMPARE(panels.folderRequests, 1);
        QVERIFY(panels.saveRequests.isEmpty());
        QCOMPARE(job(outputs[0]).value(u"sourceFileName").toString(), u"a.pdf"_s);
        QCOMPARE(job(outputs[1]).value(u"sourceFileName").toString(), u"a.png"_s);
        QVERIFY(!QFile::exists(dir + u"/a.docx"_s));
    }

    // A failing input ends the batch; in separate mode what was written before stays.
    void failingInput_data()
    {
        QTest::addColumn<BatchMode>("mode");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("written");

        // The fourth and fifth inputs are good files; that they leave no document shows that the
        // batch ends at the third.
        const QStringList five = {u"1.pdf"_s, u"2.pdf"_s, u"3.txt"_s, u"4.pdf"_s, u"5.pdf"_s};
        QTest::addRow("unsupported third of five, separate")
            << BatchMode::oneOutputPerInput << five << unsupportedMessage << QStringList{u"1.docx"_s, u"2.docx"_s};
        // Merged, the first two inputs yield no document either, because building comes after the
        // last input has been read.
        QTest::addRow("unsupported third of five, merged")
            << BatchMode::mergeIntoOne << five << unsupportedMessage << QStringList{};
        QTest::addRow("second input without text")
            << BatchMode::oneOutputPerInput << QStringList{u"1.pdf"_s, u"blank.pdf"_s, u"3.pdf"_s} << noContentMessage
            << QStringList{u"1.docx"_s};
        QTest::addRow("merged, no text anywhere")
            << BatchMode::mergeIntoOne << QStringList{u"blank.pdf"_s, u"white.png"_s} << noContentMessage
            << QStringList{};
        // The extension is right but the content is not. The message is the same as for an
        // unsupported extension.
        QTest::addRow("not a PDF") << BatchMode::oneOutputPerInput << QStringList{u"1.pdf"_s, u"broken.pdf"_s}
                                   << unsupportedMessage << QStringList{u"1.docx"_s};
        QTest::addRow("not an image") << BatchMode::mergeIntoOne << QStringList{u"1.pdf"_s, u"broken.jpeg"_s}
                                      << unsupportedMessage << QStringList{};
    }

    void failingInput()
    {
        QFETCH(BatchMode, mode);
        QFETCH(QStringList, inputs);
        QFETCH(QString, message);
        QFETCH(QStringList, written);

        useJobEchoBuilder();
        const QString dir = folder();
        QList<QUrl> urls;
        // The name decides what a file contains, so the rows can list names alone: blank.pdf is a
        // page with nothing drawn on it, white.png an empty scan, names with broken or .txt hold
        // plain words, and the others become PDFs with text.
        for (const QString &name : inputs) {
            const QString path = dir + u'/' + name;
            if (name == u"blank.pdf"_s) {
                QVERIFY(PdfFixtures::writePdf(path, {[](QPainter &) {}}));
            } else if (name == u"white.png"_s) {
                QVERIFY(scannedPage({}).save(path));
            } else if (name.startsWith(u"broken"_s) || name.endsWith(u".txt"_s)) {
                QVERIFY(writeFile(path, "plain words, not a document\n"));
            } else {
                textPdf(dir, name, {u"Page of %1 with enough text on it."_s.arg(name)});
            }
            urls.append(url(path));
        }

        ConversionPipeline pipeline;
        QCoro::waitFor(pipeline.convertBatch(urls, mode, false));

        QCOMPARE(describe(pipeline.stage()), u"failed: "_s + message);
        QList<QUrl> expected;
        for (const QString &name : written) {
            expected.append(url(dir + u'/' + name));
            QVERIFY(QFile::exists(dir + u'/' + name));
        }
        QCOMPARE(pipeline.completedOutputs(), expected);
        // Counting the files catches a document that was written but not reported, which the
        // comparison of completedOutputs() would miss.
        QCOMPARE(QDir(dir).entryList({u"*.docx"_s}).size(), written.size());
    }

    // A builder that fails: its error output is the message.
    void builderFails()
    {
        // The doubled backslash reaches Python as a line break escape inside its string, so the
        // error output has two lines, and the message keeps both. The exit comes before the job is
        // read, so no document is written.
        useJobEchoBuilder(u"sys.stderr.write('Traceback: no room\\nat line 3'); sys.exit(1)"_s);
        const QString dir = folder();
        const QString pdf = textPdf(dir, u"x.pdf"_s, {u"Enough text for a text layer page."_s});

        ConversionPipeline pipeline;
        QCoro::waitFor(pipeline.convertBatch({url(pdf)}, BatchMode::oneOutputPerInput, false));
        QCOMPARE(describe(pipeline.stage()), u"failed: Document generation failed: Traceback: no room\nat line 3"_s);
        QVERIFY(pipeline.completedOutputs().isEmpty());
    }

    // Input from the clipboard goes through a save panel in the Documents folder; cancelling the
    // panel of the second input ends the batch idle, the first document written.
    void savePanelCancelledAtSecondInput()
    {
        useJobEchoBuilder();
        const QString dir = folder();
        const QString one = textPdf(dir, u"one.pdf"_s, {u"The first input has enough text."_s});
        const QString two = textPdf(dir, u"two.pdf"_s, {u"The second input has enough text."_s});

        ScriptedPanels panels;
        // One answer for two inputs: the second request finds none and counts as cancelled.
        panels.saveAnswers = {url(dir + u"/chosen.docx"_s)};
        ConversionPipeline pipeline;
        pipeline.setPanels(&panels);
        QSignalSpy stages(&pipeline, &ConversionPipeline::stageChanged);
        QCoro::waitFor(pipeline.convertBatch({url(one), url(two)}, BatchMode::oneOutputPerInput, true));

        // The second input has already reached buildingDocx when its panel is asked for, so that
        // stage stands before idle.
        QCOMPARE(describeAll(stages), (QStringList{u"loading"_s, u"extractingText(1,1)"_s, u"buildingDocx"_s,
                                                   u"extractingText(1,1)"_s, u"buildingDocx"_s, u"idle"_s}));
        QCOMPARE(pipeline.completedOutputs(), QList<QUrl>{url(dir + u"/chosen.docx"_s)});
        QVERIFY(QFile::exists(dir + u"/chosen.docx"_s));
        QCOMPARE(panels.folderRequests, 0);
        QCOMPARE(panels.saveRequests.size(), 2);
        for (const auto &request : std::as_const(panels.saveRequests)) {
            // For clipboard input the proposed name is not made from the input's name. The pattern
            // covers the whole string: groups of four, two and two digits, an underscore and six
            // more digits.
            QVERIFY2(QRegularExpression(u"^Scan-\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.docx$"_s)
                         .match(request.suggestedName)
                         .hasMatch(),
                     qPrintable(request.suggestedName));
            QCOMPARE(request.defaultDirectory, ConversionPipeline::documentsDirectory());
        }
    }

    // A merged batch from the clipboard, the save panel cancelled: nothing is written.
    void mergedSavePanelCancelled()
    {
        useJobEchoBuilder();
        // With this setting off and the last argument of convertBatch false, the batch asks where
        // to save, under a name made from the input and without a folder to start in. No answer is
        // scripted, so the panel counts as cancelled.
        AppSettings::shared().setSaveToInputLocation(false);
        const QString dir = folder();
        const QString pdf = textPdf(dir, u"Akte.pdf"_s, {u"The file holds enough text to read."_s});

        ScriptedPanels panels;
        ConversionPipeline pipeline;
        pipeline.setPanels(&panels);
        QCoro::waitFor(pipeline.convertBatch({url(pdf)}, BatchMode::mergeIntoOne, false));

        QCOMPARE(pipeline.stage(), ConversionStage::idle());
        QCOMPARE(panels.saveRequests.size(), 1);
        QCOMPARE(panels.saveRequests[0].suggestedName, u"Akte-zusammengefuehrt.docx"_s);
        QCOMPARE(panels.saveRequests[0].defaultDirectory, std::nullopt);
        QVERIFY(QDir(dir).entryList({u"*.docx"_s}).isEmpty());
    }

    // "saveToInputLocation" on at the start and switched off once the first document is
    // written: the second input goes through a save panel.
    void settingSwitchedDuringBatch()
    {
        useJobEchoBuilder();
        const QString dir = folder();
        const QString one = textPdf(dir, u"one.pdf"_s, {u"The first input has enough text."_s});
        const QString two = textPdf(dir, u"two.pdf"_s, {u"The second input has enough text."_s});

        ScriptedPanels panels;
        panels.saveAnswers = {url(dir + u"/elsewhere.docx"_s)};
        ConversionPipeline pipeline;
        pipeline.setPanels(&panels);
        // The setting is switched inside the signal, before the place for the second document is
        // decided. The condition picks the moment when just the first one is recorded.
        connect(&pipeline, &ConversionPipeline::completedOutputsChanged, this, [](const QList<QUrl> &outputs) {
            if (outputs.size() == 1) {
                AppSettings::shared().setSaveToInputLocation(false);
            }
        });
        QCoro::waitFor(pipeline.convertBatch({url(one), url(two)}, BatchMode::oneOutputPerInput, false));

        QCOMPARE(pipeline.stage(), ConversionStage::done({url(dir + u"/one.docx"_s), url(dir + u"/elsewhere.docx"_s)}));
        // A folder is asked for at the start of a batch, and at that time the setting was still
        // on. The second input therefore gets a save panel of its own.
        QCOMPARE(panels.folderRequests, 0);
        QCOMPARE(panels.saveRequests.size(), 1);
        QCOMPARE(panels.saveRequests[0].suggestedName, u"two.docx"_s);
        QCOMPARE(panels.saveRequests[0].defaultDirectory, std::nullopt);
    }

    // cancel() while a document is being built: the build finishes and is recorded; a merged
    // batch then ends done, a separate one cancelled at its next input.
    void cancelDuringBuild_data()
    {
        QTest::addColumn<BatchMode>("mode");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QStringList>("stages");
        QTest::addColumn<int>("written");

        // Both inputs have been read before the build starts, so no checkpoint is left that could
        // act on the cancel.
        QTest::addRow("merged") << BatchMode::mergeIntoOne << 2
                                << QStringList{u"loading"_s, u"extractingText(1,1)"_s, u"extractingText(1,1)"_s,
                                               u"buildingDocx"_s, u"done[in1-zusammengefuehrt.docx]"_s}
                                << 1;
        // The checkpoint before the second input acts on the cancel; the first document stays.
        QTest::addRow("separate, not the last input")
            << BatchMode::oneOutputPerInput << 2
            << QStringList{u"loading"_s, u"extractingText(1,1)"_s, u"buildingDocx"_s, u"cancelled"_s} << 1;
        // Without a next input nothing acts on the cancel any more, and the batch ends done.
        QTest::addRow("separate, the last input")
            << BatchMode::oneOutputPerInput << 1
            << QStringList{u"loading"_s, u"extractingText(1,1)"_s, u"buildingDocx"_s, u"done[in1.docx]"_s} << 1;
    }

    void cancelDuringBuild()
    {
        QFETCH(BatchMode, mode);
        QFETCH(int, inputs);
        QFETCH(QStringList, stages);
        QFETCH(int, written);

        // Keeps the builder running for half a second, so that the cancel queued below arrives
        // before it ends.
        useJobEchoBuilder(u"time.sleep(0.5)"_s);
        const QString dir = folder();
        QList<QUrl> urls;
        for (int i = 1; i <= inputs; ++i) {
            urls.append(url(textPdf(dir, u"in%1.pdf"_s.arg(i), {u"Input %1 has enough text on it."_s.arg(i)})));
        }

        ConversionPipeline pipeline;
        QSignalSpy spy(&pipeline, &ConversionPipeline::stageChanged);
        // The builder starts in the same turn of the event loop as the stage is set, so a cancel
        // queued from there arrives while it runs.
        connect(&pipeline, &ConversionPipeline::stageChanged, this, [&](const ConversionStage &stage) {
            if (stage == ConversionStage::buildingDocx()) {
                QTimer::singleShot(0, &pipeline, &ConversionPipeline::cancel);
            }
        });
        QCoro::waitFor(pipeline.convertBatch(urls, mode, false));

        QCOMPARE(describeAll(spy), stages);
        QCOMPARE(pipeline.completedOutputs().size(), written);
        QCOMPARE(QDir(dir).entryList({u"*.docx"_s}).size(), written);
    }

    // cancel() during the recognition of a page: the page is finished, the next one not begun.
    void cancelBetweenPages()
    {
        const QString dir = folder();
        const QString pdf = scannedPdf(dir, u"Stapel.pdf"_s, {{u"First scanned page"_s}, {u"Second scanned page"_s}});

        ConversionPipeline pipeline;
        QSignalSpy spy(&pipeline, &ConversionPipeline::stageChanged);
        connect(&pipeline, &ConversionPipeline::stageChanged, this, [&](const ConversionStage &stage) {
            // Matches the first of the two pages. The queued cancel takes effect before the
            // second, so runningOCR(2,2) must not appear and nothing is built.
            if (stage == ConversionStage::runningOCR(1, 2)) {
                QTimer::singleShot(0, &pipeline, &ConversionPipeline::cancel);
            }
        });
        QCoro::waitFor(pipeline.convertBatch({url(pdf)}, BatchMode::mergeIntoOne, false));

        QCOMPARE(describeAll(spy), (QStringList{u"loading"_s, u"runningOCR(1,2)"_s, u"cancelled"_s}));
        QVERIFY(QDir(dir).entryList({u"*.docx"_s}).isEmpty());
    }

    // A batch started while another waits for its save panel: the older one is cancelled, not
    // waited for, and leaves the shared state to the newer one.
    void supersededBatch()
    {
        useJobEchoBuilder();
        const QString dir = folder();
        const QString older = textPdf(dir, u"older.pdf"_s, {u"The older batch has enough text."_s});
        const QString newer = textPdf(dir, u"newer.pdf"_s, {u"The newer batch has enough text."_s});

        ScriptedPanels panels;
        panels.holdSave = true;
        // The older batch gets this path when the gate opens. As it then has a place to write to,
        // it is the checkpoint that must stop it and not a cancelled panel.
        panels.saveAnswers = {url(dir + u"/older.docx"_s)};
        ConversionPipeline pipeline;
        pipeline.setPanels(&panels);
        QSignalSpy spy(&pipeline, &ConversionPipeline::stageChanged);

        // The batch runs up to its first real wait before the call returns. A text PDF brings none
        // ahead of the panel, so the request is there on the next line without turning the event
        // loop.
        QCoro::Task<> first = pipeline.convertBatch({url(older)}, BatchMode::oneOutputPerInput, true);
        QCOMPARE(panels.saveRequests.size(), 1);
        spy.clear();

        // The newer batch saves next to its input and asks for no panel, so the closed gate does
        // not hold it. Its list of stages has no "cancelled" in it: the older batch gives way
        // without a report.
        QCoro::waitFor(pipeline.convertBatch({url(newer)}, BatchMode::oneOutputPerInput, false));
        QCOMPARE(describeAll(spy), (QStringList{u"loading"_s, u"extractingText(1,1)"_s, u"buildingDocx"_s,
                                                u"done[newer.docx]"_s}));

        spy.clear();
        QSignalSpy written(&pipeline, &ConversionPipeline::documentWritten);
        panels.openGate();
        // Lets the older batch run to its end first. Otherwise the checks below could pass simply
        // because it had not resumed yet.
        QCoro::waitFor(first);
        QVERIFY(spy.isEmpty());
        QVERIFY(written.isEmpty());
        QCOMPARE(pipeline.stage(), ConversionStage::done({url(dir + u"/newer.docx"_s)}));
        QCOMPARE(pipeline.completedOutputs(), QList<QUrl>{url(dir + u"/newer.docx"_s)});
        // The older batch stopped at its checkpoint before the export.
        QVERIFY(!QFile::exists(dir + u"/older.docx"_s));
    }

    // The pipeline goes away while a batch waits for a panel: the batch ends without touching it.
    void pipelineDestroyedWhileWaiting()
    {
        const QString dir = folder();
        const QString pdf = textPdf(dir, u"gone.pdf"_s, {u"The batch outlives its pipeline."_s});

        ScriptedPanels panels;
        panels.holdSave = true;
        panels.saveAnswers = {url(dir + u"/gone.docx"_s)};
        // On the heap, so that it can be destroyed in the middle of the batch. The panels the
        // batch waits on stay alive.
        auto pipeline = std::make_unique<ConversionPipeline>();
        pipeline->setPanels(&panels);
        QCoro::Task<> batch = pipeline->convertBatch({url(pdf)}, BatchMode::mergeIntoOne, true);
        pipeline.reset();
        // The batch resumes with a usable answer although its pipeline is gone, so it has to
        // notice that before it reports or exports anything.
        panels.openGate();
        QCoro::waitFor(batch);
        QVERIFY(!QFile::exists(dir + u"/gone.docx"_s));
    }

    // A separate batch of a scanned page with three blocks and an image with one: each chunk is
    // shown, and the documents carry the corrections.
    void refinementStages()
    {
        useJobEchoBuilder();
        const auto script = markingModel();
        const auto installed = AIScript::install(script);
        const QString dir = folder();
        QString pdf, image;
        threeAndOne(dir, pdf, image);

        ConversionPipeline pipeline;
        QSignalSpy stages(&pipeline, &ConversionPipeline::stageChanged);
        QCoro::waitFor(pipeline.convertBatch({url(pdf), url(image)}, BatchMode::oneOutputPerInput, false));

        // The three blocks of the scan make chunks 1 to 3, and the count starts again for the
        // image. Each input is recognized, refined and built before the next one begins.
        QCOMPARE(describeAll(stages),
                 (QStringList{u"loading"_s, u"runningOCR(1,1)"_s, u"refiningWithAI(1,3)"_s, u"refiningWithAI(2,3)"_s,
                              u"refiningWithAI(3,3)"_s, u"buildingDocx"_s, u"runningOCR(1,1)"_s,
                              u"refiningWithAI(1,1)"_s, u"buildingDocx"_s, u"done[Scan.docx, Note.docx]"_s}));
        const QStringList scan = jobTexts(url(dir + u"/Scan.docx"_s));
        QCOMPARE(scan.size(), 3);
        for (const QString &text : scan) {
            QVERIFY2(text.endsWith(u'!'), qPrintable(text));
        }
        // For an empty list value(0) gives an empty string, so a missing text fails the check
        // instead of stopping the test program.
        QVERIFY(jobTexts(url(dir + u"/Note.docx"_s)).value(0).endsWith(u'!'));
    }

    // "Finish without AI" during the second chunk: the first chunk's correction stays, the stage
    // goes straight to building, and the image is not refined; the batch ends done.
    void finishWithoutAI()
    {
        useJobEchoBuilder();
        const auto script = markingModel();
        // A reply takes 100 milliseconds, and the cancel below comes 20 after the second chunk is
        // shown, so it meets a request that is still open.
        script->delay = std::chrono::milliseconds(100);
        const auto installed = AIScript::install(script);
        const QString dir = folder();
        QString pdf, image;
        threeAndOne(dir, pdf, image);

        ConversionPipeline pipeline;
        QSignalSpy stages(&pipeline, &ConversionPipeline::stageChanged);
        connect(&pipeline, &ConversionPipeline::stageChanged, this, [&](const ConversionStage &stage) {
            if (stage == ConversionStage::refiningWithAI(2, 3)) {
                QTimer::singleShot(20, &pipeline, &ConversionPipeline::cancel);
            }
        });
        QCoro::waitFor(pipeline.convertBatch({url(pdf), url(image)}, BatchMode::oneOutputPerInput, false));

        // Building is listed twice for the scan: the cancel moves the stage there at once, and the
        // build then reports it again. The image goes from recognition to building without a
        // refinement stage.
        QCOMPARE(describeAll(stages),
                 (QStringList{u"loading"_s, u"runningOCR(1,1)"_s, u"refiningWithAI(1,3)"_s, u"refiningWithAI(2,3)"_s,
                              u"buildingDocx"_s, u"buildingDocx"_s, u"runningOCR(1,1)"_s, u"buildingDocx"_s,
                              u"done[Scan.docx, Note.docx]"_s}));
        // These are the first chunk and the interrupted second; the third and the image's block
        // were not sent.
        QCOMPARE(script->requests.size(), 2);
        const QStringList scan = jobTexts(url(dir + u"/Scan.docx"_s));
        QCOMPARE(scan.size(), 3);
        QVERIFY2(scan[0].endsWith(u'!'), qPrintable(scan[0]));
        QVERIFY2(!scan[1].endsWith(u'!') && !scan[2].endsWith(u'!'), qPrintable(scan.join(u'|')));
        QVERIFY(!jobTexts(url(dir + u"/Note.docx"_s)).value(0).endsWith(u'!'));

        // The next batch refines again.
        stages.clear();
        // The handler above waits for chunk 2 of 3, which a single image does not reach, so
        // nothing cancels this batch.
        QCoro::waitFor(pipeline.convertBatch({url(image)}, BatchMode::oneOutputPerInput, false));
        QVERIFY2(describeAll(stages).contains(u"refiningWithAI(1,1)"_s), qPrintable(describeAll(stages).join(u' ')));
    }

    // A batch started while another's refinement runs: the older refinement runs to its end
    // without showing anything and its batch writes nothing; "Finish without AI" in the newer
    // batch stops the newer refinement even when the older one ends first.
    void newBatchDuringRefinement()
    {
        useJobEchoBuilder();
        const auto script = markingModel();
        // One delay per request, in order: 150 milliseconds for the older batch, 1000 for the
        // newer. The cancel at 500 falls after the first reply and before the second.
        script->delays = {std::chrono::milliseconds(150), std::chrono::milliseconds(1000)};
        const auto installed = AIScript::install(script);
        const QString dir = folder();
        const QString older = png(dir, u"older.png"_s, {u"Keys at the caretaker"_s});
        const QString newer = textPdf(dir, u"newer.pdf"_s, {u"The newer batch has enough text."_s});

        ConversionPipeline pipeline;
        QSignalSpy stages(&pipeline, &ConversionPipeline::stageChanged);
        QCoro::Task<> first = pipeline.convertBatch({url(older)}, BatchMode::oneOutputPerInput, false);
        // Turns the event loop until the page is recognized and the older refinement has begun. A
        // newer batch started sooner would stop the older one before its refinement.
        QTRY_COMPARE(pipeline.stage(), ConversionStage::refiningWithAI(1, 1));
        stages.clear();

        // Finish without AI once the older refinement is over and the newer one still runs.
        QTimer::singleShot(500, &pipeline, &ConversionPipeline::cancel);
        QCoro::waitFor(pipeline.convertBatch({url(newer)}, BatchMode::oneOutputPerInput, false));
        QCOMPARE(describeAll(stages), (QStringList{u"loading"_s, u"extractingText(1,1)"_s, u"refiningWithAI(1,1)"_s,
                                                   u"buildingDocx"_s, u"buildingDocx"_s, u"done[newer.docx]"_s}));
        QCoro::waitFor(first);
        QCOMPARE(script->requests.size(), 2);
        // The text has no "!" at its end, because the newer refinement was cut off before its
        // reply.
        QCOMPARE(jobTexts(url(dir + u"/newer.docx"_s)), QStringList{u"The newer batch has enough text."_s});
        QVERIFY(!QFile::exists(dir + u"/older.docx"_s));
        QCOMPARE(pipeline.stage(), ConversionStage::done({url(dir + u"/newer.docx"_s)}));
    }

    // A scanned page refined through an OpenAI-compatible server on this machine: the small
    // correction is in the document, the large one is not.
    void refinementThroughLocalServer()
    {
        LoopbackHTTPServer server;
        // Wrapped in a code fence, as models like to answer.
        const QString fixes = u"```json\n[{\"index\": 0, \"text\": \"Invoice for the garden works\"}, "
                              u"{\"index\": 1, \"text\": \"Something else entirely, never written\"}]\n```"_s;
        const QJsonObject message{{u"role"_s, u"assistant"_s}, {u"content"_s, fixes}};
        const QJsonObject answer{{u"choices"_s, QJsonArray{QJsonObject{{u"message"_s, message}}}}};
        // The reply has the shape of a chat completion: the corrections are a JSON text of their
        // own inside choices[0].message.content.
        server.setResponse(200, QJsonDocument(answer).toJson(QJsonDocument::Compact));
        AppSettings &settings = AppSettings::shared();
        settings.setAiRefinementEnabled(true);
        settings.setAiMethod(AIMethod::ollamaOpenWebUI);
        settings.setAiOllamaBaseURL(server.baseURL().toString());
        settings.setAiOllamaModel(u"local-test-model"_s);
        const QString dir = folder();
        // The spacing of 400 pixels makes two separate blocks, which the indexes 0 and 1 of the
        // reply refer to.
        const QString pdf =
            scannedPdf(dir, u"Rechnung.pdf"_s, {{u"Invoice for the garden work"_s, u"Payment within thirty days"_s}}, 400);

        ConversionPipeline pipeline;
        QSignalSpy stages(&pipeline, &ConversionPipeline::stageChanged);
        QCoro::waitFor(pipeline.convertBatch({url(pdf)}, BatchMode::oneOutputPerInput, false));

        // Without the limit that markingModel() sets, both blocks go out in one request, hence a
        // single chunk.
        QCOMPARE(describeAll(stages), (QStringList{u"loading"_s, u"runningOCR(1,1)"_s, u"refiningWithAI(1,1)"_s,
                                                   u"buildingDocx"_s, u"done[Rechnung.docx]"_s}));
        QCOMPARE(server.requests().size(), 1);
        const LoopbackHTTPServer::Request &request = server.requests()[0];
        QCOMPARE(request.target, "/v1/chat/completions");
        QVERIFY(!request.hasHeader("Authorization"));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body.value(u"model").toString(), u"local-test-model"_s);
        const QJsonArray messages = body.value(u"messages").toArray();
        QCOMPARE(messages.at(0).toObject().value(u"content").toString(), AIRefinementService::refinementSystemPrompt());
        // A block is one line of the prompt: its index, its kind in German although the interface
        // is in English, and its text. The responder of markingModel() cuts at the "): " seen
        // here.
        QCOMPARE(messages.at(1).toObject().value(u"content").toString(),
                 u"[0] (Flie\u00dftext): Invoice for the garden work\n[1] (Flie\u00dftext): Payment within thirty days"_s);

        const QStringList texts = paragraphs(url(dir + u"/Rechnung.docx"_s));
        // The first correction adds one letter and is taken; the second replaces the whole line,
        // so the recognized text stays. On a list, contains() compares whole paragraphs, so these
        // two have to match to the letter.
        QVERIFY2(texts.contains(u"Invoice for the garden works"_s), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(u"Payment within thirty days"_s), qPrintable(texts.join(u'|')));
        QVERIFY(!mentions(texts, u"never written"_s));
    }
};

// Supplies main() with the application object whose event loop the timers and coroutines need. The
// moc output is included after it because the classes with Q_OBJECT are defined here and not in a
// header.
QTEST_MAIN(TestConversionPipeline)
#include "tst_ConversionPipeline.moc"
