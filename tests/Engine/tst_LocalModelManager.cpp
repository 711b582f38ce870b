/*
 * Drives the download and registration of a local model end to end, with a loopback HTTP server in
 * place of the model hub and a generated shell script in place of Ollama. A typical test takes a
 * fresh pair of search paths, installs them as an override, puts the script at one of them, runs
 * the coroutine to its end, and then inspects the error, the models folder, the requests and the
 * files the script wrote. The models folder and the path override are shared between tests, so the
 * folder is emptied before a test and the override dropped after it.
 */
#include "AwaitTask.h"
#include "Engine/AI/AIProviderError.h"
#include "Engine/AI/LocalModelManager.h"
#include "LoopbackHTTPServer.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The German part is expected word for word although initTestCase() sets the app language to
// English.
const QString ollamaMissing =
    u"Unexpected AI response: Ollama ist nicht installiert. Installiere es mit \u201ebrew install ollama\u201c und "
    u"starte es einmal (ollama serve), bevor ein lokales Modell heruntergeladen wird."_s;
// Also expected for a 200 answer whose body is not a model, so the text does not tell a bad status
// from bad content.
const QString badDownload = u"Unexpected AI response: Download failed (invalid HTTP status)."_s;

// A file that cannot be opened reads as empty, so comparing with non-empty content also fails for
// a missing file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// A model file as the hub serves it: the magic, then filler.
QByteArray ggufBody(qsizetype size = 300'000)
{
    QByteArray body = "GGUF";
    // `size` is the total length, magic included: ggufBody(100) is 4 bytes of magic and 96 of
    // filler. It must be at least 4.
    body.append(QByteArray(size - body.size(), '\x07'));
    return body;
}

QByteArray response(const QByteArray &body, bool withLength, const QByteArray &status = "200 OK",
                    const QByteArray &type = "application/octet-stream")
{
    // Without a Content-Length, the closing of the connection is what marks the end of the body
    // for the client.
    QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nConnection: close\r\n";
    if (withLength) {
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    return head + "\r\n" + body;
}

// The outcome of a download: awaitTask takes tasks that give a value.
QCoro::Task<bool> completed(QCoro::Task<> task)
{
    // A failed task throws here, so the `true` below is reached only on success and carries no
    // further meaning.
    co_await std::move(task);
    co_return true;
}

Awaited<bool> run(QCoro::Task<> task)
{
    return awaitTask(completed(std::move(task)));
}

LocalModelCatalogEntry entry(const QString &fileName)
{
    return {.displayName = u"Test model"_s,
            .huggingFaceRepo = u"someone/Test-GGUF"_s,
            .fileName = fileName,
            .approxSizeGB = 0.1};
}

// An Ollama program that records its arguments and the Modelfile it was given, and then exits
// with `status`, writing `errorText` to standard error.
class StandInOllama
{
public:
    // Building the object puts the program on disk. Nothing removes it when the object goes, so
    // each test needs a folder of its own from places().
    explicit StandInOllama(const QString &path, int status = 0, const QByteArray &errorText = {})
        : m_path(path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The script writes its traces beside itself, found through `$0`. `$4` is the Modelfile
        // because the call is `create <name> -f <path>`. `errorText` lands inside single quotes,
        // so it may hold line breaks but no single quote.
        const QByteArray script = "#!/bin/sh\n"
                                  "dir=$(dirname \"$0\")\n"
                                  "printf '%s\\n' \"$@\" > \"$dir/arguments.txt\"\n"
                                  "cat \"$4\" > \"$dir/modelfile.txt\"\n"
                                  "printf '%s' '" + errorText + "' >&2\n"
                                  "exit " + QByteArray::number(status) + "\n";
        writeFile(path, script);
        // A freshly written file has no execute permission, and it must exist before its
        // permissions can be changed.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The arguments are written before the script exits, so this is true for a run that ended with
    // a failure status too.
    bool ran() const { return QFile::exists(folder() + u"/arguments.txt"_s); }
    QStringList arguments() const
    {
        // Each argument is followed by a line break, so the split leaves an empty last item to
        // drop. If the script never ran, the split gives that one empty item and the result is an
        // empty list.
        QStringList lines = QString::fromUtf8(readFile(folder() + u"/arguments.txt"_s)).split(u'\n');
        lines.removeLast();
        return lines;
    }
    QByteArray modelfile() const { return readFile(folder() + u"/modelfile.txt"_s); }
    // Clears the traces of an earlier run, so that what is read afterwards can only come from a
    // new one.
    void forget() const
    {
        QFile::remove(folder() + u"/arguments.txt"_s);
        QFile::remove(folder() + u"/modelfile.txt"_s);
    }

private:
    QString folder() const { return QFileInfo(m_path).absolutePath(); }
    QString m_path;
};

} // namespace

class TestLocalModelManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_temp;
    // Counts the calls of places(), giving bin-1, bin-2 and so on, so that no test or data row
    // finds the script of another.
    int m_folders = 0;

    // Search places for one test: the first is empty, Ollama goes into the second.
    QStringList places()
    {
        const QString base = m_temp.filePath(u"bin-%1"_s.arg(++m_folders));
        return {base + u"/first/ollama"_s, base + u"/second/ollama"_s};
    }

    // Asking for the models directory also creates it, so a test can write to this path right
    // after clearModels().
    static QString target(const QString &fileName) { return QDir(LocalModelManager::modelsDirectory()).filePath(fileName); }

    // What the models folder holds apart from the given names.
    static QStringList strayFiles(const QStringList &expected)
    {
        // Hidden files are listed as well, so a leftover download under a dotted name would show
        // up. Subfolders are not listed.
        QStringList found = QDir(LocalModelManager::modelsDirectory())
                                .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // Only extra files are reported. An expected name that is missing goes unnoticed here and
        // needs its own check.
        for (const QString &name : expected) {
            found.removeAll(name);
        }
        return found;
    }

    static void clearModels() { QDir(LocalModelManager::modelsDirectory()).removeRecursively(); }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        AppSettings::shared().setAppLanguageRaw(u"en"_s);
        LocalizationManager::shared();
        QVERIFY(m_temp.isValid());
    }

    // Runs before each data row as well. A model left from the previous row would count as already
    // present and the download would be skipped.
    void init() { clearModels(); }

    void cleanup() { LocalModelManager::overrideOllamaSearchPaths(std::nullopt); }

    void modelsFolder()
    {
        const QString expected =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Pagora/Models"_s;
        // Must come before the first modelsDirectory() call in this test, since that call creates
        // the folder. That is why the expected path is built from QStandardPaths.
        QVERIFY(!QFileInfo::exists(expected));
        QCOMPARE(LocalModelManager::modelsDirectory(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        QCOMPARE(LocalModelManager::modelfilePath(u"Phi-3.5-mini-instruct-Q4_K_M.gguf"_s),
                 expected + u"/Phi-3.5-mini-instruct-Q4_K_M.gguf.Modelfile"_s);
    }

    // Relies on no override being set. The lists are compared item by item, so the order of the
    // places counts too.
    void fixedOllamaPlaces()
    {
        QCOMPARE(LocalModelManager::ollamaSearchPaths(),
                 (QStringList{u"/opt/homebrew/bin/ollama"_s, u"/usr/local/bin/ollama"_s, u"/usr/bin/ollama"_s,
                              u"/home/linuxbrew/.linuxbrew/bin/ollama"_s}));
    }

    // Ollama only at a later place: found there, and used for the registration.
    void ollamaAtTheSecondPlace()
    {
        const QStringList paths = places();
        LocalModelManager::overrideOllamaSearchPaths(paths);
        QVERIFY(!LocalModelManager::isOllamaInstalled());
        QDir().mkpath(paths[0]); // a folder of that name is not the program
        QVERIFY(!LocalModelManager::isOllamaInstalled());

        const StandInOllama ollama(paths[1]);
        QVERIFY(LocalModelManager::isOllamaInstalled());
        // The folder made above still stands at the first place, so the search has to pass over it
        // to reach the second.
        QCOMPARE(LocalModelManager::ollamaBinaryPath(), std::optional<QString>(paths[1]));

        LoopbackHTTPServer server;
        server.setRawResponse(response(ggufBody(), true));
        const auto done = run(LocalModelManager::downloadAndRegister(
            entry(u"Phi-3.5-mini-instruct-Q4_K_M.gguf"_s), server.baseURL().resolved(QUrl(u"/model.gguf"_s)), {}));
        QVERIFY2(!done.error, qPrintable(done.errorText()));
        QVERIFY(ollama.ran());
        const QString file = target(u"Phi-3.5-mini-instruct-Q4_K_M.gguf"_s);
        const QString modelfile = file + u".Modelfile"_s;
        // The registered name comes from the file name: `.gguf` is dropped, letters become lower
        // case, underscores become hyphens, dots stay, and `pagora-` goes in front. So
        // `Q4_K_M.gguf` ends as `q4-k-m`.
        QCOMPARE(ollama.arguments(),
                 (QStringList{u"create"_s, u"pagora-phi-3.5-mini-instruct-q4-k-m"_s, u"-f"_s, modelfile}));
        QCOMPARE(readFile(modelfile), "FROM " + file.toUtf8() + '\n');
        // The script copied the Modelfile while it ran, so equal contents show that the file was
        // complete before Ollama was started.
        QCOMPARE(ollama.modelfile(), readFile(modelfile));
    }

    // Without Ollama nothing is fetched, even for a file that is already there.
    void withoutOllama()
    {
        LocalModelManager::overrideOllamaSearchPaths(places());
        LoopbackHTTPServer server;
        server.setRawResponse(response(ggufBody(), true));
        QVERIFY(writeFile(target(u"present.gguf"_s), ggufBody(100)));

        for (const QString &name : {u"absent.gguf"_s, u"present.gguf"_s}) {
            const auto done = run(LocalModelManager::downloadAndRegister(entry(name), server.baseURL(), {}));
            QCOMPARE(done.errorText(), ollamaMissing);
            QVERIFY(done.failedWith<AIProviderError>());
        }
        // The server had a valid model ready, so the empty list shows that the check for Ollama
        // comes before any request.
        QVERIFY(server.requests().isEmpty());
        QVERIFY(!QFileInfo::exists(target(u"absent.gguf"_s)));
    }

    // The download lands at the target; progress only while the total size is known.
    void download_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::addRow("with a content length") << true;
        QTest::addRow("without a content length") << false;
    }

    void download()
    {
        QFETCH(bool, withLength);
        const QStringList paths = places();
        LocalModelManager::overrideOllamaSearchPaths(paths);
        const StandInOllama ollama(paths[0]);
        LoopbackHTTPServer server;
        const QByteArray body = ggufBody(2'000'000);
        server.setRawResponse(response(body, withLength));

        QList<double> reports;
        const auto done = run(LocalModelManager::downloadAndRegister(
            entry(u"Qwen2.5-1.5B-Instruct-Q4_K_M.gguf"_s), server.baseURL().resolved(QUrl(u"/resolve/main/x"_s)),
            [&reports](double fraction) { reports.append(fraction); }));
        QVERIFY2(!done.error, qPrintable(done.errorText()));

        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests()[0].method, "GET");
        QCOMPARE(server.requests()[0].target, "/resolve/main/x");
        QCOMPARE(readFile(target(u"Qwen2.5-1.5B-Instruct-Q4_K_M.gguf"_s)), body);
        QCOMPARE(ollama.arguments().value(1), u"pagora-qwen2.5-1.5b-instruct-q4-k-m"_s);
        // Nothing but the model and its Modelfile may remain, so a partial file under another name
        // would fail here.
        QCOMPARE(strayFiles({u"Qwen2.5-1.5B-Instruct-Q4_K_M.gguf"_s, u"Qwen2.5-1.5B-Instruct-Q4_K_M.gguf.Modelfile"_s}),
                 QStringList());
        if (withLength) {
            QVERIFY(!reports.isEmpty());
            // Equal neighbours are allowed. Together with the first value above 0 and the last at
            // 1.0, this keeps the reports within that range.
            QVERIFY(std::is_sorted(reports.cbegin(), reports.cend()));
            QVERIFY(reports.first() > 0);
            QCOMPARE(reports.last(), 1.0);
        } else {
            QVERIFY2(reports.isEmpty(), qPrintable(QString::number(reports.size())));
        }
    }

    // Answers that are not a model leave nothing behind and are not registered.
    void notAModel_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addRow("404") << response("Entry not found", true, "404 Not Found", "text/plain");
        QTest::addRow("HTML with status 200")
            << response("<!doctype html><html><body>Sign in</body></html>", true, "200 OK", "text/html");
        // The body carries the right magic, so only the status can give this answer away. In the
        // HTML row it is the other way round.
        QTest::addRow("server error whose body starts like a model")
            << response(ggufBody(100), true, "500 Internal Server Error");
        QTest::addRow("empty file") << response({}, true);
    }

    void notAModel()
    {
        QFETCH(QByteArray, answer);
        const QStringList paths = places();
        LocalModelManager::overrideOllamaSearchPaths(paths);
        const StandInOllama ollama(paths[0]);
        LoopbackHTTPServer server;
        server.setRawResponse(answer);

        const auto done = run(LocalModelManager::downloadAndRegister(entry(u"m.gguf"_s), server.baseURL(), {}));
        QCOMPARE(done.errorText(), badDownload);
        QVERIFY(!QFileInfo::exists(target(u"m.gguf"_s)));
        QCOMPARE(strayFiles({}), QStringList());
        QVERIFY(!ollama.ran());
    }

    // A server that cannot be reached: the transport's own error.
    void serverUnreachable()
    {
        const QStringList paths = places();
        LocalModelManager::overrideOllamaSearchPaths(paths);
        const StandInOllama ollama(paths[0]);
        QUrl closed;
        {
            // The server is gone at the end of this block while `closed` keeps its address, so the
            // download finds nobody listening there.
            LoopbackHTTPServer server;
            closed = server.baseURL();
        }
        const auto done = run(LocalModelManager::downloadAndRegister(entry(u"m.gguf"_s), closed, {}));
        QVERIFY(done.failedWith<AITransportError>());
        QCOMPARE(strayFiles({}), QStringList());
        QVERIFY(!ollama.ran());
    }

    // A file already in the folder is registered again without a download, its Modelfile
    // rewritten.
    void presentFileIsRegisteredAgain()
    {
        const QStringList paths = places();
        LocalModelManager::overrideOllamaSearchPaths(paths);
        const StandInOllama ollama(paths[0]);
        LoopbackHTTPServer server;
        server.setRawResponse(response("not used", true));
        const QString file = target(u"Llama-3.2-3B-Instruct-Q4_K_M.gguf"_s);
        // Neither text is what a download would leave: the first has no model magic, which shows
        // that a present file is taken as it is, and the old Modelfile must be replaced.
        QVERIFY(writeFile(file, "anything at all"));
        QVERIFY(writeFile(file + u".Modelfile"_s, "FROM somewhere else\n"));

        // The second round meets the Modelfile written by the first, and forget() makes sure that
        // its arguments are its own.
        for (int attempt = 0; attempt < 2; ++attempt) {
            ollama.forget();
            const auto done = run(LocalModelManager::downloadAndRegister(
                entry(u"Llama-3.2-3B-Instruct-Q4_K_M.gguf"_s), server.baseURL(), {}));
            QVERIFY2(!done.error, qPrintable(done.errorText()));
            QCOMPARE(ollama.arguments().value(1), u"pagora-llama-3.2-3b-instruct-q4-k-m"_s);
        }
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(readFile(file), "anything at all");
        QCOMPARE(readFile(file + u".Modelfile"_s), "FROM " + file.toUtf8() + '\n');
    }

    // Ollama refuses the Modelfile: its own words after the fixed text; the file and the
    // Modelfile stay for the next attempt.
    void ollamaRejectsTheModelfile()
    {
        const QStringList paths = places();
        LocalModelManager::overrideOllamaSearchPaths(paths);
        const StandInOllama ollama(paths[0], 1, "Error: invalid file magic\n  at line 1");
        LoopbackHTTPServer server;
        server.setRawResponse(response(ggufBody(), true));

        const auto done = run(LocalModelManager::downloadAndRegister(entry(u"m.gguf"_s), server.baseURL(), {}));
        // The line break inside the program's error text is kept as it was written.
        QCOMPARE(done.errorText(), u"Unexpected AI response: Ollama konnte das Modell nicht importieren: "
                                   u"Error: invalid file magic\n  at line 1"_s);
        QVERIFY(ollama.ran());
        QCOMPARE(strayFiles({u"m.gguf"_s, u"m.gguf.Modelfile"_s}), QStringList());
        QCOMPARE(readFile(target(u"m.gguf"_s)), ggufBody());
    }
};

// The tests need an event loop for the network but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestLocalModelManager)
#include "tst_LocalModelManager.moc"
