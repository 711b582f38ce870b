/*
 * Checks the AI settings in AppSettings, the properties of AIMethod and AIAPIProvider, and the
 * catalogue of local models. The helpers store and stored go around AppSettings and open the same
 * QSettings store directly, so a test can plant a raw text and read it typed, or set a typed value
 * and look at the raw text. AppSettings::shared() lives for the whole run, so the store is cleared
 * before a test starts. Catalogue and enumeration tests use fixed expectations and need nothing
 * stored.
 */
#include "Models/AISettings.h"
#include "Models/AppSettings.h"
#include "TestSupport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The temporary QSettings lives for this one statement. QSettings objects for the same store share
// their data within a process, so AppSettings sees the value at once.
void store(const QString &key, const QVariant &value)
{
    QSettings(u"Pagora"_s, u"Pagora"_s).setValue(key, value);
}

QVariant stored(const QString &key)
{
    return QSettings(u"Pagora"_s, u"Pagora"_s).value(key);
}

} // namespace

class TestAISettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    // Data rows count as separate runs too, so each row of a table starts from an empty store.
    void init() { TestSupport::clearSettings(); }

    void freshInstallationDefaults()
    {
        const AppSettings &settings = AppSettings::shared();
        QVERIFY(!settings.aiRefinementEnabled());
        QCOMPARE(settings.aiMethod(), AIMethod::appleOnDevice);
        QCOMPARE(settings.aiAPIProvider(), AIAPIProvider::anthropic);
        QCOMPARE(settings.aiAPIModel(), u"claude-sonnet-4-5"_s);
        QCOMPARE(settings.aiOpenRouterModel(), u"anthropic/claude-3.5-haiku"_s);
        QCOMPARE(QUrl(settings.aiOllamaBaseURL()), QUrl(u"http://localhost:11434"_s));
        // The Ollama model and the local model file have no built-in default and read as empty.
        QCOMPARE(settings.aiOllamaModel(), QString());
        QCOMPARE(settings.aiLocalModelFile(), QString());
        // Defaults are not written into the store.
        QVERIFY(QSettings(u"Pagora"_s, u"Pagora"_s).allKeys().isEmpty());
    }

    // A text that is no exact raw value reads as the setting's default, so in the failing rows the
    // last column is appleOnDevice or anthropic and not the stored text.
    void storedTextsAreMatchedExactly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reads"); // raw text of the case read back
        QTest::addRow("method by name") << u"aiMethod"_s << u"ollamaOpenWebUI"_s << u"ollamaOpenWebUI"_s;
        QTest::addRow("unknown method") << u"aiMethod"_s << u"chatbot"_s << u"appleOnDevice"_s;
        // The trailing space is not trimmed, so this is not directAPI.
        QTest::addRow("method with a space") << u"aiMethod"_s << u"directAPI "_s << u"appleOnDevice"_s;
        QTest::addRow("openAI") << u"aiAPIProvider"_s << u"openAI"_s << u"openAI"_s;
        // Matching respects letter case: neither "openai" nor "OpenAI" is the raw value "openAI",
        // and both fall back to anthropic.
        QTest::addRow("openai in other letter case") << u"aiAPIProvider"_s << u"openai"_s << u"anthropic"_s;
        QTest::addRow("OpenAI in other letter case") << u"aiAPIProvider"_s << u"OpenAI"_s << u"anthropic"_s;
    }

    void storedTextsAreMatchedExactly()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, reads);
        store(key, text);
        const AppSettings &settings = AppSettings::shared();
        // Any key other than aiMethod is read as the provider, so a row for a third setting would
        // need its own branch here.
        QCOMPARE(key == u"aiMethod"_s ? Enums::rawValue(settings.aiMethod()) : Enums::rawValue(settings.aiAPIProvider()),
                 reads);
    }

    // While no model name is stored, the name follows the provider. A stored name is shared by all
    // providers and survives switching between them.
    void oneModelNameServesEveryProvider()
    {
        AppSettings &settings = AppSettings::shared();
        settings.setAiAPIProvider(AIAPIProvider::gemini);
        QCOMPARE(settings.aiAPIModel(), u"gemini-1.5-flash"_s);
        settings.setAiAPIProvider(AIAPIProvider::grok);
        QCOMPARE(settings.aiAPIModel(), u"grok-2-latest"_s);
        settings.setAiAPIProvider(AIAPIProvider::openAI);
        QCOMPARE(settings.aiAPIModel(), u"gpt-4o-mini"_s);

        settings.setAiAPIModel(u"my-model"_s);
        for (AIAPIProvider provider : Enums::allCases<AIAPIProvider>()) {
            settings.setAiAPIProvider(provider);
            QCOMPARE(settings.aiAPIModel(), u"my-model"_s);
        }
        // A stored empty text gives the provider's default again.
        settings.setAiAPIModel(QString());
        // The loop above leaves the last provider of allCases() selected, which is why Gemini's
        // default is expected. Reordering the enumeration would change this expectation.
        QCOMPARE(settings.aiAPIModel(), u"gemini-1.5-flash"_s);
    }

    // A key that is present with an empty text is treated like a missing key.
    void emptyStoredTextsReadAsDefaults()
    {
        store(u"aiOpenRouterModel"_s, QString());
        store(u"aiOllamaBaseURL"_s, QString());
        const AppSettings &settings = AppSettings::shared();
        QCOMPARE(settings.aiOpenRouterModel(), u"anthropic/claude-3.5-haiku"_s);
        QCOMPARE(QUrl(settings.aiOllamaBaseURL()), QUrl(u"http://localhost:11434"_s));
    }

    void writesAreStoredAsRawTextsAndAnnounced()
    {
        AppSettings &settings = AppSettings::shared();
        // The spies must exist before the setters run, as they record only signals emitted after
        // their construction.
        QSignalSpy methodChanges(&settings, &AppSettings::aiMethodChanged);
        QSignalSpy addressChanges(&settings, &AppSettings::aiOllamaBaseURLChanged);
        settings.setAiMethod(AIMethod::localHuggingFace);
        settings.setAiAPIProvider(AIAPIProvider::openAI);
        settings.setAiRefinementEnabled(true);
        // The spaces around the address are there to show that neither the setter, the signal nor
        // the getter trims it.
        settings.setAiOllamaBaseURL(u" http://box "_s);
        QCOMPARE(stored(u"aiMethod"_s).toString(), u"localHuggingFace"_s);
        QCOMPARE(stored(u"aiAPIProvider"_s).toString(), u"openAI"_s);
        QVERIFY(settings.aiRefinementEnabled());
        QCOMPARE(settings.aiOllamaBaseURL(), u" http://box "_s); // stored as typed
        QCOMPARE(methodChanges.size(), 1);
        // The signal carries the new value as its first argument, already typed as the enumeration
        // and not as raw text.
        QCOMPARE(methodChanges.first().first().value<AIMethod>(), AIMethod::localHuggingFace);
        QCOMPARE(addressChanges.first().first().toString(), u" http://box "_s);
    }

    void methodProperties()
    {
        // The order counts as well as the content. The extra parentheses keep the commas of the
        // braced list from splitting the macro's arguments.
        QCOMPARE(Enums::allCases<AIMethod>(),
                 (QList<AIMethod>{AIMethod::appleOnDevice, AIMethod::localHuggingFace, AIMethod::directAPI,
                                  AIMethod::openRouter, AIMethod::ollamaOpenWebUI}));
        for (AIMethod method : Enums::allCases<AIMethod>()) {
            // Compares two booleans, so it fails both when an external method is missed and when
            // one of the other three is called external.
            QCOMPARE(isExternal(method), method == AIMethod::directAPI || method == AIMethod::openRouter);
        }
        QCOMPARE(labelKey(AIMethod::appleOnDevice), L::enum_ai_method_apple);
        QCOMPARE(explanationKey(AIMethod::ollamaOpenWebUI), L::ai_method_explanation_ollama);
        QCOMPARE(labelKey(AIAPIProvider::openAI), L::enum_ai_provider_openai);
        // label() and explanation() are compared with the localised text of the key, so the check
        // holds in whatever language the run uses.
        QCOMPARE(label(AIMethod::directAPI), localized(L::enum_ai_method_direct));
        QCOMPARE(explanation(AIMethod::openRouter), localized(L::ai_method_explanation_openrouter));
    }

    void catalogEntries()
    {
        const QList<LocalModelCatalogEntry> &entries = LocalModelCatalog::entries();
        QCOMPARE(entries.size(), 3);
        const QStringList files = {u"Llama-3.2-3B-Instruct-Q4_K_M.gguf"_s, u"Qwen2.5-1.5B-Instruct-Q4_K_M.gguf"_s,
                                   u"Phi-3.5-mini-instruct-Q4_K_M.gguf"_s};
        const QStringList repositories = {u"Llama-3.2-3B-Instruct-GGUF"_s, u"Qwen2.5-1.5B-Instruct-GGUF"_s,
                                          u"Phi-3.5-mini-instruct-GGUF"_s};
        const QList<double> sizes = {2.0, 1.0, 2.2};
        // The part before the slash of the first repository. Building the other expected names
        // from it makes the loop fail if an entry belongs to a different account.
        const QString account = entries.first().huggingFaceRepo.section(u'/', 0, 0);
        QVERIFY(!account.isEmpty());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const LocalModelCatalogEntry &entry = entries.at(i);
            QCOMPARE(entry.fileName, files.at(i));
            QCOMPARE(entry.huggingFaceRepo, account + u'/' + repositories.at(i)); // one publisher for all
            QCOMPARE(entry.approxSizeGB, sizes.at(i));
            // The identifier is repository and file name joined directly, with no separator
            // between them.
            QCOMPARE(entry.id(), entry.huggingFaceRepo + entry.fileName);
            const QUrl url = entry.downloadURL();
            QCOMPARE(url.scheme(), u"https"_s);
            // Only the end of the path is fixed: repository, then /resolve/main/, then the file
            // name.
            QVERIFY(url.path().endsWith(u'/' + entry.huggingFaceRepo + u"/resolve/main/"_s + entry.fileName));
        }
        QCOMPARE(entries.at(0).displayName, u"Llama 3.2 3B Instruct (Q4, ~2 GB)"_s);
        QCOMPARE(entries.at(1).displayName, u"Qwen2.5 1.5B Instruct (Q4, ~1 GB)"_s);
        QCOMPARE(entries.at(2).displayName, u"Phi-3.5 Mini Instruct (Q4, ~2.2 GB)"_s);
        QVERIFY(entries.at(0) == entries.at(0));
        QVERIFY(!(entries.at(0) == entries.at(1)));
    }

    // The name is "pagora-" plus the file name without ".gguf", in lower case and with underscores
    // turned into hyphens; dots stay. So "Qwen2.5-1.5B-Instruct-Q4_K_M.gguf" loses its extension,
    // and "Q4_K_M" becomes "q4-k-m".
    void registeredModelNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::addRow("qwen") << u"Qwen2.5-1.5B-Instruct-Q4_K_M.gguf"_s << u"pagora-qwen2.5-1.5b-instruct-q4-k-m"_s;
        QTest::addRow("phi") << u"Phi-3.5-mini-instruct-Q4_K_M.gguf"_s << u"pagora-phi-3.5-mini-instruct-q4-k-m"_s;
        QTest::addRow("empty") << QString() << u"pagora-"_s;
        // The extension is cut only in lower case and before the name is lowered. Lowering first
        // would turn ".GGUF" into ".gguf" and cut it, giving "pagora-model".
        QTest::addRow("upper-case extension kept") << u"Model.GGUF"_s << u"pagora-model.gguf"_s;
    }

    void registeredModelNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        QCOMPARE(LocalModelCatalog::registeredModelName(fileName), name);
    }
};

QTEST_GUILESS_MAIN(TestAISettings)
#include "tst_AISettings.moc"
