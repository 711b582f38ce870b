/*
 * Runs the document export end to end and checks what it hands over, what it produces and how it
 * fails. One group of tests puts a shell script in the interpreter's place and inspects the
 * recorded job file and arguments; the other runs the real Python builders and reads their
 * documents back, directly and through LibreOffice. Both start from the same sample result, and
 * the expected paragraphs mirror it block by block, so the two must change together. The resource
 * folder override and TMPDIR are process-wide state: the tests set them before exporting and put
 * them back afterwards, and cleanup() checks after each run that no job file stayed behind.
 */
#include "Engine/DocxExporter.h"
#include "Engine/ProcessRunner.h"
#include "Engine/ResourceLocator.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Models/SystemError.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets these enums travel through QVariant, which is how QTest::addColumn and QFETCH carry the
// values of a data row.
Q_DECLARE_METATYPE(OutputFormat)
Q_DECLARE_METATYPE(PageFormat)
Q_DECLARE_METATYPE(PageOrientation)

namespace {

// Answers an empty array when the file cannot be opened, so a missing file and an empty one look
// the same to callers. Where the difference matters, existence is checked separately.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates or replaces a file together with its parent folders. A failed QVERIFY2 returns from this
// helper alone: the test is marked as failed, but the calling code runs on.
void writeFile(const QString &path, const QByteArray &data, bool executable = false)
{
    // Callers name nested paths inside a fresh temporary folder, such as Scripts/rtf_builder.py;
    // without the parent folders the open below would fail.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(data);
    file.close();
    if (executable) {
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
}

// A missing file, malformed JSON and a top level that is not an object all give an empty object,
// so the comparisons in the tests fail on absent values instead of crashing here.
QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// The raw value serves as file suffix and as part of folder names, as in build-rtf/Quarterly
// Report.rtf.
QString extension(OutputFormat format)
{
    return Enums::rawValue(format);
}

// All eight sizes differ, so a style that received another one's setting shows up in
// verifyStyles(). 13.5 and 10.5 check that half points survive, and h6 is the one heading style
// that is not bold.
TypographySettings sampleTypography()
{
    const auto heading = [](double size, bool bold) {
        return TextStyleSetting{.fontName = u"DejaVu Serif"_s, .fontSize = size, .bold = bold};
    };
    return {.h1 = heading(26, true),
            .h2 = heading(20, true),
            .h3 = heading(16, true),
            .h4 = heading(13.5, true),
            .h5 = heading(12, true),
            .h6 = heading(11, false),
            .body = {.fontName = u"DejaVu Sans"_s, .fontSize = 10.5, .bold = false},
            .small = {.fontName = u"DejaVu Sans"_s, .fontSize = 8, .bold = false}};
}

// A plain block; sampleResult() sets flags on the returned copy where it needs them.
TextBlock body(const QString &text, BlockAlignment alignment = BlockAlignment::left)
{
    TextBlock block;
    block.text = text;
    block.alignment = alignment;
    return block;
}

// With std::nullopt as level the block is still a heading but carries no level; the builders are
// expected to treat it as level 1. The block is bold by its own flag, which is why "Sixth level"
// is expected bold although the h6 style is not.
TextBlock heading(const QString &text, std::optional<int> level, BlockAlignment alignment = BlockAlignment::left)
{
    TextBlock block = body(text, alignment);
    block.isHeading = block.isBold = true;
    block.relativeFontSize = 1.8;
    block.headingLevel = level;
    return block;
}

// Three pages: every heading level, the alignments and character flags, small text, text that
// XML cannot carry, and an empty page at the end.
ConversionResult sampleResult()
{
    TextBlock boldItalic = body(u"Bold and italic words"_s, BlockAlignment::right);
    boldItalic.isBold = boldItalic.isItalic = true;
    TextBlock underlinedStruck = body(u"Underlined and struck through"_s);
    underlinedStruck.isUnderline = underlinedStruck.isStrikethrough = true;
    TextBlock raised = body(u"Raised note"_s);
    raised.isSuperscript = true;
    TextBlock lowered = body(u"Lowered index"_s);
    lowered.isSubscript = true;
    TextBlock small = body(u"Small print at the foot"_s);
    small.isSmallText = true;
    small.relativeFontSize = 0.7;

    // This page has a source file name and no OCR, the next one the opposite, so the job file is
    // checked with both values and with the optional name present and absent. In the last block
    // "\f" is a form feed followed by "feed": once the control characters are dropped, "Formfeed
    // and bell vanish" remains.
    ExtractedPage first{.pageNumber = 1,
                        .blocks = {heading(u"Quarterly Report"_s, 1, BlockAlignment::center),
                                   heading(u"Größe und Maße"_s, 2),
                                   body(u"Plain body text with Umlaute äöü, the euro sign € and a dash –."_s,
                                        BlockAlignment::justify),
                                   boldItalic, underlinedStruck, raised, lowered, small,
                                   body(u"Form\ffeed and bell\u0007 vanish"_s, BlockAlignment::center)},
                        .usedOCR = false,
                        .sourceFileName = u"first.pdf"_s};
    ExtractedPage second{.pageNumber = 2,
                         .blocks = {heading(u"Third level"_s, 3), heading(u"Fourth level"_s, 4),
                                    heading(u"Fifth level"_s, 5), heading(u"Sixth level"_s, 6),
                                    heading(u"Heading without level"_s, std::nullopt),
                                    body(u"Second page body."_s)},
                         .usedOCR = true,
                         .sourceFileName = std::nullopt};
    // A page without blocks must still take up a page, so readers are expected to find one empty
    // paragraph that starts it.
    ExtractedPage third{.pageNumber = 3, .blocks = {}, .usedOCR = true, .sourceFileName = std::nullopt};
    return {.sourceFileName = u"first"_s,
            .pages = {first, second, third},
            .detectedFormat = std::nullopt,
            .detectedOrientation = std::nullopt};
}

// What a reader should find for sampleResult(): style, outline level, text, alignment, flags and
// whether the paragraph starts a page.
struct ExpectedParagraph {
    // The style name as the reader script reports it, which is also the key under which
    // verifyStyles() looks up the style.
    QString style;
    int outlineLevel;  // 0 for none
    QString text;
    QString alignment;
    QStringList flags; // of bold, italic, underline, strike, superscript, subscript
    // Defaults to false so that just the rows that open a new page have to name it.
    bool pageBreakBefore = false;
};

// Sixteen entries in reading order: nine blocks of page one, six of page two and the empty
// paragraph that stands for page three. Entries are matched by position, so a block added to
// sampleResult() needs its entry at the same place. Page breaks fall on the first paragraph of
// pages two and three; page one needs none.
QList<ExpectedParagraph> expectedParagraphs()
{
    return {
        {u"Heading 1"_s, 1, u"Quarterly Report"_s, u"center"_s, {u"bold"_s}},
        {u"Heading 2"_s, 2, u"Größe und Maße"_s, u"left"_s, {u"bold"_s}},
        {u"Normal"_s, 0, u"Plain body text with Umlaute äöü, the euro sign € and a dash –."_s, u"justify"_s, {}},
        {u"Normal"_s, 0, u"Bold and italic words"_s, u"right"_s, {u"bold"_s, u"italic"_s}},
        {u"Normal"_s, 0, u"Underlined and struck through"_s, u"left"_s, {u"underline"_s, u"strike"_s}},
        {u"Normal"_s, 0, u"Raised note"_s, u"left"_s, {u"superscript"_s}},
        {u"Normal"_s, 0, u"Lowered index"_s, u"left"_s, {u"subscript"_s}},
        {u"Small Text"_s, 0, u"Small print at the foot"_s, u"left"_s, {}},
        {u"Normal"_s, 0, u"Formfeed and bell vanish"_s, u"center"_s, {}},
        {u"Heading 3"_s, 3, u"Third level"_s, u"left"_s, {u"bold"_s}, true},
        {u"Heading 4"_s, 4, u"Fourth level"_s, u"left"_s, {u"bold"_s}},
        {u"Heading 5"_s, 5, u"Fifth level"_s, u"left"_s, {u"bold"_s}},
        {u"Heading 6"_s, 6, u"Sixth level"_s, u"left"_s, {u"bold"_s}},
        {u"Heading 1"_s, 1, u"Heading without level"_s, u"left"_s, {u"bold"_s}},
        {u"Normal"_s, 0, u"Second page body."_s, u"left"_s, {}},
        {u"Normal"_s, 0, QString(), u"left"_s, {}, true},
    };
}

// These names are both the keys in the reader's JSON and the entries of ExpectedParagraph::flags.
// verifyParagraphs() goes through the whole list, so a flag that is set without being expected
// fails as well.
const QStringList allFlags = {u"bold"_s, u"italic"_s, u"underline"_s, u"strike"_s, u"superscript"_s, u"subscript"_s};

// A resources folder of the test's own: a shell script stands in for the interpreter, records
// how it was called and a copy of the job file, and runs the "builder" as a shell script.
class StandInResources
{
public:
    // Which piece is left out or spoiled. The first three decide which files are written; the last
    // writes the interpreter without its execute bit.
    enum Parts { everything, noInterpreter, noScripts, interpreterNotExecutable };

    // `builder` is the shell code that every format's script will hold. The interpreter script
    // receives "-s", the builder's path and the job file's path as $1 to $3. It copies the job
    // file because the exporter deletes the original, and it ends with exec so that the builder's
    // exit status and error output become those of the process.
    explicit StandInResources(const QByteArray &builder = "exit 0\n", Parts parts = everything)
    {
        if (parts != noInterpreter) {
            writeFile(interpreter(),
                      "#!/bin/sh\n"
                      "here=$(dirname \"$0\")\n"
                      "printf '%s\\n' \"$@\" > \"$here/arguments.txt\"\n"
                      "printf '%s' \"$PYTHONHOME\" > \"$here/pythonhome.txt\"\n"
                      "cp \"$3\" \"$here/job.json\"\n"
                      "exec /bin/sh \"$2\" \"$3\"\n",
                      parts != interpreterNotExecutable);
        }
        if (parts != noScripts) {
            // Every format gets its script under the name the exporter asks for, so a test can
            // pick its format freely.
            for (const OutputFormat format : Enums::allCases<OutputFormat>()) {
                writeFile(path(u"Scripts/"_s + DocxExporter::builderScriptName(format)), builder);
            }
        }
        // The override is global, so one instance at a time can be in effect, and it has to be
        // constructed before the export under test begins.
        ResourceLocator::overrideResourcesURL(QUrl::fromLocalFile(m_root.path()));
    }
    // Returns to the real resources. This body runs before m_root is destroyed, so the override
    // does not outlive the folder it points to.
    ~StandInResources() { ResourceLocator::overrideResourcesURL(std::nullopt); }

    QString path(const QString &relative) const { return m_root.filePath(relative); }
    QString interpreter() const { return path(u"PythonRuntime/runtime/bin/python3"_s); }
    // The script writes its records next to itself, so they are found in the interpreter's own
    // folder.
    QString binFile(const QString &name) const { return path(u"PythonRuntime/runtime/bin/"_s + name); }
    // arguments.txt is the first thing the script writes; its existence shows that the process was
    // started.
    bool interpreterRan() const { return QFileInfo::exists(binFile(u"arguments.txt"_s)); }
    // The parsed copy serves for comparing values, rawJob() for how they are written. Both are
    // empty if the interpreter did not run.
    QJsonObject job() const { return readJson(binFile(u"job.json"_s)); }
    QByteArray rawJob() const { return readFile(binFile(u"job.json"_s)); }
    QStringList arguments() const
    {
        // The script prints a newline after each argument, so the split leaves an empty last piece
        // that has to be skipped. An empty argument would be dropped in the same way.
        return QString::fromUtf8(readFile(binFile(u"arguments.txt"_s))).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_root;
};

} // namespace

// Slots ending in _data fill the rows for the slot of the same name. Tests that create a
// StandInResources see the shell script; those that do not, such as builders(), work with the real
// interpreter and scripts.
class TestDocxExporter : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and kept until the program ends, so each test has to choose file names
    // that do not collide with those of another.
    QTemporaryDir m_temp;
    // The folder TMPDIR points to, set once in initTestCase(). Apart from job files nothing is
    // expected to match the name pattern there.
    QString m_jobFolder;
    // Numbers the output folders of convertWithOffice(), so that a file from an earlier conversion
    // cannot pass for the result of a later one.
    int m_officeRuns = 0;

    QUrl target(const QString &name) const { return QUrl::fromLocalFile(m_temp.filePath(name)); }

    // Exports sampleResult() with the sample typography. Exceptions pass through to the caller,
    // which the failure tests rely on.
    void exportSample(OutputFormat format, const QUrl &to, PageFormat pageFormat = PageFormat::a4,
                      PageOrientation orientation = PageOrientation::portrait,
                      const std::optional<QUrl> &templateURL = std::nullopt)
    {
        DocxExporter::exportDocument(sampleResult(), pageFormat, orientation, sampleTypography(), format, templateURL,
                                     to);
    }

    // Hidden and system entries are listed too, so a leftover job file is found whatever its
    // attributes.
    QStringList jobFilesLeft() const
    {
        return QDir(m_jobFolder).entryList({u"pagora-*"_s}, QDir::Files | QDir::Hidden | QDir::System);
    }

    // Runs the shipped interpreter as the builders are run.
    ProcessRunner::Result runPython(const QStringList &arguments) const
    {
        // Puts "-s" in front and uses the bundled environment, the same call
        // builderIsCalledAsDesigned() expects of the exporter. The path comes from
        // ResourceLocator, so no StandInResources may be alive here, or its shell script would run
        // instead.
        return ProcessRunner::run(
            QUrl::fromLocalFile(ResourceLocator::resourcePath(ResourceLocator::pythonInterpreterPath)),
            QStringList{u"-s"_s} + arguments, ProcessRunner::bundledPythonEnvironment());
    }

    // Lets a Python script read the document and write what it found as JSON next to it. A failed
    // run is reported as a warning and then usually ends in an empty object, so the caller's
    // comparisons fail. Because of the extra file, any check of the folder's contents has to come
    // first.
    QJsonObject summary(const QString &document)
    {
        const QString out = document + u".summary.json"_s;
        const auto result = runPython({TestSupport::dataPath(u"builders/read_document.py"_s), document, out});
        if (result.status != 0) {
            qWarning().noquote() << result.errorOutput;
        }
        return readJson(out);
    }

    // Converts with LibreOffice headless into `format` ("pdf", "odt"); answers the new file's path.
    QString convertWithOffice(const QString &document, const QString &format)
    {
        // The first call writes to office-1, the second to office-2 and so on.
        const QString outDir = m_temp.filePath(u"office-%1"_s.arg(++m_officeRuns));
        // A profile of this test's own, so that parallel test programs never share one.
        const QString profile = QUrl::fromLocalFile(m_temp.filePath(u"office-profile"_s)).toString();
        // PAGORA_SOFFICE has to expand to a string literal, because QStringLiteral builds its data
        // at compile time.
        const auto result = ProcessRunner::run(QUrl::fromLocalFile(QStringLiteral(PAGORA_SOFFICE)),
                                               {u"-env:UserInstallation="_s + profile, u"--headless"_s,
                                                u"--convert-to"_s, format, u"--outdir"_s, outDir, document},
                                               std::nullopt);
        // LibreOffice keeps the base name and changes the suffix. completeBaseName() cuts at the
        // last dot, so "Quarterly Report.docx" is looked for as "Quarterly Report.odt".
        const QString converted = QDir(outDir).filePath(QFileInfo(document).completeBaseName() + u'.' + format);
        // The file is checked besides the status, since an exit status of zero does not prove that
        // a document was written. The path is returned either way; reading it later yields nothing
        // and the test fails there, with this warning as the explanation.
        if (result.status != 0 || !QFileInfo::exists(converted)) {
            qWarning().noquote() << "LibreOffice failed:" << result.status << result.errorOutput;
        }
        return converted;
    }

    // Extracts the text by way of a file beside the PDF. Without pdftotext on the search path the
    // answer is empty, which makes the callers' contains() checks fail rather than be skipped.
    QString pdfText(const QString &pdf) const
    {
        const QString text = pdf + u".txt"_s;
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        if (pdftotext.isEmpty()) {
            return {};
        }
        // UTF-8 is asked for explicitly because the result is decoded as such below, and the
        // sample text holds Umlaute, a euro sign and a dash.
        ProcessRunner::run(QUrl::fromLocalFile(pdftotext), {u"-enc"_s, u"UTF-8"_s, pdf, text}, std::nullopt);
        return QString::fromUtf8(readFile(text));
    }

    // Compares the reader's paragraphs with expectedParagraphs() one by one. Page breaks can be
    // left out, as is done for documents that went through LibreOffice; there the PDF's page count
    // covers them.
    static void verifyParagraphs(const QJsonArray &paragraphs, bool checkPageBreaks)
    {
        const auto expected = expectedParagraphs();
        // Comes first so that the loop does not run past the end of the shorter list.
        QCOMPARE(paragraphs.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QJsonObject actual = paragraphs[i].toObject();
            const ExpectedParagraph &want = expected[i];
            const QByteArray where = "paragraph " + QByteArray::number(i) + " (" + want.text.toUtf8() + ")";
            // Builds the failure message from the whole paragraph as compact JSON, so that a wrong
            // field can be seen together with its neighbours.
            const auto differs = [&](const char *field) {
                return QByteArray(where + ": " + field + " is " + QJsonDocument(actual).toJson(QJsonDocument::Compact));
            };
            QVERIFY2(actual[u"style"_s].toString() == want.style, differs("style").constData());
            QVERIFY2(actual[u"outlineLevel"_s].toInt() == want.outlineLevel, differs("outlineLevel").constData());
            QVERIFY2(actual[u"text"_s].toString() == want.text, differs("text").constData());
            QVERIFY2(actual[u"alignment"_s].toString() == want.alignment, differs("alignment").constData());
            for (const QString &flag : allFlags) {
                // Compares both ways: an expected flag must be set and any other must be false or
                // absent, since toBool() turns an absent value into false.
                QVERIFY2(actual[flag].toBool() == want.flags.contains(flag), differs(qPrintable(flag)).constData());
            }
            if (checkPageBreaks) {
                QVERIFY2(actual[u"pageBreakBefore"_s].toBool() == want.pageBreakBefore,
                         differs("pageBreakBefore").constData());
            }
        }
    }

    // RTF is read as text: seven-bit throughout, the heading styles in the style sheet, the rest
    // as Unicode escapes.
    static void verifyRtfText(const QByteArray &rtf, int width, int height)
    {
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi"));
        QVERIFY(rtf.trimmed().endsWith('}'));
        for (const char byte : rtf) {
            // Newline is the one control character allowed. Bytes from 0x80 up fail whether char
            // is signed or not: signed they are negative and below 0x20, unsigned they are above
            // 0x7e.
            QVERIFY2(byte == '\n' || (byte >= 0x20 && byte < 0x7f), "only printable seven-bit text");
        }
        // RTF gives paper sizes in twentieths of a point, the same unit as the job file, so the
        // numbers appear unchanged: 20160 by 12240 for Legal landscape.
        QVERIFY(rtf.contains(QByteArray("\\paperw" + QByteArray::number(width) + "\\paperh" + QByteArray::number(height))));
        for (int level = 1; level <= 6; ++level) {
            // Outline levels in RTF count from zero, so heading 1 is expected as
            // "{\s1\outlinelevel0" and heading 6 as "{\s6\outlinelevel5".
            const QByteArray style = "{\\s" + QByteArray::number(level) + "\\outlinelevel" + QByteArray::number(level - 1);
            QVERIFY2(rtf.contains(style), style.constData());
            QVERIFY(rtf.contains(QByteArray(" heading " + QByteArray::number(level) + ";}")));
        }
        QVERIFY(rtf.contains(" Small Text;}"));
        // Each character outside ASCII becomes its decimal code followed by "?", the substitute
        // for readers without Unicode: ö is 246 and ß is 223, and in the next line € is 8364 and
        // the dash 8211.
        QVERIFY(rtf.contains("Gr\\u246?\\u223?e und Ma\\u223?e"));
        QVERIFY(rtf.contains("euro sign \\u8364? and a dash \\u8211?."));
        QVERIFY(rtf.contains("{Formfeed and bell vanish}"));
        QVERIFY(rtf.contains("{\\b\\i Bold and italic words}"));
        QVERIFY(rtf.contains("{\\super Raised note}"));
        QVERIFY(rtf.contains("{\\sub Lowered index}"));
        // Pages two and three each start with a paragraph that breaks the page; the first page
        // must not, or the document would open with a blank one.
        QCOMPARE(rtf.count("\\pagebb"), 2);
    }

    // Checks font, size and weight of the eight styles against sampleTypography(). It suits
    // documents built without a template, since a template's own styles take precedence over the
    // typography.
    static void verifyStyles(const QJsonObject &styles)
    {
        const TypographySettings typography = sampleTypography();
        const QList<std::pair<QString, TextStyleSetting>> expected = {
            {u"Heading 1"_s, typography.h1}, {u"Heading 2"_s, typography.h2}, {u"Heading 3"_s, typography.h3},
            {u"Heading 4"_s, typography.h4}, {u"Heading 5"_s, typography.h5}, {u"Heading 6"_s, typography.h6},
            {u"Normal"_s, typography.body},  {u"Small Text"_s, typography.small}};
        for (const auto &[name, setting] : expected) {
            const QJsonObject style = styles[name].toObject();
            // Names the missing style; otherwise its absence would surface as a confusing font
            // mismatch.
            QVERIFY2(!style.isEmpty(), qPrintable(name));
            QCOMPARE(style[u"font"_s].toString(), setting.fontName);
            QCOMPARE(style[u"size"_s].toDouble(), setting.fontSize);
            QCOMPARE(style[u"bold"_s].toBool(), setting.bold);
        }
        for (int level = 1; level <= 6; ++level) {
            // The reader reports levels counted from one, unlike the RTF source, so "Heading 3" is
            // expected to have level 3.
            QCOMPARE(styles[u"Heading %1"_s.arg(level)].toObject()[u"outlineLevel"_s].toInt(), level);
        }
    }

private Q_SLOTS:
    // Runs once before all tests. m_temp was created together with the test object, before TMPDIR
    // changes, so it does not lie inside the job folder.
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_temp.isValid());
        // Job files go to a folder of this test's own, so that "none left behind" can be checked.
        m_jobFolder = m_temp.filePath(u"job-files"_s);
        QVERIFY(QDir().mkpath(m_jobFolder));
        // On Unix QDir::tempPath() follows this variable. The comparison after it makes sure that
        // the redirection works, since otherwise the search for leftover job files would look in
        // the wrong folder and find nothing.
        qputenv("TMPDIR", m_jobFolder.toLocal8Bit());
        QCOMPARE(QDir::tempPath(), m_jobFolder);
        // failures() compares complete English messages, so the language must not depend on the
        // machine.
        AppSettings::shared().setAppLanguageRaw(u"en"_s);
    }

    // Runs after every test and every data row, including failed ones, so a leftover job file is
    // reported with the row that caused it.
    void cleanup()
    {
        ResourceLocator::overrideResourcesURL(std::nullopt);
        QCOMPARE(jobFilesLeft(), QStringList());
    }

    // The job file

    void jobFilePageSize_data()
    {
        QTest::addColumn<PageFormat>("pageFormat");
        QTest::addColumn<PageOrientation>("orientation");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Sizes are in twentieths of a point, 1440 to the inch. A4 is 210 mm wide: 210 / 25.4 *
        // 1440 = 11905.5, rounded to 11906. Letter is 8.5 inches: 8.5 * 1440 = 12240. Landscape
        // swaps width and height.
        QTest::addRow("A4 portrait") << PageFormat::a4 << PageOrientation::portrait << 11906 << 16838;
        QTest::addRow("A4 landscape") << PageFormat::a4 << PageOrientation::landscape << 16838 << 11906;
        QTest::addRow("A3 landscape") << PageFormat::a3 << PageOrientation::landscape << 23811 << 16838;
        QTest::addRow("Letter portrait") << PageFormat::letter << PageOrientation::portrait << 12240 << 15840;
        QTest::addRow("Legal landscape") << PageFormat::legal << PageOrientation::landscape << 20160 << 12240;
    }

    void jobFilePageSize()
    {
        QFETCH(PageFormat, pageFormat);
        QFETCH(PageOrientation, orientation);
        QFETCH(int, width);
        QFETCH(int, height);
        StandInResources resources;
        exportSample(OutputFormat::docx, target(u"out.docx"_s), pageFormat, orientation);
        const QJsonObject job = resources.job();
        // The default of -1 is returned when the key is missing or holds no whole number, and it
        // matches no page size.
        QCOMPARE(job[u"pageWidthDxa"_s].toInteger(-1), width);
        QCOMPARE(job[u"pageHeightDxa"_s].toInteger(-1), height);
        // Whole numbers in the file, not 11906.0.
        const QByteArray raw = resources.rawJob();
        // Looks at the raw bytes because the parsed job cannot show the difference: 11906.0 would
        // be read as 11906 too.
        QVERIFY(raw.contains(QByteArray("\"pageWidthDxa\":" + QByteArray::number(width))));
        QVERIFY(!raw.contains(QByteArray(QByteArray::number(width) + ".")));
    }

    void jobFileHoldsTheResult()
    {
        StandInResources resources;
        // A space and an Umlaut in the name show that outputPath is a plain local path and not a
        // percent-encoded URL.
        const QUrl out = target(u"Bericht ü.docx"_s);
        exportSample(OutputFormat::docx, out);

        QVERIFY2(!resources.rawJob().contains('\n'), "written without pretty-printing");
        const QJsonObject job = resources.job();
        QStringList keys = job.keys();
        keys.sort();
        // The list is complete, so an additional key fails too. It also shows that templatePath is
        // left out when no template is given.
        QCOMPARE(keys, (QStringList{u"outputPath"_s, u"pageHeightDxa"_s, u"pageWidthDxa"_s, u"pages"_s,
                                    u"schemaVersion"_s, u"sourceFileName"_s, u"typography"_s}));
        QCOMPARE(job[u"schemaVersion"_s].toInteger(), 2);
        QCOMPARE(job[u"sourceFileName"_s].toString(), u"first"_s);
        QCOMPARE(job[u"outputPath"_s].toString(), out.toLocalFile());

        const QJsonArray pages = job[u"pages"_s].toArray();
        QCOMPARE(pages.size(), 3);
        const QJsonObject first = pages[0].toObject();
        QCOMPARE(first[u"sourceFileName"_s].toString(), u"first.pdf"_s);
        QCOMPARE(first[u"pageNumber"_s].toInteger(), 1);
        QCOMPARE(first[u"usedOCR"_s], QJsonValue(false));
        // Absent, not null.
        QVERIFY(!pages[1].toObject().contains(u"sourceFileName"_s));
        QCOMPARE(pages[1].toObject()[u"usedOCR"_s], QJsonValue(true));
        QCOMPARE(pages[2].toObject()[u"blocks"_s].toArray().size(), 0);

        const QJsonArray blocks = first[u"blocks"_s].toArray();
        const QJsonObject heading = blocks[0].toObject();
        // Comparing whole objects pins down every key of a block: flags that are off are written
        // as false, and nothing beyond these keys may appear.
        QCOMPARE(heading, (QJsonObject{{u"text"_s, u"Quarterly Report"_s}, {u"alignment"_s, u"center"_s},
                                       {u"isHeading"_s, true}, {u"isBold"_s, true}, {u"relativeFontSize"_s, 1.8},
                                       {u"isSmallText"_s, false}, {u"isItalic"_s, false},
                                       {u"isUnderline"_s, false}, {u"isStrikethrough"_s, false},
                                       {u"isSuperscript"_s, false}, {u"isSubscript"_s, false},
                                       {u"headingLevel"_s, 1}}));
        // The indexes follow the first page of sampleResult(): 2 is the plain text, 3 bold and
        // italic, 4 underlined and struck, 5 raised, 6 lowered, 7 small print, 8 the text with
        // control characters.
        const QJsonObject plain = blocks[2].toObject();
        QVERIFY(!plain.contains(u"headingLevel"_s));
        QCOMPARE(plain[u"alignment"_s].toString(), u"justify"_s);
        QCOMPARE(blocks[3].toObject()[u"isItalic"_s], QJsonValue(true));
        QCOMPARE(blocks[4].toObject()[u"isStrikethrough"_s], QJsonValue(true));
        QCOMPARE(blocks[5].toObject()[u"isSuperscript"_s], QJsonValue(true));
        QCOMPARE(blocks[6].toObject()[u"isSubscript"_s], QJsonValue(true));
        QCOMPARE(blocks[7].toObject()[u"isSmallText"_s], QJsonValue(true));
        QCOMPARE(blocks[7].toObject()[u"relativeFontSize"_s].toDouble(), 0.7);
        // The control characters reach the job file unchanged; removing them is left to the
        // builders, whose output is expected without them.
        QCOMPARE(blocks[8].toObject()[u"text"_s].toString(), u"Form\ffeed and bell\u0007 vanish"_s);
        // Block 4 of the second page is "Heading without level": a level that is not set leaves
        // the key out.
        QVERIFY(!pages[1].toObject()[u"blocks"_s].toArray()[4].toObject().contains(u"headingLevel"_s));

        const QJsonObject typography = job[u"typography"_s].toObject();
        // QJsonObject keeps its keys sorted, so the expected list has to be alphabetical.
        QCOMPARE(typography.keys(), (QStringList{u"body"_s, u"h1"_s, u"h2"_s, u"h3"_s, u"h4"_s, u"h5"_s, u"h6"_s,
                                                 u"small"_s}));
        QCOMPARE(typography[u"h4"_s].toObject(),
                 (QJsonObject{{u"fontName"_s, u"DejaVu Serif"_s}, {u"fontSize"_s, 13.5}, {u"bold"_s, true}}));
        QCOMPARE(typography[u"small"_s].toObject(),
                 (QJsonObject{{u"fontName"_s, u"DejaVu Sans"_s}, {u"fontSize"_s, 8}, {u"bold"_s, false}}));
    }

    void builderIsCalledAsDesigned()
    {
        StandInResources resources;
        exportSample(OutputFormat::rtf, target(u"out.rtf"_s));
        const QStringList arguments = resources.arguments();
        // Exactly the "-s" switch, the builder script and the job file. The switch keeps the
        // user's own site-packages away from the bundled Python.
        QCOMPARE(arguments.size(), 3);
        QCOMPARE(arguments[0], u"-s"_s);
        QCOMPARE(arguments[1], resources.path(u"Scripts/rtf_builder.py"_s));
        const QFileInfo jobFile(arguments[2]);
        QCOMPARE(jobFile.absolutePath(), m_jobFolder);
        // The name is "pagora-" and an upper-case UUID without braces. The prefix must agree with
        // the filter in jobFilesLeft(), or the check in cleanup() would find nothing to complain
        // about.
        QVERIFY2(QRegularExpression(u"^pagora-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json$"_s)
                     .match(jobFile.fileName())
                     .hasMatch(),
                 qPrintable(jobFile.fileName()));
        QVERIFY(!jobFile.exists());
        // Python's home is the runtime folder, one level above the bin folder that holds the
        // interpreter.
        QCOMPARE(QString::fromUtf8(readFile(resources.binFile(u"pythonhome.txt"_s))),
                 resources.path(u"PythonRuntime/runtime"_s));
    }

    void templatePathOnlyForWord_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<bool>("expected");
        QTest::addRow("docx with template") << OutputFormat::docx << true << true;
        QTest::addRow("docx without template") << OutputFormat::docx << false << false;
        QTest::addRow("rtf with template") << OutputFormat::rtf << true << false;
        QTest::addRow("odt with template") << OutputFormat::odt << true << false;
    }

    void templatePathOnlyForWord()
    {
        QFETCH(OutputFormat, format);
        QFETCH(bool, withTemplate);
        QFETCH(bool, expected);
        StandInResources resources;
        const QUrl templateURL = QUrl::fromLocalFile(m_temp.filePath(u"Firma.dotx"_s));
        exportSample(format, target(u"out."_s + extension(format)), PageFormat::a4, PageOrientation::portrait,
                     withTemplate ? std::optional(templateURL) : std::nullopt);
        const QJsonObject job = resources.job();
        // Without a usable template the key must be absent altogether, not present with an empty
        // value.
        QCOMPARE(job.contains(u"templatePath"_s), expected);
        if (expected) {
            QCOMPARE(job[u"templatePath"_s].toString(), templateURL.toLocalFile());
        }
    }

    // Failures

    void failures_data()
    {
        // `parts` and `kind` travel as int and are converted back in the test, so their enums need
        // no metatype declaration.
        QTest::addColumn<QByteArray>("builder");
        QTest::addColumn<int>("parts");
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("english");
        QTest::addRow("interpreter missing")
            << QByteArray("exit 0\n") << int(StandInResources::noInterpreter) << OutputFormat::docx
            << int(ConversionError::Kind::toolsMissing) << u"Python-Runtime"_s
            << u"A required tool is missing from the app bundle: Python-Runtime. Please reinstall the app."_s;
        QTest::addRow("Scripts folder missing")
            << QByteArray("exit 0\n") << int(StandInResources::noScripts) << OutputFormat::odt
            << int(ConversionError::Kind::toolsMissing) << u"odt_builder.py"_s
            << u"A required tool is missing from the app bundle: odt_builder.py. Please reinstall the app."_s;
        // Nothing on the error output: the payload falls back to "unknown error", so the message
        // does not end after the colon.
        QTest::addRow("status 1 without a word")
            << QByteArray("exit 1\n") << int(StandInResources::everything) << OutputFormat::docx
            << int(ConversionError::Kind::pythonFailed) << u"unknown error"_s
            << u"Document generation failed: unknown error"_s;
        // The doubled backslashes leave the escapes to the shell's printf, where \303\266 are the
        // two UTF-8 bytes of ö. Line breaks and the final newline have to arrive in the payload
        // untouched.
        QTest::addRow("traceback kept whole")
            << QByteArray("printf 'Traceback (most recent call last):\\n  File \"x.py\", line 1\\nValueError: "
                          "b\\303\\266se\\n' >&2\nexit 1\n")
            << int(StandInResources::everything) << OutputFormat::rtf << int(ConversionError::Kind::pythonFailed)
            << u"Traceback (most recent call last):\n  File \"x.py\", line 1\nValueError: böse\n"_s
            << u"Document generation failed: Traceback (most recent call last):\n  File \"x.py\", line "
               u"1\nValueError: böse\n"_s;
        // A status other than 1 counts as the same kind of failure.
        QTest::addRow("other status")
            << QByteArray("echo 'no space left' >&2\nexit 5\n") << int(StandInResources::everything)
            << OutputFormat::odt << int(ConversionError::Kind::pythonFailed) << u"no space left\n"_s
            << u"Document generation failed: no space left\n"_s;
    }

    void failures()
    {
        QFETCH(QByteArray, builder);
        QFETCH(int, parts);
        QFETCH(OutputFormat, format);
        QFETCH(int, kind);
        QFETCH(QString, payload);
        QFETCH(QString, english);
        StandInResources resources(builder, StandInResources::Parts(parts));
        try {
            exportSample(format, target(u"out."_s + extension(format)));
            QFAIL("the export succeeded");
        } catch (const ConversionError &error) {
            QCOMPARE(int(error.kind()), kind);
            QCOMPARE(error.payload(), payload);
            const auto english_texts = LocalizationManager::createFromSettings();
            QCOMPARE(error.errorDescription(*english_texts), english);
        }
        // A missing tool has to be noticed before anything is started. The row without scripts
        // gives this check its weight, as the interpreter is present there and could have run.
        if (kind == int(ConversionError::Kind::toolsMissing)) {
            QVERIFY(!resources.interpreterRan());
        }
    }

    void successIsTheBuildersWord()
    {
        // Status 0 is success; whether the document exists is the builder's business.
        StandInResources resources;
        exportSample(OutputFormat::docx, target(u"never-written.docx"_s));
        QVERIFY(resources.interpreterRan());
        QVERIFY(!QFileInfo::exists(target(u"never-written.docx"_s).toLocalFile()));
    }

    void interpreterThatCannotStart()
    {
        // The interpreter file exists, so this is not the missing-tool case: the failure comes
        // from starting the process and is expected as a SystemError.
        StandInResources resources("exit 0\n", StandInResources::interpreterNotExecutable);
        QVERIFY_THROWS_EXCEPTION(SystemError, exportSample(OutputFormat::docx, target(u"out.docx"_s)));
        // cleanup() checks that the job file is gone.
    }

    void jobFileThatCannotBeWritten()
    {
        StandInResources resources;
        // A file where the temporary folder should be: nothing can be created in it, not even by root.
        const QString notAFolder = m_temp.filePath(u"not-a-folder"_s);
        writeFile(notAFolder, "x");
        qputenv("TMPDIR", notAFolder.toLocal8Bit());
        // QVERIFY macros leave the function early when they fail; the guard restores TMPDIR in
        // that case too, so that later tests can create their job files.
        const auto restore = qScopeGuard([this] { qputenv("TMPDIR", m_jobFolder.toLocal8Bit()); });
        QVERIFY_THROWS_EXCEPTION(SystemError, exportSample(OutputFormat::docx, target(u"out.docx"_s)));
        QVERIFY(!resources.interpreterRan());
    }

    void nonFiniteNumberIsASerializationFailure()
    {
        StandInResources resources;
        TypographySettings typography = sampleTypography();
        // JSON has no way to write NaN, and Qt would turn it into null. The export has to refuse
        // the value before a builder gets to see it.
        typography.body.fontSize = std::numeric_limits<double>::quiet_NaN();
        QVERIFY_THROWS_EXCEPTION(SystemError,
                                 DocxExporter::exportDocument(sampleResult(), PageFormat::a4, PageOrientation::portrait,
                                                              typography, OutputFormat::docx, std::nullopt,
                                                              target(u"out.docx"_s)));
        QVERIFY(!resources.interpreterRan());
    }

    // The real builders

    void builders_data()
    {
        // Each format is paired with a different paper size, so the three runs also cover letter,
        // A4 and legal in both orientations.
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<PageFormat>("pageFormat");
        QTest::addColumn<PageOrientation>("orientation");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addRow("docx") << OutputFormat::docx << PageFormat::letter << PageOrientation::landscape << 15840
                              << 12240;
        QTest::addRow("odt") << OutputFormat::odt << PageFormat::a4 << PageOrientation::portrait << 11906 << 16838;
        QTest::addRow("rtf") << OutputFormat::rtf << PageFormat::legal << PageOrientation::landscape << 20160
                             << 12240;
    }

    // Exports with the real builder over an existing file, then examines the result in three ways:
    // as the builder wrote it, after LibreOffice converted it to ODT, and as the text of a PDF.
    void builders()
    {
        QFETCH(OutputFormat, format);
        QFETCH(PageFormat, pageFormat);
        QFETCH(PageOrientation, orientation);
        QFETCH(int, width);
        QFETCH(int, height);
        // A folder for each format, so that the listing below can demand exactly one file.
        const QString folder = m_temp.filePath(u"build-"_s + extension(format));
        QVERIFY(QDir().mkpath(folder));
        const QString document = QDir(folder).filePath(u"Quarterly Report."_s + extension(format));
        writeFile(document, "an older document that is replaced");
        exportSample(format, QUrl::fromLocalFile(document), pageFormat, orientation);
        // Nothing beside the document: the temporary file was moved into place.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(document).fileName()});

        // The RTF is judged by its source text here; its paragraphs and styles are still read
        // further down, from LibreOffice's ODT version.
        if (format == OutputFormat::rtf) {
            verifyRtfText(readFile(document), width, height);
        } else {
            // Has to stay after the folder listing, because summary() puts its JSON file next to
            // the document.
            const QJsonObject own = summary(document);
            QCOMPARE(own[u"pageWidthDxa"_s].toInt(), width);
            QCOMPARE(own[u"pageHeightDxa"_s].toInt(), height);
            QCOMPARE(own[u"landscape"_s].toBool(), orientation == PageOrientation::landscape);
            verifyStyles(own[u"styles"_s].toObject());
            verifyParagraphs(own[u"paragraphs"_s].toArray(), true);
        }

        // LibreOffice, a real consumer, sees the same headings, styles and text.
        const QJsonObject office = summary(convertWithOffice(document, u"odt"_s));
        // Three units are 0.15 pt, room for the rounding that a conversion between formats brings.
        QVERIFY(qAbs(office[u"pageWidthDxa"_s].toInt() - width) <= 3);
        QVERIFY(qAbs(office[u"pageHeightDxa"_s].toInt() - height) <= 3);
        verifyStyles(office[u"styles"_s].toObject());
        verifyParagraphs(office[u"paragraphs"_s].toArray(), false);

        const QString text = pdfText(convertWithOffice(document, u"pdf"_s));
        for (const ExpectedParagraph &paragraph : expectedParagraphs()) {
            // The entry for the empty page has no text, and contains() is true for an empty
            // string, so it needs no exception here.
            QVERIFY2(text.contains(paragraph.text), qPrintable(paragraph.text));
        }
        // pdftotext ends every page with a form feed: three source pages, three pages.
        QCOMPARE(text.count(u'\f'), 3);
        // The second page begins right after the first form feed. Text that is not found gives -1
        // and fails the comparisons too.
        const qsizetype secondPage = text.indexOf(u'\f') + 1;
        QVERIFY(text.indexOf(u"Third level"_s) >= secondPage);
        QVERIFY(text.indexOf(u"Sixth level"_s) >= secondPage);
    }

    void wordTemplate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("document as template") << u"docx"_s;
        QTest::addRow("Word template") << u"dotx"_s;
        QTest::addRow("template without heading styles") << u"bare"_s;
    }

    void wordTemplate()
    {
        QFETCH(QString, kind);
        // Gives Firma-docx.docx, Firma-dotx.dotx and Firma-bare.docx. The kind is also handed to
        // the script that makes the template.
        const QString templatePath = m_temp.filePath(u"Firma-"_s + kind + (kind == u"dotx" ? u".dotx"_s : u".docx"_s));
        QCOMPARE(runPython({TestSupport::dataPath(u"builders/make_template.py"_s), templatePath, kind}).status, 0);
        const QString document = m_temp.filePath(u"from-"_s + kind + u"-template.docx"_s);
        // A4 landscape is requested on purpose: the 12240 by 15840 expected below is Letter
        // portrait, which shows that the template's page setup wins over the arguments.
        exportSample(OutputFormat::docx, QUrl::fromLocalFile(document), PageFormat::a4, PageOrientation::landscape,
                     QUrl::fromLocalFile(templatePath));

        // The template's page setup and styles stay, its content does not, and the typography is
        // not applied; heading styles it lacks are added with their outline levels. The result is a document, not a template, or python-docx would not open it.
        const QJsonObject own = summary(document);
        QCOMPARE(own[u"pageWidthDxa"_s].toInt(), 12240);
        QCOMPARE(own[u"pageHeightDxa"_s].toInt(), 15840);
        const QJsonObject styles = own[u"styles"_s].toObject();
        // The bare template has no heading styles of its own, so there is no template font to
        // compare. In the others Heading 1 is 30 pt where the sample typography says 26, so
        // applying the typography by mistake would show.
        if (kind != u"bare") {
            QCOMPARE(styles[u"Heading 1"_s].toObject()[u"font"_s].toString(), u"DejaVu Sans Mono"_s);
            QCOMPARE(styles[u"Heading 1"_s].toObject()[u"size"_s].toDouble(), 30.0);
        }
        QCOMPARE(styles[u"Normal"_s].toObject()[u"font"_s].toString(), u"DejaVu Serif"_s);
        QCOMPARE(styles[u"Normal"_s].toObject()[u"size"_s].toDouble(), 9.0);
        for (int level = 1; level <= 6; ++level) {
            QCOMPARE(styles[u"Heading %1"_s.arg(level)].toObject()[u"outlineLevel"_s].toInt(), level);
        }
        verifyParagraphs(own[u"paragraphs"_s].toArray(), true);

        const QString text = pdfText(convertWithOffice(document, u"pdf"_s));
        // This check gives the next one its meaning: on an empty text, the search for leftover
        // template words would pass by itself.
        QVERIFY(text.contains(u"Quarterly Report"_s));
        QVERIFY(!text.contains(u"Template"_s));
    }

    void builderFailures_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QByteArray>("job");
        QTest::addColumn<bool>("folderExists");
        // Builds a complete job without pages or template. Each row below alters one thing in it,
        // so the failure can be traced to that change.
        const auto validJob = [](const QString &outputPath) {
            QJsonObject style{{u"fontName"_s, u"DejaVu Sans"_s}, {u"fontSize"_s, 11}, {u"bold"_s, false}};
            QJsonObject typography;
            for (const auto *key : {"h1", "h2", "h3", "h4", "h5", "h6", "body", "small"}) {
                typography.insert(QLatin1String(key), style);
            }
            return QJsonObject{{u"sourceFileName"_s, u"a.pdf"_s}, {u"pageWidthDxa"_s, 11906},
                               {u"pageHeightDxa"_s, 16838},     {u"outputPath"_s, outputPath},
                               {u"pages"_s, QJsonArray()},      {u"schemaVersion"_s, 2},
                               {u"typography"_s, typography}};
        };
        const auto json = [](const QJsonObject &object) { return QJsonDocument(object).toJson(); };
        for (const OutputFormat format : Enums::allCases<OutputFormat>()) {
            const QString name = extension(format);
            // builderFailures() puts the earlier document at this same path, for example
            // failing-rtf/out.rtf. If the two drift apart, the check that the old file is
            // untouched no longer tests anything.
            const QString target = m_temp.filePath(u"failing-"_s + name + u"/out."_s + name);
            QJsonObject oldSchema = validJob(target);
            oldSchema[u"schemaVersion"_s] = 1;
            QJsonObject noPages = validJob(target);
            noPages.remove(u"pages"_s);
            QJsonObject badBlock = validJob(target);
            // The block's text is a number and its other keys are missing.
            badBlock[u"pages"_s] = QJsonArray{QJsonObject{{u"pageNumber"_s, 1}, {u"usedOCR"_s, false},
                                                          {u"blocks"_s, QJsonArray{QJsonObject{{u"text"_s, 5}}}}}};
            // The folder in this path is not created by any test, so the builder has nowhere to
            // write.
            QJsonObject unwritable = validJob(m_temp.filePath(u"no-such-folder/out."_s + name));
            QTest::addRow("%s malformed JSON", qPrintable(name)) << format << QByteArray("{\"schemaVersion\": 2,") << true;
            QTest::addRow("%s not an object", qPrintable(name)) << format << QByteArray("[2]") << true;
            QTest::addRow("%s schema version 1", qPrintable(name)) << format << json(oldSchema) << true;
            QTest::addRow("%s without pages", qPrintable(name)) << format << json(noPages) << true;
            QTest::addRow("%s block without its keys", qPrintable(name)) << format << json(badBlock) << true;
            QTest::addRow("%s target folder missing", qPrintable(name)) << format << json(unwritable) << false;
        }
        // The template path leads to a Python script: the file exists and can be read, but it is
        // not a Word document.
        QJsonObject brokenTemplate = validJob(m_temp.filePath(u"failing-docx/out.docx"_s));
        brokenTemplate[u"templatePath"_s] = TestSupport::dataPath(u"builders/make_template.py"_s);
        QTest::addRow("docx template that is no Word file") << OutputFormat::docx << json(brokenTemplate) << true;
    }

    // Calls the builder directly with a handmade job file, since the exporter would not produce
    // jobs like these. The job lies in m_temp under another name, so cleanup() does not take it
    // for a leftover.
    void builderFailures()
    {
        QFETCH(OutputFormat, format);
        QFETCH(QByteArray, job);
        QFETCH(bool, folderExists);
        const QString folder = m_temp.filePath(u"failing-"_s + extension(format));
        const QString target = QDir(folder).filePath(u"out."_s + extension(format));
        if (folderExists) {
            // Stands for a document from a successful earlier run, which a failing builder must
            // leave alone.
            writeFile(target, "the document of an earlier run");
        }
        const QString jobPath = m_temp.filePath(u"failing-job.json"_s);
        writeFile(jobPath, job);

        const QString script = QDir(ResourceLocator::resourcePath(ResourceLocator::scriptsPath))
                                   .filePath(DocxExporter::builderScriptName(format));
        const auto result = runPython({script, jobPath});
        QVERIFY(result.status != 0);
        // One line that says why.
        QVERIFY2(result.errorOutput.endsWith(u'\n') && result.errorOutput.count(u'\n') == 1,
                 qPrintable(result.errorOutput));
        // More than ten characters, so that a bare word or number does not pass as a reason.
        QVERIFY(result.errorOutput.trimmed().size() > 10);
        if (folderExists) {
            QCOMPARE(readFile(target), QByteArray("the document of an earlier run"));
            // The listing includes hidden files, so a half-written temporary file left beside the
            // document would be found.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"out."_s + extension(format)});
        }
    }
};

// Uses a QCoreApplication, so the test needs no display. The moc output is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDocxExporter)
#include "tst_DocxExporter.moc"
