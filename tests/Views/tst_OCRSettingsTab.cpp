/*
 * These tests drive OCRSettingsTab, alone and inside SettingsPanel, against an HTTP server on the
 * loopback address. A download test scripts the server's answer first, clicks a row's load button,
 * and then checks the row's state, the stored selection and the files on disk. Holding a path
 * freezes a transfer halfway, which makes the short-lived downloading state observable. The tests
 * share the AppSettings singleton, the download folder and the base URL override, so init() resets
 * all three before each test and cleanup() takes the override away again.
 */
#include "Engine/ResourceLocator.h"
#include "Engine/LanguageDownload.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Views/ActivityIndicator.h"
#include "Views/OCRSettingsTab.h"
#include "Views/SettingsPanel.h"

#include "FindWidget.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Serves language files on 127.0.0.1, one canned answer per path. A held path keeps its request
// waiting until it is released, so a test decides when a transfer ends.
class FileServer final : public QObject
{
public:
    // This is an aggregate, so tests can write {200, model} and leave the length at -1, which
    // makes the server announce the body's real size.
    struct Answer {
        int status = 200;
        QByteArray body;
        qsizetype announcedLength = -1; // more than the body: the connection closes early
    };

    // No port is given to listen(), so the system picks a free one and baseURL() reads it back.
    FileServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several queued connections, so the loop
            // drains the queue until it gets null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The sockets now belong to the FileServer and are not deleted when a client hangs
                // up, so the pointers kept in m_held stay valid until the server itself is
                // destroyed.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    // The trailing slash keeps "files" as a folder when a file name is resolved against the URL. A
    // request for Polish then arrives as "/files/pol.traineddata", the form that serve(), hold()
    // and release() take as key.
    QUrl baseURL() const { return QUrl(u"http://127.0.0.1:%1/files/"_s.arg(m_server.serverPort())); }
    void serve(const QByteArray &path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    // A null entry means the path is held but nobody has asked for it yet; read() replaces it with
    // the waiting socket.
    void hold(const QByteArray &path) { m_held.insert(path, nullptr); }
    // value() gives null both for a path that is not held and for one still without a request, so
    // this is true only once a request has arrived.
    bool isWaiting(const QByteArray &path) const { return m_held.value(path) != nullptr; }
    // The entry is removed even when no request has come yet. A request arriving later then finds
    // the path free and is answered at once, so calling this early is harmless.
    void release(const QByteArray &path)
    {
        QTcpSocket *socket = m_held.take(path);
        if (socket) {
            answer(socket, path);
        }
    }
    QList<QByteArray> requests() const { return m_requests; }

private:
    // A request can arrive in pieces, so the bytes collect in a property on the socket until the
    // blank line that ends the headers is there. The "handled" property keeps later data on the
    // same connection from being taken for a second request.
    void read(QTcpSocket *socket)
    {
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        if (!buffer.contains("\r\n\r\n") || socket->property("handled").toBool()) {
            return;
        }
        socket->setProperty("handled", true);
        // The first line "GET /files/pol.traineddata HTTP/1.1" splits at the spaces into three
        // parts, and part 1 is the path.
        const QByteArray path = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
        // Recorded before the check for held paths, so requests() also lists requests that are
        // still waiting.
        m_requests.append(path);
        if (m_held.contains(path)) {
            m_held.insert(path, socket);
            return;
        }
        answer(socket, path);
    }

    // A path without a canned answer gets a 404. With body "mod" and announcedLength 100000 the
    // header promises 100000 bytes, but the connection closes after 3, which the client sees as a
    // broken transfer.
    void answer(QTcpSocket *socket, const QByteArray &path)
    {
        const Answer answer = m_answers.value(path, Answer{404, "not here"});
        const qsizetype length = answer.announcedLength >= 0 ? answer.announcedLength : answer.body.size();
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\nContent-Type: "
                      "application/octet-stream\r\nContent-Length: "
                      + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n" + answer.body);
        // Qt sends the data still waiting to be written before it closes the connection, so the
        // body is not lost here.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QHash<QByteArray, QTcpSocket *> m_held;
    QList<QByteArray> m_requests;
};

// A set makes comparisons independent of order and duplicates: "deu,eng,deu" becomes {deu, eng}.
// Skipping empty parts turns an empty setting into an empty set instead of a set holding one empty
// code.
QSet<QString> storedCodes()
{
    const QStringList codes = AppSettings::shared().ocrLanguagesRaw().split(u',', Qt::SkipEmptyParts);
    return {codes.begin(), codes.end()};
}

QString downloadFolder()
{
    return ResourceLocator::languageDownloadDirectory().toLocalFile();
}

QString downloadedFile(const QString &code)
{
    return QDir(downloadFolder()).filePath(code + u".traineddata");
}

enum class RowState { installed, downloading, available };

// Works out a row's state from the one control it shows. isVisibleTo() ignores whether the
// ancestor itself is on screen, so a tab or a whole panel can be passed. The function returns a
// value, which rules out QVERIFY, so a broken row ends the program through qFatal.
RowState stateOf(const QWidget &tab, const QString &code)
{
    const bool toggle = child<QAbstractButton>(tab, code + u"LanguageToggle")->isVisibleTo(&tab);
    const bool spinner = child<ActivityIndicator>(tab, code + u"DownloadIndicator")->isVisibleTo(&tab);
    const bool load = child<QAbstractButton>(tab, code + u"LoadButton")->isVisibleTo(&tab);
    // Exactly one control shows in a row.
    if (int(toggle) + int(spinner) + int(load) != 1) {
        qFatal("row %s shows %d controls", qPrintable(code), int(toggle) + int(spinner) + int(load));
    }
    return toggle ? RowState::installed : spinner ? RowState::downloading : RowState::available;
}

} // namespace

// Lets an Answer travel through a data table column and QFETCH.
Q_DECLARE_METATYPE(FileServer::Answer)

class OCRSettingsTabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tests compare visible captions, so the interface language is fixed to English first.
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        ResourceLocator::overrideResourcesURL(QUrl::fromLocalFile(TestSupport::buildResourcesPath()));
        AppSettings::shared().setAppLanguageRaw(u"en"_s);
        QCOMPARE(LocalizationManager::shared().currentLanguage(), AppLanguage::en);
    }

    // The folder is removed so that no downloaded language is left from an earlier test. The
    // server has to listen before its URL is handed over, because the port is only known then. A
    // new server per test also starts with an empty request list.
    void init()
    {
        TestSupport::clearSettings();
        QDir(downloadFolder()).removeRecursively();
        m_server = std::make_unique<FileServer>();
        LanguageDownload::overrideBaseURL(m_server->baseURL());
    }

    void cleanup()
    {
        LanguageDownload::overrideBaseURL(std::nullopt);
        m_server.reset();
    }

    // An invalid QVariant stands for a setting that was never written. The last row shows that
    // stored values match by case: "Tesseract" is not "tesseract" and falls back to the automatic
    // engine.
    void enginePickerShowsAndStoresTheEngine_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addRow("missing") << QVariant() << u"Automatic (Apple Vision, Tesseract fallback)"_s;
        QTest::addRow("tesseract") << QVariant(u"tesseract"_s) << u"Tesseract (local, multilingual, offline)"_s;
        QTest::addRow("other capitals") << QVariant(u"Tesseract"_s) << u"Automatic (Apple Vision, Tesseract fallback)"_s;
    }

    void enginePickerShowsAndStoresTheEngine()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        if (stored.isValid()) {
            AppSettings::shared().setOcrEngineRaw(stored.toString());
        }
        OCRSettingsTab tab;
        auto *picker = child<PopupPicker>(tab, u"ocrEnginePicker"_s);
        QCOMPARE(picker->currentText(), shown);
        QCOMPARE(picker->count(), 3);
        const int vision = picker->findData(u"appleVision"_s);
        picker->setCurrentIndex(vision);
        // Setting the index from code is not a user's choice, so the test sends the signal that a
        // real pick would send.
        Q_EMIT picker->activated(vision);
        QCOMPARE(AppSettings::shared().ocrEngineRaw(), u"appleVision"_s);
    }

    void switchesShowTheSelectionLoadedOnAppearing()
    {
        AppSettings::shared().setOcrLanguagesRaw(u"deu,eng,deu"_s);
        OCRSettingsTab tab;
        // Nothing is loaded before the tab appears.
        QVERIFY(tab.selectedLanguages().isEmpty());
        tab.show();
        QCOMPARE(tab.selectedLanguages(), (QSet<QString>{u"deu"_s, u"eng"_s}));
        const QHash<QString, bool> expected = {
            {u"deu"_s, true}, {u"eng"_s, true}, {u"fra"_s, false}, {u"spa"_s, false}, {u"ita"_s, false}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(child<QAbstractButton>(tab, it.key() + u"LanguageToggle")->isChecked(), it.value());
        }
        // The row carries the language's own name, although the interface is in English.
        QCOMPARE(child<QAbstractButton>(tab, u"deuLanguageToggle"_s)->text(), u"Deutsch"_s);

        // Appearing again reads the setting again.
        tab.hide();
        AppSettings::shared().setOcrLanguagesRaw(u"ita"_s);
        tab.show();
        QVERIFY(child<QAbstractButton>(tab, u"itaLanguageToggle"_s)->isChecked());
        QVERIFY(!child<QAbstractButton>(tab, u"deuLanguageToggle"_s)->isChecked());
    }

    void switchesStoreTheWholeSelection()
    {
        // A code without a row stays selected and is written back with every change.
        AppSettings::shared().setOcrLanguagesRaw(u"deu,eng,xyz"_s);
        OCRSettingsTab tab;
        tab.show();
        child<QAbstractButton>(tab, u"fraLanguageToggle"_s)->click();
        QCOMPARE(storedCodes(), (QSet<QString>{u"deu"_s, u"eng"_s, u"fra"_s, u"xyz"_s}));
        QVERIFY(!AppSettings::shared().ocrLanguagesRaw().contains(u' '));

        child<QAbstractButton>(tab, u"fraLanguageToggle"_s)->click();
        QCOMPARE(storedCodes(), (QSet<QString>{u"deu"_s, u"eng"_s, u"xyz"_s}));

        // Writing what is already selected stores it all the same.
        AppSettings::shared().setOcrLanguagesRaw(QString());
        // The setting was emptied behind the tab's back, but the tab writes its own set, not a
        // change to the stored text. All three codes therefore return, "xyz" included.
        tab.setLanguageSelected(u"deu"_s, true);
        QCOMPARE(storedCodes(), (QSet<QString>{u"deu"_s, u"eng"_s, u"xyz"_s}));

        // "xyz" has no switch to click, so it can only be taken out through the method. The two
        // clicks then remove the last codes, and an empty selection is stored as empty text.
        tab.setLanguageSelected(u"xyz"_s, false);
        child<QAbstractButton>(tab, u"deuLanguageToggle"_s)->click();
        child<QAbstractButton>(tab, u"engLanguageToggle"_s)->click();
        QCOMPARE(AppSettings::shared().ocrLanguagesRaw(), QString());
        QVERIFY(AppSettings::shared().ocrLanguages().isEmpty());
    }

    void downloadableRowsShowTheirState()
    {
        QFile file(downloadedFile(u"tur"_s));
        // QFile creates no missing directories, so this check stops the test if the download
        // folder is absent.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("model");
        file.close();
        OCRSettingsTab tab;
        tab.show();
        // Five arbitrary bytes are enough: the row counts as installed because the file is there,
        // whatever it contains.
        QCOMPARE(stateOf(tab, u"tur"_s), RowState::installed);
        QVERIFY(!child<QAbstractButton>(tab, u"turLanguageToggle"_s)->isChecked());
        for (const OCRLanguage &language : AppSettings::downloadableLanguages()) {
            if (language.code != u"tur") {
                QCOMPARE(stateOf(tab, language.code), RowState::available);
            }
        }
        QVERIFY(!child<QLabel>(tab, u"downloadErrorLabel"_s)->isVisibleTo(&tab));
        // Showing the tab must not contact the server; only a load button does.
        QVERIFY(m_server->requests().isEmpty());
    }

    void successfulDownloadInstallsTheFileAndShowsItsSwitch()
    {
        const QByteArray model(200000, 'm');
        m_server->serve("/files/chi_sim.traineddata", {200, model});
        m_server->hold("/files/chi_sim.traineddata");
        AppSettings::shared().setOcrLanguagesRaw(u"deu"_s);
        OCRSettingsTab tab;
        tab.show();
        child<QAbstractButton>(tab, u"chi_simLoadButton"_s)->click();
        // Checked before the event loop runs again, so the click itself must set the downloading
        // state, not the server's reply.
        QCOMPARE(tab.downloadingCode(), u"chi_sim"_s);
        QCOMPARE(stateOf(tab, u"chi_sim"_s), RowState::downloading);
        QTRY_VERIFY(m_server->isWaiting("/files/chi_sim.traineddata"));
        // While the answer is held, nothing may appear under the final name, since a file there
        // would count as an installed language.
        QVERIFY(!QFile::exists(downloadedFile(u"chi_sim"_s)));

        m_server->release("/files/chi_sim.traineddata");
        // The code is cleared on success and on failure alike, so the checks that follow tell
        // which of the two happened.
        QTRY_VERIFY(!tab.downloadingCode());
        QCOMPARE(stateOf(tab, u"chi_sim"_s), RowState::installed);
        QVERIFY(!tab.downloadError());
        QFile installed(downloadedFile(u"chi_sim"_s));
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), model);
        // No temporary file stays behind.
        QCOMPARE(QDir(downloadFolder()).entryList(QDir::Files), QStringList{u"chi_sim.traineddata"_s});

        // The selection is not changed by the download; the new switch adds the code.
        QCOMPARE(AppSettings::shared().ocrLanguagesRaw(), u"deu"_s);
        auto *toggle = child<QAbstractButton>(tab, u"chi_simLanguageToggle"_s);
        QVERIFY(!toggle->isChecked());
        toggle->click();
        QCOMPARE(storedCodes(), (QSet<QString>{u"deu"_s, u"chi_sim"_s}));
    }

    // Only a complete 200 answer counts as success. A 203 is refused although it is in the success
    // range, and the last row announces 100000 bytes but delivers 3.
    void failedDownloadShowsTheCaptionAndOffersLoadAgain_data()
    {
        QTest::addColumn<FileServer::Answer>("answer");
        QTest::addRow("404") << FileServer::Answer{404, "missing"};
        QTest::addRow("500") << FileServer::Answer{500, "broken"};
        QTest::addRow("another success code") << FileServer::Answer{203, "model"};
        QTest::addRow("body cut short") << FileServer::Answer{200, "mod", 100000};
    }

    void failedDownloadShowsTheCaptionAndOffersLoadAgain()
    {
        QFETCH(FileServer::Answer, answer);
        m_server->serve("/files/pol.traineddata", answer);
        OCRSettingsTab tab;
        tab.show();
        child<QAbstractButton>(tab, u"polLoadButton"_s)->click();
        QTRY_VERIFY(!tab.downloadingCode());
        QCOMPARE(stateOf(tab, u"pol"_s), RowState::available);
        auto *error = child<QLabel>(tab, u"downloadErrorLabel"_s);
        QVERIFY(error->isVisibleTo(&tab));
        QCOMPARE(error->text(), u"Download failed - is an internet connection available?"_s);
        // Exactly one request means that a failed download is not retried by itself.
        QCOMPARE(m_server->requests(), QList<QByteArray>{"/files/pol.traineddata"});
        // Neither an error page nor a partial body may remain in the folder.
        QVERIFY(QDir(downloadFolder()).entryList(QDir::Files).isEmpty());

        // The caption goes when the next download starts.
        m_server->serve("/files/pol.traineddata", {200, "model"});
        m_server->hold("/files/pol.traineddata");
        child<QAbstractButton>(tab, u"polLoadButton"_s)->click();
        // No event loop has run since the click, so the caption disappears when the download
        // starts, not when it succeeds.
        QVERIFY(!error->isVisibleTo(&tab));
        // The request may not have reached the server yet. In that case this only frees the path,
        // and the answer goes out on arrival.
        m_server->release("/files/pol.traineddata");
        QTRY_COMPARE(stateOf(tab, u"pol"_s), RowState::installed);
    }

    // The tab remembers a single downloading code, while several transfers can run side by side.
    // The second click moves the spinner from "por" to "nld", and whichever transfer ends first
    // clears the code, even if it names the other language.
    void secondDownloadTakesTheSpinnerAndTheFirstEndTakesItAway()
    {
        m_server->serve("/files/por.traineddata", {200, "portuguese"});
        m_server->serve("/files/nld.traineddata", {200, "dutch"});
        m_server->hold("/files/por.traineddata");
        m_server->hold("/files/nld.traineddata");
        OCRSettingsTab tab;
        tab.show();
        child<QAbstractButton>(tab, u"porLoadButton"_s)->click();
        child<QAbstractButton>(tab, u"nldLoadButton"_s)->click();
        QCOMPARE(stateOf(tab, u"nld"_s), RowState::downloading);
        QCOMPARE(stateOf(tab, u"por"_s), RowState::available);
        QTRY_VERIFY(m_server->isWaiting("/files/por.traineddata") && m_server->isWaiting("/files/nld.traineddata"));

        m_server->release("/files/por.traineddata");
        QTRY_COMPARE(stateOf(tab, u"por"_s), RowState::installed);
        QVERIFY(!tab.downloadingCode());
        // The Dutch answer is still held here, yet its row offers the load button again; the file
        // is installed all the same once it arrives.
        QCOMPARE(stateOf(tab, u"nld"_s), RowState::available);

        m_server->release("/files/nld.traineddata");
        QTRY_COMPARE(stateOf(tab, u"nld"_s), RowState::installed);
        QVERIFY(!tab.downloadError());
    }

    void leavingTheCategoryLetsTheTransferFinish()
    {
        m_server->serve("/files/rus.traineddata", {200, "russian"});
        m_server->hold("/files/rus.traineddata");
        AppSettings::shared().setSettingsPanelCategory(u"text"_s);
        SettingsPanel panel([] {});
        panel.show();
        child<QAbstractButton>(panel, u"rusLoadButton"_s)->click();
        QCOMPARE(stateOf(panel, u"rus"_s), RowState::downloading);
        QTRY_VERIFY(m_server->isWaiting("/files/rus.traineddata"));

        AppSettings::shared().setSettingsPanelCategory(u"general"_s);
        // The old tab may be deleted only when the event loop runs, so the test waits for it to
        // go. Otherwise the later lookup could find the old tab instead of the new one.
        QTRY_VERIFY(!panel.findChild<OCRSettingsTab *>());
        AppSettings::shared().setSettingsPanelCategory(u"text"_s);
        // A fresh tab knows of no download.
        auto *tab = child<OCRSettingsTab>(panel, u"ocrSettingsTab"_s);
        QVERIFY(!tab->downloadingCode());
        QCOMPARE(stateOf(*tab, u"rus"_s), RowState::available);

        m_server->release("/files/rus.traineddata");
        // The transfer outlives the tab that started it, and the new tab switches its row over
        // without having started a download itself.
        QTRY_COMPARE(stateOf(*tab, u"rus"_s), RowState::installed);
        QVERIFY(!tab->downloadError());
        QVERIFY(QFile::exists(downloadedFile(u"rus"_s)));
    }

private:
    std::unique_ptr<FileServer> m_server;
};

// The moc file is included below because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(OCRSettingsTabTest)
#include "tst_OCRSettingsTab.moc"
