/*
 * Drives the AI settings tab as a user would and checks what it shows, stores and sends. A test
 * typically writes QSettings, builds a tab that reads them on opening, and finds the controls by
 * object name through child(). Effects are read back from QSettings, the key store, the warning's
 * counter and a loopback HTTP server that answers for providers and the model source. Before a
 * test init() resets the settings, keys and warning; cleanup() drops the overrides and model
 * files, which outlive a tab.
 */
#include "Engine/AI/AIConfiguration.h"
#include "Engine/AI/KeychainStore.h"
#include "Engine/AI/LocalModelManager.h"
#include "Engine/DesktopActions.h"
#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"
#include "Views/AISettingsTab.h"
#include "Views/HalvestraTheme.h"
#include "Views/SettingsForm.h"
#include "Views/SettingsPanel.h"

#include "LoopbackHTTPServer.h"
#include "TestSupport.h"
#include "WithoutSessionBus.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Runs inside a private session bus with an unlocked keyring (tests/support/with-secret-service.sh).

Q_DECLARE_METATYPE(AIMethod)

namespace {

// Tells the child process, which runs without a session bus, from the normal run. Code that needs
// the key store has to ask for it first.
constexpr char childMarker[] = "PAGORA_AITAB_CHILD";

// The outside-service warning, answered from a script; counts how often it was asked.
struct ScriptedWarning {
    // Used up from the front, one per question. With none left the answer is a refusal, so an
    // unexpected question can't switch anything on and still shows in the counter.
    QList<bool> answers;
    int asked = 0;

    // The function handed over keeps a pointer to this object, so the object must stay where it is
    // until another confirmer is set. Assigning a new value to it is fine, as the address stays
    // the same.
    void install()
    {
        AISettingsTab::setExternalConfirmer([this] {
            ++asked;
            return answers.isEmpty() ? false : answers.takeFirst();
        });
    }
};

// Built from the enum's cases, so a new provider is covered by the reset in init() and by the
// check that no other slot received a key.
QList<APIKeySlot> allSlots()
{
    QList<APIKeySlot> slots;
    for (AIAPIProvider provider : Enums::allCases<AIAPIProvider>()) {
        slots.append(APIKeySlot::directAPI(provider));
    }
    slots.append(APIKeySlot::openRouter());
    return slots;
}

// Searches the whole widget tree below the parent. A missing or wrongly typed child gives null,
// and the warning puts its name in the log, which explains a failure in the caller.
template <typename T>
T *child(const QWidget &parent, const QString &name)
{
    T *found = parent.findChild<T *>(name);
    if (!found) {
        qWarning("no child %s", qPrintable(name));
    }
    return found;
}

// Picks an entry as a user would. Setting the index from code does not count as a user's choice in
// Qt, so activated is emitted by hand. A raw value without an entry gives index -1 and fails
// before the picker is touched.
void choose(PopupPicker *picker, const QString &raw)
{
    const int index = picker->findData(raw);
    QVERIFY(index >= 0);
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
}

// The smallest reply in the chat completions format: the text sits in the message of the first
// choice. For "OK" it is {"choices":[{"message":{"content":"OK","role":"assistant"}}]}.
QByteArray chatAnswer(const QString &content)
{
    const QJsonObject message{{u"role"_s, u"assistant"_s}, {u"content"_s, content}};
    const QJsonObject choice{{u"message"_s, message}};
    return QJsonDocument(QJsonObject{{u"choices"_s, QJsonArray{choice}}}).toJson(QJsonDocument::Compact);
}

// A stand-in Ollama in `folder`, the only place the manager looks; an empty one counts as
// installed, since only its presence is asked for before it is run.
QString placeOllama(const QTemporaryDir &folder, const QByteArray &script = {})
{
    const QString path = folder.filePath(u"ollama"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) {
        qWarning("cannot write %s", qPrintable(path));
    }
    // Closing writes out the script and gives up the write handle; Linux refuses to run a file
    // that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Stays in force for the whole process until cleanup() takes it back, so the folder has to
    // live as long as the test uses the manager.
    LocalModelManager::overrideOllamaSearchPaths(QStringList{path});
    return path;
}

// The tests rely on the order of the catalogue: index 1 is the Qwen model, and the list of sizes
// follows the same order. The reference points into the catalogue itself.
const LocalModelCatalogEntry &catalog(int index)
{
    return LocalModelCatalog::entries().at(index);
}

// The status control a local-model row shows.
QString rowControl(const AISettingsTab &tab, const LocalModelCatalogEntry &entry)
{
    // A row carries the entry's id as its object name.
    const auto *row = tab.findChild<QWidget *>(entry.id());
    if (!row) {
        return u"(no row)"_s;
    }
    // Gathers every control that shows instead of stopping at the first. Two at once would give a
    // text such as "modelActiveLabel modelUseButton", which matches no expected value.
    QStringList shown;
    for (const QString &name : {u"modelActiveLabel"_s, u"modelUseButton"_s, u"modelDownloadProgress"_s,
                                u"modelDownloadButton"_s}) {
        const auto *control = row->findChild<QWidget *>(name);
        // isHidden() looks at the control's own flag, so this works on a tab that was not shown,
        // where isVisible() would be false throughout.
        if (!control->isHidden()) {
            shown.append(name);
            if (!control->isEnabled()) {
                shown.append(u"(disabled)"_s);
            }
        }
    }
    return shown.join(u' ');
}

// The words "(none)" keep a missing message apart from an empty one.
QString status(const AISettingsTab &tab)
{
    return tab.statusMessage().value_or(u"(none)"_s);
}

} // namespace

class AISettingsTabTest : public QObject
{
    Q_OBJECT

private:
    ScriptedWarning m_warning;
    // Addresses the tab asked to open. The opener set in initTestCase() collects them here in
    // order.
    QList<QUrl> m_opened;

    // Clicks the tab's test button of the method shown and waits for the result.
    static void runTest(AISettingsTab &tab, const QString &buttonName)
    {
        // The spy has to exist before the click, because a test that fails early may finish inside
        // it.
        QSignalSpy finished(&tab, &AISettingsTab::testFinished);
        auto *button = child<QPushButton>(tab, buttonName);
        QVERIFY(button && button->isEnabled());
        button->click();
        // wait() waits for a further signal. If the result came during the click, waiting would
        // run into the timeout of 20 seconds.
        if (finished.isEmpty()) {
            QVERIFY(finished.wait(20000));
        }
        QVERIFY(!tab.isTesting());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The child has no bus by design, so it must leave before the check for one.
        if (WithoutSessionBus::isChild(childMarker)) {
            TestSupport::initTestEnvironment();
            return;
        }
        TestSupport::initTestEnvironment();
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run through with-secret-service.sh");
        // The assertions compare English texts, so the language is fixed, not taken from the
        // system.
        AppSettings::shared().setAppLanguageRaw(u"en"_s);
        QCOMPARE(LocalizationManager::shared().currentLanguage(), AppLanguage::en);
        // Replaces the opening of pages for the run, so that clicks on links are recorded.
        DesktopActions::setOpener([this](const QUrl &address) { m_opened.append(address); });
    }

    void init()
    {
        // Clearing comes first: it would also remove the language, which is therefore set again
        // right after it.
        TestSupport::clearSettings();
        AppSettings::shared().setAppLanguageRaw(u"en"_s);
        m_warning = {};
        m_warning.install();
        m_opened.clear();
        // Without a secret service the key slots can't be written, so the child skips the reset.
        if (WithoutSessionBus::isChild(childMarker)) {
            return;
        }
        for (const APIKeySlot &slot : allSlots()) {
            // Saving an empty key removes the stored one, so a test starts with empty slots
            // whatever the one before it left.
            KeychainStore::saveAPIKey(QString(), slot);
        }
    }

    // These overrides and the model folder belong to the process, not to a tab. A model file left
    // behind would turn a later test's download button into a use button.
    void cleanup()
    {
        LocalModelManager::overrideOllamaSearchPaths(std::nullopt);
        AISettingsTab::overrideModelSource(std::nullopt);
        QDir(LocalModelManager::modelsDirectory()).removeRecursively();
    }

    // The confirmer points into this test object, so it is taken away before the object goes.
    void cleanupTestCase() { AISettingsTab::setExternalConfirmer(nullptr); }

    // --- Method choice and confirmation ---

    void opensOnTheStoredMethod_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<AIMethod>("method");
        QTest::addColumn<QString>("section");
        QTest::addRow("nothing stored") << QString() << AIMethod::appleOnDevice << QString();
        // A stored value that names no method counts like a missing one and gives the on-device
        // method.
        QTest::addRow("names no method") << u"chatGPT"_s << AIMethod::appleOnDevice << QString();
        QTest::addRow("local") << u"localHuggingFace"_s << AIMethod::localHuggingFace << u"localModelSection"_s;
        QTest::addRow("direct") << u"directAPI"_s << AIMethod::directAPI << u"directAPISection"_s;
        QTest::addRow("openRouter") << u"openRouter"_s << AIMethod::openRouter << u"openRouterSection"_s;
        QTest::addRow("ollama") << u"ollamaOpenWebUI"_s << AIMethod::ollamaOpenWebUI << u"ollamaSection"_s;
    }

    void opensOnTheStoredMethod()
    {
        QFETCH(QString, stored);
        QFETCH(AIMethod, method);
        QFETCH(QString, section);
        // An absent key and an empty value are different cases; the first row needs the key to be
        // absent, which the last check relies on.
        if (!stored.isEmpty()) {
            QSettings().setValue(u"aiMethod"_s, stored);
        }
        AISettingsTab tab;
        // isVisible() is true only inside a shown window, so the checks on the advanced group need
        // the tab on screen.
        tab.show();
        QCOMPARE(tab.method(), method);
        const bool onDevice = method == AIMethod::appleOnDevice;
        // The advanced group is closed only for the on-device method.
        QCOMPARE(tab.isAdvancedShown(), !onDevice);
        QCOMPARE(child<QWidget>(tab, u"aiAdvancedContent"_s)->isVisible(), !onDevice);
        // It follows the clicks.
        child<QToolButton>(tab, u"aiAdvancedDisclosureButton"_s)->click();
        QCOMPARE(child<QWidget>(tab, u"aiAdvancedContent"_s)->isVisible(), onDevice);
        // The second click brings the group back to its opening state, which the checks on the
        // sections below depend on.
        child<QToolButton>(tab, u"aiAdvancedDisclosureButton"_s)->click();
        QCOMPARE(child<QAbstractButton>(tab, u"appleOnDeviceToggle"_s)->isChecked(), onDevice);
        QCOMPARE(child<PopupPicker>(tab, u"aiMethodPicker"_s)->selectedRaw(), Enums::rawValue(method));
        // The method's explanation stands beside the picker, except for the on-device method.
        auto *hint = tab.findChild<HelpHint *>(u"aiMethodHint"_s);
        QCOMPARE(hint != nullptr, !onDevice);
        if (hint) {
            QCOMPARE(hint->text(), explanation(method));
        }
        for (const QString &name :
             {u"localModelSection"_s, u"directAPISection"_s, u"openRouterSection"_s, u"ollamaSection"_s}) {
            // At most one section shows. For the on-device method the expected name is empty, and
            // as the group is closed none of the four is visible.
            QCOMPARE(child<QWidget>(tab, name)->isVisibleTo(&tab), name == section);
        }
        QVERIFY(!tab.statusMessage());
        QVERIFY(child<QWidget>(tab, u"aiStatusLabel"_s)->isHidden());
        // Opening the tab stores nothing.
        QCOMPARE(QSettings().contains(u"aiMethod"_s), !stored.isEmpty());
    }

    // Compares texts and positions, so a new method or provider, or a change of order, has to be
    // entered here too.
    void methodSectionListsEveryMethodInOrder()
    {
        AISettingsTab tab;
        auto *picker = child<PopupPicker>(tab, u"aiMethodPicker"_s);
        QStringList labels;
        for (int i = 0; i < picker->count(); ++i) {
            labels.append(picker->itemText(i));
        }
        QCOMPARE(labels, QStringList({u"Apple Intelligence (on this Mac)"_s, u"Local Model (Hugging Face)"_s,
                                      u"Provider API"_s, u"OpenRouter"_s, u"Ollama / Open-WebUI (local/network)"_s}));
        auto *providers = child<PopupPicker>(tab, u"aiProviderPicker"_s);
        QStringList providerLabels;
        for (int i = 0; i < providers->count(); ++i) {
            providerLabels.append(providers->itemText(i));
        }
        QCOMPARE(providerLabels, QStringList({u"Anthropic (Claude)"_s, u"OpenAI (GPT)"_s, u"xAI (Grok)"_s,
                                              u"Google (Gemini)"_s}));
    }

    void onLinuxTheOnDeviceLineSaysUnsupportedInOrange()
    {
        AISettingsTab tab;
        tab.show();
        auto *line = child<QLabel>(tab, u"appleStatusLabel"_s);
        QCOMPARE(line->text(), LocalizationManager::shared().t(L::ai_apple_unavailable_os));
        QCOMPARE(line->palette().color(QPalette::WindowText), QColor(255, 149, 0));
        QCOMPARE(child<QLabel>(tab, u"appleStatusIconLabel"_s)->text(), HV::glyph(HV::Symbol::warning));

        // The switch stays usable and stores the method all the same.
        QSettings().setValue(u"aiMethod"_s, u"ollamaOpenWebUI"_s);
        // A second tab, because the method is read when a tab is built. It starts on another
        // method, so the click really switches the toggle on and has something to store.
        AISettingsTab other;
        auto *toggle = child<QAbstractButton>(other, u"appleOnDeviceToggle"_s);
        QVERIFY(toggle->isEnabled());
        toggle->click();
        QCOMPARE(AppSettings::shared().aiMethod(), AIMethod::appleOnDevice);
        QCOMPARE(child<PopupPicker>(other, u"aiMethodPicker"_s)->selectedRaw(), u"appleOnDevice"_s);
        QVERIFY(!other.findChild<HelpHint *>(u"aiMethodHint"_s));
        // Going to the on-device method sends nothing out, so no question is due.
        QCOMPARE(m_warning.asked, 0);
    }

    // Text starts leaving when refinement is on and the choice goes from an inside method to an
    // outside one, that is, directAPI or openRouter. The rows cover refinement off, entering with
    // both answers, moving between the outside methods, and leaving them.
    void choosingAMethodAsksOnlyWhereTextWouldStartLeaving_data()
    {
        QTest::addColumn<bool>("refinement");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("result");
        // Where no question is expected the scripted answer is a refusal. If the tab asked after
        // all, the choice would be undone, and the result would differ as well as the counter.
        QTest::addRow("refinement off: direct without asking")
            << false << u"appleOnDevice"_s << u"directAPI"_s << false << false << u"directAPI"_s;
        QTest::addRow("refinement off: OpenRouter without asking")
            << false << u"ollamaOpenWebUI"_s << u"openRouter"_s << false << false << u"openRouter"_s;
        QTest::addRow("ollama to direct refused")
            << true << u"ollamaOpenWebUI"_s << u"directAPI"_s << false << true << u"ollamaOpenWebUI"_s;
        QTest::addRow("local to OpenRouter refused")
            << true << u"localHuggingFace"_s << u"openRouter"_s << false << true << u"localHuggingFace"_s;
        QTest::addRow("on-device to direct refused")
            << true << u"appleOnDevice"_s << u"directAPI"_s << false << true << u"appleOnDevice"_s;
        QTest::addRow("ollama to OpenRouter accepted")
            << true << u"ollamaOpenWebUI"_s << u"openRouter"_s << true << true << u"openRouter"_s;
        QTest::addRow("direct to OpenRouter never asks")
            << true << u"directAPI"_s << u"openRouter"_s << false << false << u"openRouter"_s;
        QTest::addRow("OpenRouter to direct never asks")
            << true << u"openRouter"_s << u"directAPI"_s << false << false << u"directAPI"_s;
        QTest::addRow("leaving an outside method never asks")
            << true << u"directAPI"_s << u"ollamaOpenWebUI"_s << false << false << u"ollamaOpenWebUI"_s;
    }

    void choosingAMethodAsksOnlyWhereTextWouldStartLeaving()
    {
        QFETCH(bool, refinement);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(QString, result);
        QSettings().setValue(u"aiRefinementEnabled"_s, refinement);
        QSettings().setValue(u"aiMethod"_s, from);
        m_warning.answers = {answer};
        AISettingsTab tab;
        // Created after the tab, so it records what the choice causes and not what opening did.
        QSignalSpy stored(&AppSettings::shared(), &AppSettings::aiMethodChanged);

        // The refusal or acceptance happens inside this call, since the confirmer answers at once.
        // The state can be checked directly afterwards.
        choose(child<PopupPicker>(tab, u"aiMethodPicker"_s), to);

        QCOMPARE(m_warning.asked, asked ? 1 : 0);
        QCOMPARE(QSettings().value(u"aiMethod"_s).toString(), result);
        // The tab, the picker, the switch and the stored value must agree. After a refusal that
        // means the picker has to jump back to the old entry by itself.
        QCOMPARE(Enums::rawValue(tab.method()), result);
        QCOMPARE(child<PopupPicker>(tab, u"aiMethodPicker"_s)->selectedRaw(), result);
        QCOMPARE(child<QAbstractButton>(tab, u"appleOnDeviceToggle"_s)->isChecked(), result == u"appleOnDevice"_s);
        // A refusal never turns refinement off or changes anything else.
        QCOMPARE(AppSettings::shared().aiRefinementEnabled(), refinement);
        QVERIFY(!tab.statusMessage());
        // The signal is expected in the refused rows too, although the stored value ends where it
        // began. Listeners are told, and must cope with an unchanged method.
        QVERIFY(!stored.isEmpty());
    }

    // With refinement on and nothing stored the tab opens on the on-device method. Three clicks
    // follow: off and refused, off and accepted, on again. The counter goes 1, 2 and stays at 2.
    void theOnDeviceSwitchGuardsOnlyTheWayOut()
    {
        QSettings().setValue(u"aiRefinementEnabled"_s, true);
        AISettingsTab tab;
        auto *toggle = child<QAbstractButton>(tab, u"appleOnDeviceToggle"_s);
        QVERIFY(toggle->isChecked());

        // Off selects the direct method, which asks; a refusal turns the switch back on.
        m_warning.answers = {false};
        toggle->click();
        QCOMPARE(m_warning.asked, 1);
        QVERIFY(toggle->isChecked());
        QCOMPARE(tab.method(), AIMethod::appleOnDevice);
        // After the refusal the old method stands in the settings by name, though nothing was
        // stored before the click.
        QCOMPARE(QSettings().value(u"aiMethod"_s).toString(), u"appleOnDevice"_s);

        m_warning.answers = {true};
        toggle->click();
        QCOMPARE(m_warning.asked, 2);
        QVERIFY(!toggle->isChecked());
        QCOMPARE(QSettings().value(u"aiMethod"_s).toString(), u"directAPI"_s);
        // Its section is chosen, inside the advanced group that stays as the user left it.
        QVERIFY(!child<QWidget>(tab, u"directAPISection"_s)->isHidden());
        // The group was closed on opening, and a change of method made with the switch does not
        // open it.
        QVERIFY(!tab.isAdvancedShown());

        // On never asks.
        toggle->click();
        QCOMPARE(m_warning.asked, 2);
        QCOMPARE(QSettings().value(u"aiMethod"_s).toString(), u"appleOnDevice"_s);
    }

    void switchingRefinementOnWithAnOutsideMethodAsksEveryTime()
    {
        QSettings().setValue(u"aiMethod"_s, u"openRouter"_s);
        AISettingsTab tab;
        auto *toggle = child<QAbstractButton>(tab, u"aiRefinementToggle"_s);
        QVERIFY(!toggle->isChecked());

        // Two answers for two clicks: the first is refused and the second accepted. The third
        // click switches off and must use none.
        m_warning.answers = {false, true};
        toggle->click();
        QCOMPARE(m_warning.asked, 1);
        QVERIFY(!toggle->isChecked());
        // A refusal leaves no entry at all, not a stored false, so the setting still counts as
        // untouched.
        QVERIFY(!QSettings().contains(u"aiRefinementEnabled"_s));

        // No earlier answer is remembered.
        toggle->click();
        QCOMPARE(m_warning.asked, 2);
        QVERIFY(toggle->isChecked());
        QCOMPARE(QSettings().value(u"aiRefinementEnabled"_s).toBool(), true);

        // Off never asks.
        toggle->click();
        QCOMPARE(m_warning.asked, 2);
        QCOMPARE(QSettings().value(u"aiRefinementEnabled"_s).toBool(), false);
    }

    void switchingRefinementOnWithAnInsideMethodDoesNotAsk()
    {
        QSettings().setValue(u"aiMethod"_s, u"ollamaOpenWebUI"_s);
        // The method keeps text on the machine or the user's own server, so switching refinement
        // on is free of questions. The default answer would be a refusal, and the flag would then
        // stay off.
        AISettingsTab tab;
        child<QAbstractButton>(tab, u"aiRefinementToggle"_s)->click();
        QCOMPARE(m_warning.asked, 0);
        QCOMPARE(AppSettings::shared().aiRefinementEnabled(), true);
        // The switch follows the stored flag, whoever writes it.
        AppSettings::shared().setAiRefinementEnabled(false);
        QVERIFY(!child<QAbstractButton>(tab, u"aiRefinementToggle"_s)->isChecked());
    }

    void theWarningItself_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("Understood, enable") << u"aiExternalWarningOkButton"_s << true;
        QTest::addRow("Cancel") << u"aiExternalWarningCancelButton"_s << false;
        // An empty button name stands for pressing the Escape key, which has to count as a
        // refusal.
        QTest::addRow("Escape") << QString() << false;
    }

    void theWarningItself()
    {
        QFETCH(QString, button);
        QFETCH(bool, accepted);
        // The caller owns the box that makeExternalWarning() returns. This one is examined without
        // being shown.
        const std::unique_ptr<QMessageBox> warning(AISettingsTab::makeExternalWarning());
        QCOMPARE(warning->icon(), QMessageBox::Warning);
        QCOMPARE(warning->text(), u"External AI enabled"_s);
        QCOMPARE(warning->informativeText(),
                 u"With an external provider, the text of your documents is sent to that provider for AI "
                 u"refinement. Don't use this for confidential content."_s);
        QCOMPARE(warning->buttons().size(), 2);
        auto *ok = child<QPushButton>(*warning, u"aiExternalWarningOkButton"_s);
        auto *cancel = child<QPushButton>(*warning, u"aiExternalWarningCancelButton"_s);
        QCOMPARE(ok->text(), u"Understood, enable"_s);
        QCOMPARE(cancel->text(), u"Cancel"_s);
        QCOMPARE(warning->buttonRole(ok), QMessageBox::AcceptRole);
        // Return accepts and Escape refuses; both are set on the box, so changing a button must
        // keep these roles.
        QCOMPARE(warning->defaultButton(), ok);
        QCOMPARE(warning->escapeButton(), cancel);

        // The real warning, run modally and answered as soon as it is up.
        AISettingsTab::setExternalConfirmer(nullptr);
        // A failed check inside the lambda leaves just the lambda. This flag is set at its end and
        // shows that the dialog was found and answered.
        bool answered = false;
        // Has to be queued before the warning is opened, because confirmExternal() blocks until it
        // is answered. The timer then fires in the dialog's own event loop, where the box is the
        // active modal widget.
        QTimer::singleShot(0, this, [&] {
            auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(shown);
            QCOMPARE(shown->objectName(), u"aiExternalWarning"_s);
            if (button.isEmpty()) {
                QTest::keyClick(shown, Qt::Key_Escape);
            } else {
                child<QPushButton>(*shown, button)->click();
            }
            answered = true;
        });
        QCOMPARE(AISettingsTab::confirmExternal(), accepted);
        QVERIFY(answered);
        // The real dialog would block a test that has nobody to answer it, so the scripted one
        // goes back in.
        m_warning.install();
    }

    // --- Provider sections and the shared model key ---

    void switchingTheProviderShowsTheModelItWillUse()
    {
        QSettings().setValue(u"aiMethod"_s, u"directAPI"_s);
        AISettingsTab tab;
        auto *model = child<QLineEdit>(tab, u"apiModelField"_s);
        auto *key = child<QLineEdit>(tab, u"apiKeyField"_s);
        auto *providers = child<PopupPicker>(tab, u"aiProviderPicker"_s);
        QCOMPARE(providers->selectedRaw(), u"anthropic"_s);
        QCOMPARE(model->text(), u"claude-sonnet-4-5"_s);
        // Showing a default is not storing it: the field has text while the setting is still
        // absent.
        QVERIFY(!QSettings().contains(u"aiAPIModel"_s));

        // Nothing stored: the first switch shows and stores the new provider's default.
        QTest::keyClicks(key, u"typed-key"_s);
        choose(providers, u"openAI"_s);
        QCOMPARE(QSettings().value(u"aiAPIProvider"_s).toString(), u"openAI"_s);
        QCOMPARE(model->text(), u"gpt-4o-mini"_s);
        QCOMPARE(QSettings().value(u"aiAPIModel"_s).toString(), u"gpt-4o-mini"_s);
        // The typed key was meant for the provider before. Emptying the field keeps it from being
        // saved into the new provider's slot.
        QVERIFY(key->text().isEmpty());

        // Later switches keep the stored model.
        choose(providers, u"grok"_s);
        // The model name is one setting shared by the providers, so grok now shows the name that
        // was stored for openAI. A default replaces it just when nothing, or an empty text, is
        // stored.
        QCOMPARE(model->text(), u"gpt-4o-mini"_s);

        // An emptied field stores the empty text; the next switch brings that provider's default.
        model->clear();
        QVERIFY(QSettings().contains(u"aiAPIModel"_s));
        QCOMPARE(QSettings().value(u"aiAPIModel"_s).toString(), QString());
        // The setting holds an empty text, but reading it through AppSettings gives the default of
        // the current provider, here grok.
        QCOMPARE(AppSettings::shared().aiAPIModel(), u"grok-2-latest"_s);
        // The step that shows the rule: the stored text is empty at this moment, so the new
        // provider's default is both shown and stored.
        choose(providers, u"gemini"_s);
        QCOMPARE(model->text(), u"gemini-1.5-flash"_s);
        QCOMPARE(QSettings().value(u"aiAPIModel"_s).toString(), u"gemini-1.5-flash"_s);
    }

    void textFieldsStoreEveryChangeAsTyped_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shownFirst");
        // What AppSettings returns while the stored text is empty. The Ollama model has no
        // default, since its name depends on what the server holds.
        QTest::addColumn<QString>("defaultWhenEmpty");
        QTest::addRow("OpenRouter model") << u"openRouter"_s << u"openRouterModelField"_s << u"aiOpenRouterModel"_s
                                          << u"anthropic/claude-3.5-haiku"_s << u"anthropic/claude-3.5-haiku"_s;
        QTest::addRow("server address") << u"ollamaOpenWebUI"_s << u"ollamaURLField"_s << u"aiOllamaBaseURL"_s
                                        << u"http://localhost:11434"_s << u"http://localhost:11434"_s;
        QTest::addRow("Ollama model") << u"ollamaOpenWebUI"_s << u"ollamaModelField"_s << u"aiOllamaModel"_s
                                      << QString() << QString();
    }

    void textFieldsStoreEveryChangeAsTyped()
    {
        QFETCH(QString, method);
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(QString, shownFirst);
        QFETCH(QString, defaultWhenEmpty);
        QSettings().setValue(u"aiMethod"_s, method);
        AISettingsTab tab;
        auto *edit = child<QLineEdit>(tab, field);
        QCOMPARE(edit->text(), shownFirst);
        // The text shown at first is a default and has not been stored by opening the tab.
        QVERIFY(!QSettings().contains(key));

        edit->clear();
        // The keys arrive one by one and the setting follows without Return or a change of focus.
        // The spaces at both ends stay.
        QTest::keyClicks(edit, u" spaced "_s);
        QCOMPARE(QSettings().value(key).toString(), u" spaced "_s);
        edit->clear();
        // Emptying stores an empty text and does not remove the setting. The field stays empty
        // even where AppSettings then returns a default, so the default does not jump back in
        // while the user types.
        QVERIFY(QSettings().contains(key));
        QCOMPARE(QSettings().value(key).toString(), QString());
        QCOMPARE(edit->text(), QString());

        const AppSettings &settings = AppSettings::shared();
        // Picks the getter that belongs to the row's key; a new row needs its own branch, or it
        // would be compared with the Ollama model.
        const QString read = key == u"aiOpenRouterModel"_s ? settings.aiOpenRouterModel()
            : key == u"aiOllamaBaseURL"_s                  ? settings.aiOllamaBaseURL()
                                                           : settings.aiOllamaModel();
        QCOMPARE(read, defaultWhenEmpty);
        if (key == u"aiOllamaModel"_s) {
            // Without a model name the method is not configured; the address alone is not enough.
            QVERIFY(!aiIsConfigured(settings));
            QTest::keyClicks(edit, u"llama3.2"_s);
            QVERIFY(aiIsConfigured(settings));
        }
    }

    void linksOpenTheProvidersPages()
    {
        QSettings().setValue(u"aiMethod"_s, u"directAPI"_s);
        AISettingsTab tab;
        auto *manage = child<QToolButton>(tab, u"manageAccountLink"_s);
        QCOMPARE(manage->text(), u"Manage Account/Credits \u2192"_s);
        QList<QUrl> expected;
        for (const AIAPIProvider provider : Enums::allCases<AIAPIProvider>()) {
            // One link button serves all providers, so it must follow the picker. Choosing and
            // clicking in turn records one page for each.
            choose(child<PopupPicker>(tab, u"aiProviderPicker"_s), Enums::rawValue(provider));
            manage->click();
            expected.append(AISettingsTab::keyManagementURL(provider));
        }
        auto *openRouter = child<QToolButton>(tab, u"openRouterLink"_s);
        QCOMPARE(openRouter->text(), u"openrouter.ai \u2192"_s);
        openRouter->click();
        expected.append(AISettingsTab::openRouterHomeURL());
        // Compares the order too: the providers' pages in the order of the enum, then the
        // OpenRouter page.
        QCOMPARE(m_opened, expected);
        // One page per provider, all over HTTPS.
        QCOMPARE(QSet<QUrl>(expected.begin(), expected.end()).size(), 5);
        for (const QUrl &address : std::as_const(expected)) {
            QCOMPARE(address.scheme(), u"https"_s);
        }
        // A server of the user's own has no account page, so its section has no link button.
        QVERIFY(!child<QWidget>(tab, u"ollamaSection"_s)->findChild<QToolButton *>());
    }

    // --- Keys ---

    void keyFieldsHideTypingAndStartEmpty()
    {
        // Keys are stored before the tab is built. The fields must stay empty all the same, so a
        // stored key is not brought back into the window.
        KeychainStore::saveAPIKey(u"stored-anthropic"_s, APIKeySlot::directAPI(AIAPIProvider::anthropic));
        KeychainStore::saveAPIKey(u"stored-openrouter"_s, APIKeySlot::openRouter());
        QSettings().setValue(u"aiMethod"_s, u"directAPI"_s);
        AISettingsTab tab;
        for (const QString &name : {u"apiKeyField"_s, u"openRouterKeyField"_s}) {
            auto *field = child<QLineEdit>(tab, name);
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            QVERIFY(field->text().isEmpty());
        }
        // Typing stores nothing, neither in the store nor in the settings.
        QTest::keyClicks(child<QLineEdit>(tab, u"apiKeyField"_s), u"typed-not-saved"_s);
        QCOMPARE(KeychainStore::readAPIKey(APIKeySlot::directAPI(AIAPIProvider::anthropic)), u"stored-anthropic"_s);
        // Goes through all settings and not just a suspected one, so a key written under an
        // unforeseen name is found too.
        for (const QString &settingKey : QSettings().allKeys()) {
            QVERIFY2(!QSettings().value(settingKey).toString().contains(u"typed-not-saved"_s), qPrintable(settingKey));
        }
    }

    void saveKeyStoresExactlyWhatWasTyped_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button");
        // The message names the provider the key was saved for, which is why two providers are in
        // the table.
        QTest::addColumn<QString>("saved");
        QTest::addRow("Gemini") << u"directAPI"_s << u"gemini"_s << u"apiKeyField"_s << u"directAPISaveKeyButton"_s
                                << u"Key for Google (Gemini) saved."_s;
        QTest::addRow("OpenAI") << u"directAPI"_s << u"openAI"_s << u"apiKeyField"_s << u"directAPISaveKeyButton"_s
                                << u"Key for OpenAI (GPT) saved."_s;
        QTest::addRow("OpenRouter") << u"openRouter"_s << QString() << u"openRouterKeyField"_s
                                    << u"openRouterSaveKeyButton"_s << u"OpenRouter key saved."_s;
    }

    void saveKeyStoresExactlyWhatWasTyped()
    {
        QFETCH(QString, method);
        QFETCH(QString, provider);
        QFETCH(QString, field);
        QFETCH(QString, button);
        QFETCH(QString, saved);
        QSettings().setValue(u"aiMethod"_s, method);
        if (!provider.isEmpty()) {
            QSettings().setValue(u"aiAPIProvider"_s, provider);
        }
        // A row without a provider means the OpenRouter slot; the others get the slot of the
        // provider just written to the settings.
        const APIKeySlot slot = provider.isEmpty() ? APIKeySlot::openRouter()
                                                   : APIKeySlot::directAPI(Enums::fromRaw<AIAPIProvider>(provider));
        AISettingsTab tab;
        auto *edit = child<QLineEdit>(tab, field);
        QTest::keyClicks(edit, u" sk-key with spaces "_s);
        child<QPushButton>(tab, button)->click();
        QCOMPARE(KeychainStore::readAPIKey(slot), u" sk-key with spaces "_s);
        // A successful save empties the field. The steps further down build on that.
        QVERIFY(edit->text().isEmpty());
        QCOMPARE(status(tab), saved);
        QVERIFY(child<QWidget>(tab, u"aiStatusLabel"_s)->isVisibleTo(&tab));
        // No other slot got it.
        for (const APIKeySlot &other : allSlots()) {
            if (!(other == slot)) {
                // Holds because init() emptied the slots before this test; a key found here was
                // written by this save.
                QCOMPARE(KeychainStore::readAPIKey(other), std::nullopt);
            }
        }

        // A second save replaces the key; an empty field removes it with the same message.
        QTest::keyClicks(edit, u"replaced"_s);
        child<QPushButton>(tab, button)->click();
        QCOMPARE(KeychainStore::readAPIKey(slot), u"replaced"_s);
        // The save before emptied the field, so this click saves an empty key, which removes the
        // stored one.
        child<QPushButton>(tab, button)->click();
        QCOMPARE(KeychainStore::readAPIKey(slot), std::nullopt);
        QCOMPARE(status(tab), saved);
    }

    void saveKeyWithoutSecretServiceReportsAndKeepsTheField()
    {
        // This function runs in two processes. The normal run skips this branch and starts a child
        // without a session bus, which comes here and does the real checks.
        if (WithoutSessionBus::isChild(childMarker)) {
            QSettings().setValue(u"aiMethod"_s, u"openRouter"_s);
            AISettingsTab tab;
            auto *edit = child<QLineEdit>(tab, u"openRouterKeyField"_s);
            QTest::keyClicks(edit, u"sk-kept"_s);
            child<QPushButton>(tab, u"openRouterSaveKeyButton"_s)->click();
            QVERIFY2(status(tab).startsWith(u"Save failed: "_s), qPrintable(status(tab)));
            // The reason for the failure is shown to the user, but the key must not appear in it.
            QVERIFY(!status(tab).contains(u"sk-kept"_s));
            // Unlike after a successful save, the text stays, so the user can try again without
            // typing the key anew.
            QCOMPARE(edit->text(), u"sk-kept"_s);
            return;
        }
        // The child is told to run this one function, so the name given must match the function's
        // own. An empty text means that it passed.
        const QString problem =
            WithoutSessionBus::runChild(u"saveKeyWithoutSecretServiceReportsAndKeepsTheField"_s, QString::fromLatin1(childMarker));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // --- Connection test ---

    void testUsesOnlyTheStoredKey()
    {
        QSettings().setValue(u"aiMethod"_s, u"directAPI"_s);
        QSettings().setValue(u"aiAPIProvider"_s, u"gemini"_s);
        // Two keys that must not be used: one stored for another provider and one typed but not
        // saved. The test has to fail with no key although both are at hand.
        KeychainStore::saveAPIKey(u"only-for-anthropic"_s, APIKeySlot::directAPI(AIAPIProvider::anthropic));
        AISettingsTab tab;
        QTest::keyClicks(child<QLineEdit>(tab, u"apiKeyField"_s), u"typed-but-unsaved"_s);
        runTest(tab, u"directAPITestButton"_s);
        QCOMPARE(status(tab), u"Failed: No API key configured."_s);
        QCOMPARE(child<QLineEdit>(tab, u"apiKeyField"_s)->text(), u"typed-but-unsaved"_s);
    }

    void testWithAnAddressThatIsNotHttpSendsNothing()
    {
        LoopbackHTTPServer server;
        // The host and port are those of a listening server and just the scheme is changed, so a
        // request that went out could be noticed there.
        QUrl ftp = server.baseURL();
        ftp.setScheme(u"ftp"_s);
        QSettings().setValue(u"aiMethod"_s, u"ollamaOpenWebUI"_s);
        QSettings().setValue(u"aiOllamaBaseURL"_s, ftp.toString());
        QSettings().setValue(u"aiOllamaModel"_s, u"llama3.2"_s);
        AISettingsTab tab;
        runTest(tab, u"ollamaTestButton"_s);
        QCOMPARE(status(tab), u"Failed: Unexpected AI response: Invalid server URL"_s);
        // The address is refused before the network is used, so the server has seen nothing.
        QVERIFY(server.requests().isEmpty());
    }

    void testShowsTheFirst80CharactersOfTheAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        // Four characters repeated 25 times make 100, so left(80) is exactly 20 repeats.
        const QString long100 = QString(u"ÄÖÜ-"_s).repeated(25);
        QTest::addRow("short, untrimmed") << u"  OK \n"_s << u"  OK \n"_s;
        QTest::addRow("exactly 80") << long100.left(80) << long100.left(80);
        QTest::addRow("100 cut to 80") << long100 << long100.left(80);
        // A flag is one user-perceived character of two code points each.
        QTest::addRow("counted in characters") << u"\U0001F1E9\U0001F1EA"_s.repeated(90)
                                               << u"\U0001F1E9\U0001F1EA"_s.repeated(80);
    }

    void testShowsTheFirst80CharactersOfTheAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        LoopbackHTTPServer server;
        server.setResponse(200, chatAnswer(answer));
        QSettings().setValue(u"aiMethod"_s, u"ollamaOpenWebUI"_s);
        AISettingsTab tab;
        // Address and model go in through the fields, so this also shows that the test uses what
        // was just typed, with no save in between.
        auto *address = child<QLineEdit>(tab, u"ollamaURLField"_s);
        address->setText(server.baseURL().toString());
        QTest::keyClicks(child<QLineEdit>(tab, u"ollamaModelField"_s), u"llama3.2"_s);

        // Not runTest(), because the state between the click and the answer is checked here.
        QSignalSpy finished(&tab, &AISettingsTab::testFinished);
        child<QPushButton>(tab, u"ollamaTestButton"_s)->click();
        // While the request runs every test button is off, also those of hidden sections.
        QVERIFY(tab.isTesting());
        // The click returns while the request is under way, and the reply can't be handled before
        // the event loop runs. These checks therefore see the running state without a race.
        QCOMPARE(status(tab), u"Testing connection..."_s);
        for (const QString &name : {u"ollamaTestButton"_s, u"directAPITestButton"_s, u"openRouterTestButton"_s}) {
            QVERIFY2(!child<QPushButton>(tab, name)->isEnabled(), qPrintable(name));
        }
        QVERIFY(finished.wait(20000));
        QVERIFY(child<QPushButton>(tab, u"directAPITestButton"_s)->isEnabled());
        QCOMPARE(status(tab), u"Response received: "_s + shown);

        // One click makes one request; a repeat or a probe beforehand would be counted here.
        QCOMPARE(server.requests().size(), 1);
        const LoopbackHTTPServer::Request &request = server.requests().first();
        QCOMPARE(request.target, QByteArray("/v1/chat/completions"));
        // No key belongs to this method, so no authorization header may go to the server.
        QVERIFY(!request.hasHeader("Authorization"));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body.value(u"model"_s).toString(), u"llama3.2"_s);
        const QJsonArray messages = body.value(u"messages"_s).toArray();
        // The two messages are sent in German whatever the interface language is, which is English
        // here.
        QCOMPARE(messages.at(0).toObject().value(u"content"_s).toString(), u"Antworte nur mit dem einen Wort: OK"_s);
        QCOMPARE(messages.at(1).toObject().value(u"content"_s).toString(), u"Bist du erreichbar?"_s);
    }

    void aFailedRequestShowsTheProvidersError()
    {
        LoopbackHTTPServer server;
        server.setResponse(404, "model not found", "text/plain");
        QSettings().setValue(u"aiMethod"_s, u"ollamaOpenWebUI"_s);
        QSettings().setValue(u"aiOllamaBaseURL"_s, server.baseURL().toString());
        AISettingsTab tab;
        // No model name has been stored, yet the request goes out: the test does not insist on a
        // complete configuration and leaves the verdict to the server.
        runTest(tab, u"ollamaTestButton"_s);
        QCOMPARE(status(tab), u"Failed: AI request failed (HTTP 404): model not found"_s);
        // The fields keep their contents and the settings their values.
        QCOMPARE(child<QLineEdit>(tab, u"ollamaURLField"_s)->text(), server.baseURL().toString());
    }

    void aTestStillRunningWhenTheTabGoesAwayShowsNothing()
    {
        LoopbackHTTPServer server;
        // The server takes the request and gives no answer, so the test can't finish before the
        // tab is destroyed.
        server.setBehaviour(LoopbackHTTPServer::Behaviour::stall);
        QSettings().setValue(u"aiMethod"_s, u"ollamaOpenWebUI"_s);
        QSettings().setValue(u"aiOllamaBaseURL"_s, server.baseURL().toString());
        // On the heap, so that the tab can be destroyed at a chosen moment in the middle of the
        // test.
        auto tab = std::make_unique<AISettingsTab>();
        child<QPushButton>(*tab, u"ollamaTestButton"_s)->click();
        // Waits until the request has reached the server. Destroying the tab sooner could mean
        // that nothing was under way yet.
        QTRY_COMPARE(server.requests().size(), 1);
        // The request loses its tab here; whatever it still reports must not reach the destroyed
        // widget or the next one.
        tab.reset();
        // The next tab starts without a status line and with its test buttons on.
        AISettingsTab next;
        QVERIFY(!next.statusMessage());
        QVERIFY(child<QPushButton>(next, u"ollamaTestButton"_s)->isEnabled());
    }

    // --- Local models ---

    void localModelRowsShowNameAndSizeWithOneDecimal()
    {
        QSettings().setValue(u"aiMethod"_s, u"localHuggingFace"_s);
        AISettingsTab tab;
        QVERIFY(!child<QWidget>(tab, u"localModelSection"_s)->isHidden());
        QStringList sizes;
        for (const LocalModelCatalogEntry &entry : LocalModelCatalog::entries()) {
            const auto *row = child<QWidget>(tab, entry.id());
            QVERIFY(row);
            // The first label found in a row has to be the one with the name, so the order in
            // which a row creates its labels matters.
            QVERIFY(row->findChild<QLabel *>() && row->findChild<QLabel *>()->text() == entry.displayName);
            sizes.append(row->findChild<QLabel *>(u"modelSizeLabel"_s)->text());
        }
        // The decimal stays even when it is zero, as in "1.0", and the values follow the order of
        // the catalogue.
        QCOMPARE(sizes, QStringList({u"approx 2.0 GB"_s, u"approx 1.0 GB"_s, u"approx 2.2 GB"_s}));
    }

    void eachRowShowsTheFirstStatusThatApplies()
    {
        QTemporaryDir bin;
        // The path lies in an empty folder, so Ollama counts as missing even on a machine that has
        // it installed.
        LocalModelManager::overrideOllamaSearchPaths(QStringList{bin.filePath(u"ollama"_s)});
        // The active model's file is missing; another model's file is in the folder.
        QSettings().setValue(u"aiMethod"_s, u"localHuggingFace"_s);
        QSettings().setValue(u"aiLocalModelFile"_s, catalog(1).fileName);
        // QFile creates no folders, and cleanup() removes this one after a test, so
        // modelsDirectory() has to supply a folder that exists.
        QFile present(QDir(LocalModelManager::modelsDirectory()).filePath(catalog(2).fileName));
        QVERIFY(present.open(QIODevice::WriteOnly));
        present.write("GGUF");
        present.close();

        AISettingsTab tab;
        tab.show();
        // The order of precedence: entry 1 is active and says so although its file is missing,
        // entry 2 has a file and can be used, and entry 0 has neither and offers the download.
        QCOMPARE(rowControl(tab, catalog(0)), u"modelDownloadButton"_s);
        QCOMPARE(rowControl(tab, catalog(1)), u"modelActiveLabel"_s);
        QCOMPARE(rowControl(tab, catalog(2)), u"modelUseButton"_s);
        // Without Ollama the warning stands above the rows, and nothing is disabled.
        QVERIFY(child<QWidget>(tab, u"ollamaNotFoundRow"_s)->isVisible());
        QCOMPARE(child<QLabel>(tab, u"ollamaNotFoundLabel"_s)->text(),
                 LocalizationManager::shared().t(L::ollama_not_found_label));

        // "Use" only makes the file the active one.
        tab.findChild<QWidget *>(catalog(2).id())->findChild<QPushButton *>(u"modelUseButton"_s)->click();
        QCOMPARE(QSettings().value(u"aiLocalModelFile"_s).toString(), catalog(2).fileName);
        QCOMPARE(rowControl(tab, catalog(2)), u"modelActiveLabel"_s);
        // Entry 1 is no longer active and has no file, so it falls through to the download button.
        QCOMPARE(rowControl(tab, catalog(1)), u"modelDownloadButton"_s);
        QVERIFY(!tab.statusMessage());

        // With Ollama in place the warning goes the next time the tab is shown.
        placeOllama(bin);
        // The presence of Ollama is looked up again when the tab is shown, so hiding and showing
        // it is needed for the change to be noticed.
        tab.hide();
        tab.show();
        QVERIFY(!child<QWidget>(tab, u"ollamaNotFoundRow"_s)->isVisible());
    }

    void downloadWithoutOllamaFailsBeforeFetching()
    {
        QTemporaryDir bin;
        LocalModelManager::overrideOllamaSearchPaths(QStringList{bin.filePath(u"ollama"_s)});
        LoopbackHTTPServer server;
        // The models would come from this server, so a fetch that started too early would appear
        // in its list of requests.
        AISettingsTab::overrideModelSource(server.baseURL());
        QSettings().setValue(u"aiMethod"_s, u"localHuggingFace"_s);
        AISettingsTab tab;
        QSignalSpy finished(&tab, &AISettingsTab::downloadFinished);
        tab.findChild<QWidget *>(catalog(0).id())->findChild<QPushButton *>(u"modelDownloadButton"_s)->click();
        // The failure may be reported during the click or later; both are accepted.
        QVERIFY(!finished.isEmpty() || finished.wait(20000));
        // The reason is expected in German behind an English opening, as only the first part
        // follows the interface language.
        QCOMPARE(status(tab),
                 u"Download failed: Unexpected AI response: Ollama ist nicht installiert. Installiere es mit "
                 u"\u201ebrew install ollama\u201c und starte es einmal (ollama serve), bevor ein lokales Modell "
                 u"heruntergeladen wird."_s);
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(rowControl(tab, catalog(0)), u"modelDownloadButton"_s);
        // A failed download must not make its model the active one.
        QVERIFY(!QSettings().contains(u"aiLocalModelFile"_s));
    }

    void aFinishedDownloadBecomesTheActiveModel()
    {
        QTemporaryDir bin;
        // The script writes the arguments it gets, one to a line, into a file beside itself and
        // ends with success. That file later shows how the manager called it.
        placeOllama(bin, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\n");
        LoopbackHTTPServer server;
        // The body starts with the four letters GGUF, followed by 262,144 zero bytes.
        server.setResponse(200, "GGUF" + QByteArray(256 * 1024, '\0'), "application/octet-stream");
        AISettingsTab::overrideModelSource(server.baseURL());
        QSettings().setValue(u"aiMethod"_s, u"localHuggingFace"_s);

        AISettingsTab tab;
        QSignalSpy finished(&tab, &AISettingsTab::downloadFinished);
        const LocalModelCatalogEntry &qwen = catalog(1);
        tab.findChild<QWidget *>(qwen.id())->findChild<QPushButton *>(u"modelDownloadButton"_s)->click();
        // Checked right after the click, before the event loop has run, so the download can't have
        // finished yet.
        QCOMPARE(tab.downloadingEntry(), qwen);
        QCOMPARE(rowControl(tab, qwen), u"modelDownloadProgress"_s);
        QCOMPARE(rowControl(tab, catalog(0)), u"modelDownloadButton"_s);
        QVERIFY(finished.wait(20000));

        QCOMPARE(status(tab), u"Qwen2.5 1.5B Instruct (Q4, ~1 GB) downloaded and registered in Ollama."_s);
        // The file becomes active by itself, without a click on the use button.
        QCOMPARE(QSettings().value(u"aiLocalModelFile"_s).toString(), qwen.fileName);
        QCOMPARE(rowControl(tab, qwen), u"modelActiveLabel"_s);
        QCOMPARE(tab.downloadingEntry(), std::nullopt);
        // The entry is cleared at the end, but the progress keeps its final value. Whether a
        // download is running must therefore be read from downloadingEntry().
        QCOMPARE(tab.downloadProgress(), 1.0);
        QCOMPARE(server.requests().size(), 1);
        // The source address replaces the usual one up to the file name, which is requested
        // directly below it.
        QCOMPARE(server.requests().first().target, u"/"_s.toUtf8() + qwen.fileName.toUtf8());
        QFile arguments(bin.filePath(u"arguments"_s));
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = arguments.readAll().trimmed().split('\n');
        // value() gives an empty text for a missing line, so a short file fails the comparison
        // instead of stopping the program.
        QCOMPARE(lines.value(0), QByteArray("create"));
        QCOMPARE(lines.value(1), QByteArray("pagora-qwen2.5-1.5b-instruct-q4-k-m"));
        QCOMPARE(lines.value(2), QByteArray("-f"));
    }

    void aFailedDownloadLeavesTheRowDownloadable()
    {
        QTemporaryDir bin;
        // An empty file is enough: the fetch fails before Ollama would be run.
        placeOllama(bin);
        LoopbackHTTPServer server;
        server.setResponse(404, "<html>not here</html>", "text/html");
        AISettingsTab::overrideModelSource(server.baseURL());
        QSettings().setValue(u"aiMethod"_s, u"localHuggingFace"_s);
        // Another model is active beforehand, so the test can tell that a failure leaves the
        // choice alone.
        QSettings().setValue(u"aiLocalModelFile"_s, catalog(0).fileName);

        AISettingsTab tab;
        QSignalSpy finished(&tab, &AISettingsTab::downloadFinished);
        tab.findChild<QWidget *>(catalog(2).id())->findChild<QPushButton *>(u"modelDownloadButton"_s)->click();
        QVERIFY(finished.wait(20000));
        QCOMPARE(status(tab), u"Download failed: Unexpected AI response: Download failed (invalid HTTP status)."_s);
        QCOMPARE(rowControl(tab, catalog(2)), u"modelDownloadButton"_s);
        QCOMPARE(QSettings().value(u"aiLocalModelFile"_s).toString(), catalog(0).fileName);
        // The error page must not stay behind under the model's name, or the row would offer it
        // for use.
        QVERIFY(!QFileInfo::exists(QDir(LocalModelManager::modelsDirectory()).filePath(catalog(2).fileName)));
    }

    void whileOneModelDownloadsTheOthersStayAvailable()
    {
        QTemporaryDir bin;
        placeOllama(bin);
        // Declared before the tab and therefore destroyed after it. The downloads are still open
        // when the test ends, and the tab goes first.
        LoopbackHTTPServer server;
        // The data comes in small pieces, which keeps the download running while the rows are
        // checked.
        server.setBehaviour(LoopbackHTTPServer::Behaviour::trickle);
        AISettingsTab::overrideModelSource(server.baseURL());
        QSettings().setValue(u"aiMethod"_s, u"localHuggingFace"_s);

        AISettingsTab tab;
        tab.findChild<QWidget *>(catalog(0).id())->findChild<QPushButton *>(u"modelDownloadButton"_s)->click();
        // Progress arrives while the data trickles in; the bar shows it.
        QTRY_VERIFY(tab.downloadProgress() > 0);
        QCOMPARE(rowControl(tab, catalog(0)), u"modelDownloadProgress"_s);
        QCOMPARE(rowControl(tab, catalog(1)), u"modelDownloadButton"_s);
        QCOMPARE(rowControl(tab, catalog(2)), u"modelDownloadButton"_s);
        QCOMPARE(tab.findChild<QWidget *>(catalog(0).id())->findChild<QProgressBar *>()->width(), 100);

        // A second download takes the progress over; the first one's row goes back to its button.
        tab.findChild<QWidget *>(catalog(2).id())->findChild<QPushButton *>(u"modelDownloadButton"_s)->click();
        QCOMPARE(tab.downloadingEntry(), catalog(2));
        // The progress belongs to the newest download and starts again from zero, without taking
        // over what the first had reached.
        QCOMPARE(tab.downloadProgress(), 0.0);
        QCOMPARE(rowControl(tab, catalog(0)), u"modelDownloadButton"_s);
        QCOMPARE(rowControl(tab, catalog(2)), u"modelDownloadProgress"_s);
        // Both downloads have asked the server, so the second was really started and not merely
        // shown.
        QTRY_COMPARE(server.requests().size(), 2);
    }

    // --- In the settings sheet ---

    void theAICategoryShowsTheTab()
    {
        // The panel opens on the stored category, so this has to be set before it is built.
        AppSettings::shared().setSettingsPanelCategory(u"ai"_s);
        QSettings().setValue(u"aiMethod"_s, u"openRouter"_s);
        SettingsPanel panel([] {});
        QCOMPARE(panel.tabs().size(), 1);
        QVERIFY(qobject_cast<AISettingsTab *>(panel.tabs().first()));
        // A fresh tab at every showing: the status line does not outlive it.
        auto *tab = static_cast<AISettingsTab *>(panel.tabs().first());
        // Called directly, without the button, as any save that leaves a message will do.
        tab->saveAPIKey();
        QVERIFY(tab->statusMessage());
        // Going to another category and back is what makes the panel build a new tab.
        AppSettings::shared().setSettingsPanelCategory(u"general"_s);
        AppSettings::shared().setSettingsPanelCategory(u"ai"_s);
        // The tab is taken from the panel again, since the earlier pointer belongs to the tab that
        // was replaced.
        QVERIFY(!static_cast<AISettingsTab *>(panel.tabs().first())->statusMessage());
    }
};

// The tests build real widgets, so they need an application object that supports them.
QTEST_MAIN(AISettingsTabTest)
#include "tst_AISettingsTab.moc"
