/*
 * Tests the download of language models for text recognition. The first test checks which codes
 * yield an address at all, without any network traffic. The second points the downloader at a
 * local HTTP server and follows one file through a failed and then a successful download, watching
 * signals, file contents and the request sent. The base address is global state, so cleanup() puts
 * it back after each test.
 */
#include "Engine/LanguageDownload.h"
#include "Engine/ResourceLocator.h"

#include "LoopbackHTTPServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString target(const QString &code)
{
    return QDir(ResourceLocator::languageDownloadDirectory().toLocalFile()).filePath(code + u".traineddata");
}

QByteArray contents(const QString &path)
{
    // A file that cannot be opened reads as empty, which differs from both model texts used below.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class LanguageDownloadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void cleanup() { LanguageDownload::overrideBaseURL(std::nullopt); }

    void addressComesFromACheckedCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("address");
        const QString collection = u"https://github.com/tesseract-ocr/tessdata_fast/raw/main/"_s;
        QTest::addRow("por") << u"por"_s << collection + u"por.traineddata";
        QTest::addRow("chi_sim") << u"chi_sim"_s << collection + u"chi_sim.traineddata";
        // An empty address means that the code must be refused.
        QTest::addRow("empty") << QString() << QString();
        QTest::addRow("upper case") << u"Deu"_s << QString();
        QTest::addRow("parent folder") << u"../deu"_s << QString();
        QTest::addRow("slash") << u"deu/eng"_s << QString();
        QTest::addRow("query") << u"deu?x=1"_s << QString();
        QTest::addRow("space") << u"de u"_s << QString();
        QTest::addRow("digit") << u"deu2"_s << QString();
        QTest::addRow("letter beyond a to z") << u"d\u00e9u"_s << QString();
    }

    void addressComesFromACheckedCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, address);
        const std::optional<QUrl> source = LanguageDownload::sourceURL(code);
        QCOMPARE(source.has_value(), !address.isEmpty());
        if (source) {
            // A good code is compared but not started, so this test does not contact the real
            // host.
            QCOMPARE(source->toString(), address);
        } else {
            // Nothing is started for such a code, so it never reaches a path either.
            QVERIFY(!LanguageDownload::start(code));
        }
    }

    void successReplacesAnInstalledFileAndFailureKeepsIt()
    {
        LoopbackHTTPServer server;
        LanguageDownload::overrideBaseURL(QUrl(server.baseURL().toString() + u"/"));
        QFile old(target(u"jpn"_s));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old model");
        old.close();

        server.setResponse(404, "missing", "text/plain");
        // wait() needs a signal that arrives while it runs the event loop, so finished must come
        // after start() has returned. The 404 body must not reach the installed file.
        QSignalSpy failed(LanguageDownload::start(u"jpn"_s), &LanguageDownload::finished);
        QVERIFY(failed.wait());
        QCOMPARE(failed.first().first().toBool(), false);
        QCOMPARE(contents(target(u"jpn"_s)), QByteArray("old model"));

        server.setResponse(200, "new model", "application/octet-stream");
        // This spy is connected before the second start, so the count of 1 belongs to the
        // successful download.
        QSignalSpy installed(LanguageDownload::notifier(), &LanguageDownload::languageInstalled);
        QSignalSpy succeeded(LanguageDownload::start(u"jpn"_s), &LanguageDownload::finished);
        QVERIFY(succeeded.wait());
        QCOMPARE(succeeded.first().first().toBool(), true);
        QCOMPARE(installed.count(), 1);
        QCOMPARE(installed.first().first().toString(), u"jpn"_s);
        QCOMPARE(contents(target(u"jpn"_s)), QByteArray("new model"));
        QCOMPARE(server.requests().last().target, QByteArray("/jpn.traineddata"));
        // One file in the directory means that neither download left a visible temporary file
        // behind.
        QCOMPARE(QDir(ResourceLocator::languageDownloadDirectory().toLocalFile()).entryList(QDir::Files),
                 QStringList{u"jpn.traineddata"_s});
    }
};

QTEST_GUILESS_MAIN(LanguageDownloadTest)
#include "tst_LanguageDownload.moc"
