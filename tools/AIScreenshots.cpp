// Photographs the settings sheet's AI category for every method, each after a connection test or
// a download, in both looks. Keys are read from the Secret Service, so it runs inside a private one:
//   tests/support/with-secret-service.sh xvfb-run -a pagora_ai_screenshots <folder>

#include "Engine/AI/LocalModelManager.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Views/AISettingsTab.h"
#include "Views/AppThemeManager.h"
#include "Views/HalvestraTheme.h"
#include "Views/SettingsPanel.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

// A model server on 127.0.0.1 that answers every chat request with "OK".
class AnsweringServer final : public QTcpServer
{
public:
    AnsweringServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->readAll();
                    if (!request.contains("\r\n\r\n")) {
                        return;
                    }
                    const QByteArray body = R"({"choices":[{"message":{"role":"assistant","content":"OK"}}]})";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }

    QString address() const { return u"http://127.0.0.1:%1"_s.arg(serverPort()); }
};

struct Shot {
    AIMethod method;
    QString name;
    QString button; // what is pressed before the picture; none: the sheet at its own size
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: pagora_ai_screenshots <folder>\n";
        return 2;
    }
    // Never the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setOrganizationName(u"Pagora"_s);
    QApplication::setApplicationName(u"Pagora"_s);
    QSettings().clear();
    AppSettings::shared().setAppLanguageRaw(u"en"_s);
    LocalizationManager::shared();
    HV::registerFonts();
    AppSettings::shared().setThemeApplier([](AppTheme theme) { AppThemeManager::apply(theme); });

    AnsweringServer server;
    AppSettings::shared().setAiOllamaBaseURL(server.address());
    AppSettings::shared().setAiOllamaModel(u"llama3.2"_s);
    AppSettings::shared().setAiAPIProvider(AIAPIProvider::openAI);
    AppSettings::shared().setSettingsPanelCategory(u"ai"_s);

    // One model active; downloading another where Ollama is missing ends with its message.
    AppSettings::shared().setAiLocalModelFile(LocalModelCatalog::entries().at(1).fileName);
    LocalModelManager::overrideOllamaSearchPaths(QStringList{});

    const QList<Shot> shots = {
        {AIMethod::appleOnDevice, u"ondevice"_s, QString()},
        {AIMethod::localHuggingFace, u"local"_s, u"modelDownloadButton"_s},
        {AIMethod::directAPI, u"direct"_s, u"directAPITestButton"_s},
        {AIMethod::openRouter, u"openrouter"_s, u"openRouterTestButton"_s},
        {AIMethod::ollamaOpenWebUI, u"ollama"_s, u"ollamaTestButton"_s},
    };
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool written = true;
    for (const AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        AppSettings::shared().setTheme(theme);
        for (const Shot &shot : shots) {
            AppSettings::shared().setAiMethod(shot.method);
            SettingsPanel panel([] {});
            auto *tab = static_cast<AISettingsTab *>(panel.tabs().first());
            panel.show();
            settle();
            if (!shot.button.isEmpty()) {
                tab->findChild<QPushButton *>(shot.button)->click();
                (void)QTest::qWaitFor([tab] { return !tab->isTesting() && !tab->downloadingEntry(); }, 20000);
                // Tall enough for the whole tab, so the method's section and the status line show.
                const auto *content = panel.findChild<QWidget *>(u"settingsContentScrollArea"_s);
                panel.setFixedHeight(panel.height() - content->height() + tab->sizeHint().height() + 16);
                settle();
            }
            const QString file = folder.filePath(u"settings-ai-%1-%2.png"_s.arg(shot.name, Enums::rawValue(theme)));
            if (!panel.grab().save(file) || !tab->statusMessage() == !shot.button.isEmpty()) {
                QTextStream(stderr) << "not written: " << file << '\n';
                written = false;
            }
        }
    }
    return written ? 0 : 1;
}
