/*
 * Recognises text by running the Tesseract program on files in a temporary folder. The image is
 * written there, the language files are linked into one data folder beside it, and the program's
 * output file is read back and decoded. The steps depend on each other in that order, and a
 * failure at any of them ends the call with an exception.
 */
#include "TesseractOCR.h"

#include "Engine/ProcessRunner.h"
#include "Engine/ResourceLocator.h"
#include "Models/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QUuid>

namespace TesseractOCR {

namespace {

const QString kDataSuffix = QStringLiteral(".traineddata");

// Removes the working folder however the call ends.
struct WorkingFolder {
    QString path;
    ~WorkingFolder() { QDir(path).removeRecursively(); }
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw SystemError(file.errorString());
    }
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // A short write counts as a failure, and flush() is checked because a full disk may show only
    // when buffered bytes are written out. Empty data passes and gives an empty file.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush()) {
        throw SystemError(file.errorString());
    }
}

} // namespace

// "chi_sim" passes; "../eng" and "eng+deu" do not. A slash could lead out of the language folders,
// and "+" is what joins codes in the program's argument.
bool isSafeLanguageCode(const QString &code)
{
    if (code.isEmpty()) {
        return false;
    }
    for (const QChar c : code) {
        if (!((c >= u'a' && c <= u'z') || c == u'_')) {
            return false;
        }
    }
    return true;
}

QString NotBundled::localizedDescription() const
{
    return QStringLiteral("The operation couldn\u2019t be completed. (TesseractOCR.NotBundled)");
}

QString recognizeText(const QByteArray &imagePNGData, const QStringList &languageCodes)
{
    return recognizeText(imagePNGData, languageCodes, ResourceLocator::resourcesURL().toLocalFile(),
                         ResourceLocator::languageDownloadDirectory().toLocalFile());
}

QString recognizeText(const QByteArray &imagePNGData, const QStringList &languageCodes,
                      const QString &resourcesFolder, const QString &downloadFolder)
{
    const QDir resources(resourcesFolder);
    const QString program = resources.filePath(QString::fromUtf16(ResourceLocator::tesseractPath));
    // Tested before anything is created, so a missing program leaves no folder to remove.
    if (!QFileInfo::exists(program)) {
        throw NotBundled();
    }

    const QString folderPath = QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (!QDir().mkpath(folderPath)) {
        throw SystemError(QStringLiteral("The folder \u201C%1\u201D could not be created.").arg(folderPath));
    }
    // From here on each exit, including a throw, removes the page, the links and the output.
    // Removing a link leaves the language file it points to in place.
    const WorkingFolder folder{folderPath};
    const QDir work(folderPath);

    const QString pagePath = work.filePath(QStringLiteral("page.png"));
    writeFile(pagePath, imagePNGData);
    const QString tessdata = work.filePath(QStringLiteral("tessdata"));
    // Tesseract reads its languages from a single data folder, but the files may lie in two
    // places; links bring them together without copying.
    if (!work.mkdir(QStringLiteral("tessdata"))) {
        throw SystemError(QStringLiteral("The folder \u201C%1\u201D could not be created.").arg(tessdata));
    }

    // "eng" stands in only for an empty list. A list whose codes are all unusable ends in
    // NotBundled below.
    const QStringList codes = languageCodes.isEmpty() ? QStringList{QStringLiteral("eng")} : languageCodes;
    // The shipped folder comes first, so a language present in both places is taken from there. A
    // code found in neither is skipped, and recognition goes on with the rest.
    const QStringList places = {resources.filePath(QString::fromUtf16(ResourceLocator::tessdataPath)), downloadFolder};
    QStringList usable;
    for (const QString &code : codes) {
        // A code given twice is used once; a second link of the same name could not be made.
        if (!isSafeLanguageCode(code) || usable.contains(code)) {
            continue;
        }
        for (const QString &place : places) {
            const QString file = QDir(place).filePath(code + kDataSuffix);
            if (!QFileInfo::exists(file)) {
                continue;
            }
            const QString link = QDir(tessdata).filePath(code + kDataSuffix);
            if (!QFile::link(file, link)) {
                throw SystemError(QStringLiteral("The link \u201C%1\u201D could not be created.").arg(link));
            }
            usable.append(code);
            break;
        }
    }
    if (usable.isEmpty()) {
        throw NotBundled();
    }

    // The child gets exactly the map it is given, so this process's variables have to be copied
    // in. TESSDATA_PREFIX is set after them to replace an inherited value.
    ProcessRunner::Environment environment;
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    for (const QString &name : own.keys()) {
        environment.insert(name, own.value(name));
    }
    environment.insert(QStringLiteral("TESSDATA_PREFIX"), tessdata);

    // Tesseract adds ".txt" to this base name itself, which is why "out.txt" is read below.
    const QString outBase = work.filePath(QStringLiteral("out"));
    const ProcessRunner::Result result = ProcessRunner::run(
        QUrl::fromLocalFile(program),
        {pagePath, outBase, QStringLiteral("-l"), usable.join(u'+'), QStringLiteral("--psm"), QStringLiteral("6")},
        environment);
    // Checked before the output is read, because a failed run may not have written any; the
    // program's own message is then reported instead of a missing file.
    if (result.status != 0) {
        throw RunFailure(result.status, result.errorOutput);
    }

    const QString outPath = outBase + QStringLiteral(".txt");
    const QByteArray bytes = readFile(outPath);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw SystemError(QStringLiteral("The file \u201C%1\u201D is not UTF-8 text.").arg(outPath));
    }
    return text;
}

} // namespace TesseractOCR
