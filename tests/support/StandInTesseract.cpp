/*
 * Lays out a temporary resources folder whose tesseract program is a shell script, and reads back
 * what that script noted. The two sides talk through small files in the temporary folder:
 * `behaviour` and `text` go in, `record` and `record.page` come out. The script finds the folder
 * through an environment variable of the test process, so it must inherit that environment and run
 * while the object lives. Only one object can be in use at a time, as each sets the same variable.
 */
#include "StandInTesseract.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

namespace {

// `record` is written anew on each run, so it describes the newest one alone. The second argument
// is the output base: `out` gives `out.txt`. Any behaviour word but `fail` and `nothing` writes
// the text.
const char kScript[] = R"SH(#!/bin/sh
record="$PAGORA_STANDIN_DIR/record"
{
  for a in "$@"; do printf 'arg=%s\n' "$a"; done
  printf 'prefix=%s\n' "$TESSDATA_PREFIX"
  printf 'marker=%s\n' "$PAGORA_STANDIN_MARKER"
  for f in "$TESSDATA_PREFIX"/*; do
    [ -L "$f" ] && printf 'link=%s=%s\n' "$(basename "$f")" "$(readlink "$f")"
  done
} > "$record"
cp "$1" "$record.page" 2>/dev/null
case "$(cat "$PAGORA_STANDIN_DIR/behaviour")" in
  fail) cat "$PAGORA_STANDIN_DIR/text" >&2; exit 3 ;;
  nothing) exit 0 ;;
  *) cat "$PAGORA_STANDIN_DIR/text" > "$2.txt" ;;
esac
)SH";

void write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
    }
}

QString realTrainedData(const QString &code)
{
    return QDir(TestSupport::buildResourcesPath()).filePath(QStringLiteral("Tools/tesseract/tessdata/") + code
                                                            + QStringLiteral(".traineddata"));
}

} // namespace

StandInTesseract::StandInTesseract(const QStringList &shippedCodes)
{
    const QDir root(m_folder.path());
    root.mkpath(QStringLiteral("resources/Tools/tesseract/bin"));
    root.mkpath(QStringLiteral("resources/Tools/tesseract/tessdata"));
    root.mkpath(QStringLiteral("downloads"));
    const QString program = root.filePath(QStringLiteral("resources/Tools/tesseract/bin/tesseract"));
    write(program, kScript);
    // A newly created file has no execute permission, and without it the script could not be
    // started.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString &code : shippedCodes) {
        QFile::link(realTrainedData(code),
                    root.filePath(QStringLiteral("resources/Tools/tesseract/tessdata/") + code + QStringLiteral(".traineddata")));
    }
    qputenv("PAGORA_STANDIN_DIR", m_folder.path().toLocal8Bit());
    // A test that never calls setBehaviour still gets text, ended by a form feed as in Tesseract's
    // own text output.
    setBehaviour(Behaviour::writeText, "text\n\f");
}

StandInTesseract::~StandInTesseract()
{
    qunsetenv("PAGORA_STANDIN_DIR");
}

QString StandInTesseract::resourcesFolder() const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("resources"));
}

QString StandInTesseract::downloadFolder() const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("downloads"));
}

void StandInTesseract::addDownloadedLanguage(const QString &code) const
{
    // Any real trained data will do; the stand-in never reads it.
    QFile::link(realTrainedData(QStringLiteral("eng")),
                QDir(downloadFolder()).filePath(code + QStringLiteral(".traineddata")));
}

void StandInTesseract::setBehaviour(Behaviour behaviour, const QByteArray &text) const
{
    const QDir root(m_folder.path());
    // These words must match the `case` patterns in kScript; "text" falls through to the `*`
    // branch.
    const char *name = behaviour == Behaviour::fail ? "fail" : behaviour == Behaviour::writeNothing ? "nothing" : "text";
    write(root.filePath(QStringLiteral("behaviour")), name);
    write(root.filePath(QStringLiteral("text")), text);
}

StandInTesseract::Run StandInTesseract::lastRun() const
{
    Run run;
    QFile record(QDir(m_folder.path()).filePath(QStringLiteral("record")));
    if (!record.open(QIODevice::ReadOnly)) {
        return run;
    }
    run.happened = true;
    for (const QString &line : QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QString key = line.section(u'=', 0, 0);
        // Takes all that follows the first `=`, so `arg=a=b` gives the value `a=b`.
        const QString value = line.section(u'=', 1);
        if (key == u"arg") {
            run.arguments.append(value);
        } else if (key == u"prefix") {
            run.tessdataPrefix = value;
        } else if (key == u"marker") {
            run.marker = value;
        } else if (key == u"link") {
            // A link line holds two values: `link=eng.traineddata=/x/eng.traineddata` is split
            // again at its second `=` into name and target.
            run.links.insert(value.section(u'=', 0, 0), value.section(u'=', 1));
        }
    }
    QFile page(record.fileName() + QStringLiteral(".page"));
    if (page.open(QIODevice::ReadOnly)) {
        run.page = page.readAll();
    }
    return run;
}

// Removes the page along with the record, so that a later run can't be credited with an older
// page.
void StandInTesseract::forgetRuns() const
{
    QFile::remove(QDir(m_folder.path()).filePath(QStringLiteral("record")));
    QFile::remove(QDir(m_folder.path()).filePath(QStringLiteral("record.page")));
}
