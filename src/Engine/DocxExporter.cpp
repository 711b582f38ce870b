/*
 * Turns a conversion result into a JSON job and runs a Python builder script on it.
 * exportDocument() first checks that interpreter and script exist, then assembles the job from the
 * page, block and typography helpers, writes it to a temporary file and waits for the script. The
 * script receives only the job's path, so whatever the document needs, its output path included,
 * must be in the JSON. Failures at any step leave as exceptions.
 */
#include "DocxExporter.h"

#include "Models/SystemError.h"
#include "ProcessRunner.h"
#include "ResourceLocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <array>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace DocxExporter {

namespace {

constexpr int schemaVersion = 2;

struct PageSize {
    PageFormat format;
    int shorterDxa;
    int longerDxa;
};

// Page sizes in twips (twentieths of a point).
constexpr std::array pageSizes = {
    PageSize{PageFormat::a4, 11906, 16838},
    PageSize{PageFormat::a3, 16838, 23811},
    PageSize{PageFormat::letter, 12240, 15840},
    PageSize{PageFormat::legal, 12240, 20160},
};

// Returns width and height in twips. The table stores the shorter side first, so landscape swaps
// the pair: A4 is 11906 by 16838 in portrait and 16838 by 11906 in landscape. A format without a
// table entry gets the first one, A4.
std::pair<int, int> pageSizeDxa(PageFormat format, PageOrientation orientation)
{
    PageSize size = pageSizes.front();
    for (const PageSize &candidate : pageSizes) {
        if (candidate.format == format) {
            size = candidate;
        }
    }
    if (orientation == PageOrientation::landscape) {
        return {size.longerDxa, size.shorterDxa};
    }
    return {size.shorterDxa, size.longerDxa};
}

// JSON has no spelling for these; the job file would not be valid.
QJsonValue number(double value)
{
    if (!std::isfinite(value)) {
        throw SystemError(QStringLiteral("Invalid number value (%1) in JSON write").arg(value));
    }
    return value;
}

QJsonObject blockObject(const TextBlock &block)
{
    QJsonObject object{
        {u"text"_s, block.text},
        {u"alignment"_s, Enums::rawValue(block.alignment)},
        {u"isHeading"_s, block.isHeading},
        {u"isBold"_s, block.isBold},
        {u"relativeFontSize"_s, number(block.relativeFontSize)},
        {u"isSmallText"_s, block.isSmallText},
        {u"isItalic"_s, block.isItalic},
        {u"isUnderline"_s, block.isUnderline},
        {u"isStrikethrough"_s, block.isStrikethrough},
        {u"isSuperscript"_s, block.isSuperscript},
        {u"isSubscript"_s, block.isSubscript},
    };
    // Without a heading level the key is left out altogether, not written as null; the source file
    // name of a page is treated the same way.
    if (block.headingLevel) {
        object.insert(u"headingLevel"_s, *block.headingLevel);
    }
    return object;
}

QJsonObject pageObject(const ExtractedPage &page)
{
    QJsonArray blocks;
    for (const TextBlock &block : page.blocks) {
        blocks.append(blockObject(block));
    }
    QJsonObject object{
        {u"pageNumber"_s, page.pageNumber},
        {u"usedOCR"_s, page.usedOCR},
        {u"blocks"_s, blocks},
    };
    if (page.sourceFileName) {
        object.insert(u"sourceFileName"_s, *page.sourceFileName);
    }
    return object;
}

// The same JSON form as the stored typography, with every size checked the way block sizes are.
QJsonObject typographyObject(const TypographySettings &typography)
{
    QJsonObject object = Typography::toJson(typography);
    // Only the throw of number() matters here, its result is dropped. An entry without a numeric
    // fontSize reads as 0 and passes.
    for (const QJsonValue style : std::as_const(object)) {
        number(style[u"fontSize"_s].toDouble());
    }
    return object;
}

// Removes the job file when the export ends, however it ends.
class JobFile
{
public:
    // Creates and fills the file in one step, so an object that exists stands for a complete job
    // on disk. The random UUID in the name keeps exports running at the same time apart.
    explicit JobFile(const QByteArray &data)
        : m_path(QDir(QDir::tempPath())
                     .filePath(u"pagora-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".json"))
    {
        QFile file(m_path);
        // The job holds the document's text: readable by its owner only, and never an existing file.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            throw SystemError(file.errorString());
        }
        m_created = true;
        // The flush brings buffered data to the file now, so that a write error shows here and not
        // as a truncated job in the script.
        if (file.write(data) != data.size() || !file.flush()) {
            // The text is fetched before close(), which can clear it. The file must be removed by
            // hand because the destructor does not run for an object whose constructor throws.
            const QString reason = file.errorString();
            file.close();
            QFile::remove(m_path);
            throw SystemError(reason);
        }
    }
    ~JobFile()
    {
        if (m_created) {
            QFile::remove(m_path);
        }
    }
    // A copy would remove the file on its own destruction while the other object still relies on
    // it.
    JobFile(const JobFile &) = delete;
    JobFile &operator=(const JobFile &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
    bool m_created = false;
};

} // namespace

QString builderScriptName(OutputFormat outputFormat)
{
    switch (outputFormat) {
    case OutputFormat::docx:
        return QStringLiteral("docx_builder.py");
    case OutputFormat::rtf:
        return QStringLiteral("rtf_builder.py");
    case OutputFormat::odt:
        return QStringLiteral("odt_builder.py");
    }
    // Reached only by a value outside the enumerators; it is then handled as Word output.
    return QStringLiteral("docx_builder.py");
}

void exportDocument(const ConversionResult &result, PageFormat pageFormat, PageOrientation orientation,
                    const TypographySettings &typography, OutputFormat outputFormat,
                    const std::optional<QUrl> &customTemplateURL, const QUrl &target)
{
    // Both tools are checked before any job is built, so a missing one is reported by name and no
    // text reaches the disk.
    const QString interpreter = ResourceLocator::resourcePath(ResourceLocator::pythonInterpreterPath);
    if (!QFileInfo::exists(interpreter)) {
        throw ConversionError::toolsMissing(QStringLiteral("Python-Runtime"));
    }
    const QString scriptName = builderScriptName(outputFormat);
    const QString script = QDir(ResourceLocator::resourcePath(ResourceLocator::scriptsPath)).filePath(scriptName);
    if (!QFileInfo::exists(script)) {
        throw ConversionError::toolsMissing(scriptName);
    }

    const auto [widthDxa, heightDxa] = pageSizeDxa(pageFormat, orientation);
    QJsonArray pages;
    for (const ExtractedPage &page : result.pages) {
        pages.append(pageObject(page));
    }
    QJsonObject job{
        {u"sourceFileName"_s, result.sourceFileName},
        {u"pageWidthDxa"_s, widthDxa},
        {u"pageHeightDxa"_s, heightDxa},
        {u"outputPath"_s, target.toLocalFile()},
        {u"pages"_s, pages},
        {u"schemaVersion"_s, schemaVersion},
        {u"typography"_s, typographyObject(typography)},
    };
    if (outputFormat == OutputFormat::docx && customTemplateURL) {
        job.insert(u"templatePath"_s, customTemplateURL->toLocalFile());
    }

    // This must stay a named local: it lives until the function returns or throws, so the file is
    // still there while the script reads it. An invalid number has already thrown above, before
    // the file is created.
    const JobFile jobFile(QJsonDocument(job).toJson(QJsonDocument::Compact));
    // The option -s keeps the user's own site-packages folder out of Python's module search path.
    const auto run = ProcessRunner::run(QUrl::fromLocalFile(interpreter),
                                        {QStringLiteral("-s"), script, jobFile.path()},
                                        ProcessRunner::bundledPythonEnvironment());
    // The script's error output becomes the message of the exception, with a fixed text in its
    // place when the script failed silently.
    if (run.status != 0) {
        throw ConversionError::pythonFailed(run.errorOutput.isEmpty() ? QStringLiteral("unknown error")
                                                                      : run.errorOutput);
    }
}

} // namespace DocxExporter
