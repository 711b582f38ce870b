/*
 * Checks which AI client the factory builds from the stored settings and keys, and what
 * `aiIsConfigured()` says about the same state. Settings and keys are real stores that outlast a
 * single test, so `init()` resets both before every run. The tests choose a method, add the key,
 * model or address it needs, and then examine the built client through `as()` or the thrown error
 * through `failure()`. The last test starts itself again in a child process to see the factory
 * without a key store.
 */
#include "Engine/AI/AIConfiguration.h"
#include "Engine/AI/AIProviderError.h"
#include "Engine/AI/AIProviderFactory.h"
#include "Engine/AI/AnthropicProvider.h"
#include "Engine/AI/AppleOnDeviceProvider.h"
#include "Engine/AI/GeminiProvider.h"
#include "Engine/AI/KeychainStore.h"
#include "Engine/AI/OpenAICompatibleProvider.h"
#include "Models/AppSettings.h"
#include "TestSupport.h"
#include "WithoutSessionBus.h"

#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs inside a private session bus with an unlocked keyring (tests/support/with-secret-service.sh).

namespace {

// The marker has to be the same text that is handed to `runChild` in the last test; otherwise the
// child would take the parent's branch.
bool isChild()
{
    return WithoutSessionBus::isChild("PAGORA_FACTORY_CHILD");
}

// A free function rather than a local reference, so the captureless lambdas given to `failure()`
// can call it.
AppSettings &settings()
{
    return AppSettings::shared();
}

// Writes the raw value under its storage key and bypasses the setters of `AppSettings`.
// `QSettings` objects with the same organisation and application names share their data within a
// process, so other instances see the value at once.
void store(const QString &key, const QVariant &value)
{
    QSettings(u"Pagora"_s, u"Pagora"_s).setValue(key, value);
}

// Runs the call and returns the thrown error if it is an `E`. No exception and an exception of
// another type both give an empty result, so checking the result for a value covers both.
template <typename E, typename F>
std::optional<E> failure(F &&call)
{
    try {
        call();
    } catch (const E &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

// Null when the provider is of another class. The pointer is borrowed: it is valid only while the
// `unique_ptr` it came from lives, which is why callers keep the provider in a named variable.
template <typename P>
const P *as(const std::unique_ptr<AIProvider> &provider)
{
    return dynamic_cast<const P *>(provider.get());
}

} // namespace

class TestAIProviderFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // Runs before each test and again before each data row, so a key or setting from one row
    // cannot leak into the next.
    void init()
    {
        TestSupport::clearSettings();
        // The child has no session bus and so no key store to reach; the resets below would fail
        // before the test began.
        if (isChild()) {
            return;
        }
        // Goes through the enum's own list of cases, so a provider added there is reset too. The
        // OpenRouter key has a slot of its own and needs the separate call below.
        for (AIAPIProvider provider : Enums::allCases<AIAPIProvider>()) {
            KeychainStore::saveAPIKey(QString(), APIKeySlot::directAPI(provider));
        }
        KeychainStore::saveAPIKey(QString(), APIKeySlot::openRouter());
    }

    void onDeviceModelIsUnavailableHere()
    {
        QCOMPARE(AppleOnDevice::currentStatus(), AppleOnDeviceStatus::unsupportedOS);
        settings().setAiMethod(AIMethod::appleOnDevice);
        QVERIFY(!aiIsConfigured(settings()));
        // The factory reports the unavailable model as `invalidResponse`, with the reason as
        // localized text, so the kind alone does not tell the cause.
        const auto error = failure<AIProviderError>([] { AIProviderFactory::makeProvider(settings()); });
        QVERIFY(error);
        QCOMPARE(error->kind(), AIProviderError::Kind::invalidResponse);
        QCOMPARE(error->text(), localized(L::ai_apple_unavailable_os));
    }

    void onDeviceProviderFailsCleanlyWithoutAModel()
    {
        // Built directly, since the factory refuses to make this provider here.
        const AppleOnDeviceProvider provider;
        QCOMPARE(provider.maxBlocksPerRequest(), 20);
        QVERIFY(provider.fixesOCRTyposOnly());
        bool failed = false;
        // The lambda is a coroutine whose captures live in the closure object, not in the
        // coroutine frame. Keeping it in the named variable `attempt` keeps those captures alive
        // until `waitFor` returns; a temporary closure could be gone at the first suspension.
        auto attempt = [&provider, &failed]() -> QCoro::Task<> {
            try {
                co_await provider.complete(QString(), u"[0] (Fließtext): lhnen"_s);
            } catch (const PagoraError &) {
                failed = true;
            }
        };
        QCoro::waitFor(attempt());
        QVERIFY(failed);
    }

    // The registered name is `pagora-` plus the file name without `.gguf`, in lower case and with
    // underscores as hyphens. For example `A.gguf.gguf_B` loses both suffixes and becomes `A_B`,
    // then `a-b`, giving `pagora-a-b`.
    void localModelUsesTheRegisteredName_data()
    {
        QTest::addColumn<QVariant>("fileName");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("configured");
        QTest::addRow("catalog file") << QVariant(u"Qwen2.5-1.5B-Instruct-Q4_K_M.gguf"_s)
                                      << u"pagora-qwen2.5-1.5b-instruct-q4-k-m"_s << true;
        // Without a file only the prefix is left. The factory still builds a client, so it is
        // `aiIsConfigured()` that has to tell callers the method is not ready.
        QTest::addRow("no file stored") << QVariant() << u"pagora-"_s << false;
        QTest::addRow("every .gguf removed") << QVariant(u"A.gguf.gguf_B"_s) << u"pagora-a-b"_s << true;
    }

    void localModelUsesTheRegisteredName()
    {
        QFETCH(QVariant, fileName);
        QFETCH(QString, model);
        QFETCH(bool, configured);
        settings().setAiMethod(AIMethod::localHuggingFace);
        // An invalid `QVariant` stands for a setting that was never written, which is a different
        // state from one written with an empty value.
        if (fileName.isValid()) {
            store(u"aiLocalModelFile"_s, fileName);
        }
        const auto provider = AIProviderFactory::makeProvider(settings());
        const auto *client = as<OpenAICompatibleProvider>(provider);
        QVERIFY(client);
        QCOMPARE(client->baseURL(), QUrl(u"http://localhost:11434/v1"_s));
        QCOMPARE(client->apiKey(), std::nullopt);
        QCOMPARE(client->model(), model);
        QVERIFY(client->extraHeaders().isEmpty());
        QCOMPARE(aiIsConfigured(settings()), configured);
    }

    void directAPIBuildsTheProvidersClient_data()
    {
        QTest::addColumn<AIAPIProvider>("provider");
        QTest::addColumn<QString>("baseURL"); // empty for the clients with a built-in address
        QTest::addColumn<QString>("defaultModel");
        QTest::addRow("anthropic") << AIAPIProvider::anthropic << QString() << u"claude-sonnet-4-5"_s;
        QTest::addRow("openAI") << AIAPIProvider::openAI << u"https://api.openai.com/v1"_s << u"gpt-4o-mini"_s;
        QTest::addRow("grok") << AIAPIProvider::grok << u"https://api.x.ai/v1"_s << u"grok-2-latest"_s;
        QTest::addRow("gemini") << AIAPIProvider::gemini << QString() << u"gemini-1.5-flash"_s;
    }

    void directAPIBuildsTheProvidersClient()
    {
        QFETCH(AIAPIProvider, provider);
        QFETCH(QString, baseURL);
        QFETCH(QString, defaultModel);
        settings().setAiMethod(AIMethod::directAPI);
        settings().setAiAPIProvider(provider);
        // Without a key the check says no and the factory throws `missingAPIKey`; saving a key in
        // this provider's slot changes the first answer and lets the build below succeed.
        QVERIFY(!aiIsConfigured(settings()));
        QCOMPARE(failure<AIProviderError>([] { AIProviderFactory::makeProvider(settings()); })->kind(),
                 AIProviderError::Kind::missingAPIKey);

        KeychainStore::saveAPIKey(u"secret"_s, APIKeySlot::directAPI(provider));
        QVERIFY(aiIsConfigured(settings()));
        // The first round runs with no model stored and expects the provider's default; the second
        // stores `my-model` and expects it to replace the default.
        for (const QString &model : {defaultModel, u"my-model"_s}) {
            if (model != defaultModel) {
                settings().setAiAPIModel(model);
            }
            const auto built = AIProviderFactory::makeProvider(settings());
            // The branch is chosen by the class that was really built and then compared with the
            // setting, so a client of the wrong class fails in whichever branch it lands.
            if (const auto *anthropic = as<AnthropicProvider>(built)) {
                QCOMPARE(provider, AIAPIProvider::anthropic);
                QCOMPARE(anthropic->apiKey(), u"secret"_s);
                QCOMPARE(anthropic->model(), model);
                QCOMPARE(anthropic->baseURL(), QUrl(u"https://api.anthropic.com"_s));
            } else if (const auto *gemini = as<GeminiProvider>(built)) {
                QCOMPARE(provider, AIAPIProvider::gemini);
                QCOMPARE(gemini->apiKey(), u"secret"_s);
                QCOMPARE(gemini->model(), model);
                QCOMPARE(gemini->baseURL(), QUrl(u"https://generativelanguage.googleapis.com"_s));
            } else {
                // OpenAI and Grok share this class and are told apart by their base URL, which is
                // why only their rows have one.
                const auto *compatible = as<OpenAICompatibleProvider>(built);
                QVERIFY(compatible);
                QCOMPARE(compatible->baseURL(), QUrl(baseURL));
                QCOMPARE(compatible->apiKey(), std::optional<QString>(u"secret"_s));
                QCOMPARE(compatible->model(), model);
                QVERIFY(compatible->extraHeaders().isEmpty());
            }
        }
    }

    // Keys are held per provider: one saved for Anthropic must neither make Gemini configured nor
    // be used for it.
    void directAPIKeyOfAnotherProviderDoesNotCount()
    {
        settings().setAiMethod(AIMethod::directAPI);
        settings().setAiAPIProvider(AIAPIProvider::gemini);
        KeychainStore::saveAPIKey(u"anthropic-only"_s, APIKeySlot::directAPI(AIAPIProvider::anthropic));
        QVERIFY(!aiIsConfigured(settings()));
        const auto error = failure<AIProviderError>([] { AIProviderFactory::makeProvider(settings()); });
        QVERIFY(error);
        QCOMPARE(error->kind(), AIProviderError::Kind::missingAPIKey);
    }

    void openRouterNamesTheApplication()
    {
        settings().setAiMethod(AIMethod::openRouter);
        QVERIFY(!aiIsConfigured(settings()));
        KeychainStore::saveAPIKey(u"sk-or"_s, APIKeySlot::openRouter());
        QVERIFY(aiIsConfigured(settings()));
        const auto provider = AIProviderFactory::makeProvider(settings());
        const auto *client = as<OpenAICompatibleProvider>(provider);
        QVERIFY(client);
        QCOMPARE(client->baseURL(), QUrl(u"https://openrouter.ai/api/v1"_s));
        QCOMPARE(client->apiKey(), std::optional<QString>(u"sk-or"_s));
        // No model was set, so this is the default for OpenRouter.
        QCOMPARE(client->model(), u"anthropic/claude-3.5-haiku"_s);
        const AIHTTP::Headers headers = client->extraHeaders();
        QCOMPARE(headers.size(), 2);
        QCOMPARE(headers.at(0).first, "HTTP-Referer");
        QCOMPARE(headers.at(1), std::pair(QByteArray("X-Title"), QByteArray("Pagora")));
    }

    // The address must have a host and the scheme http or https. `v1` is appended as one path
    // segment, so `/ollama` and `/ollama/` both end as `/ollama/v1`.
    void serverAddressRules_data()
    {
        QTest::addColumn<QVariant>("address");
        QTest::addColumn<QString>("baseURL"); // empty: "Invalid server URL"
        QTest::addRow("nothing stored") << QVariant() << u"http://localhost:11434/v1"_s;
        QTest::addRow("empty text stored") << QVariant(QString()) << u"http://localhost:11434/v1"_s;
        QTest::addRow("scheme in capitals") << QVariant(u"HTTPS://ai.example.org"_s) << u"https://ai.example.org/v1"_s;
        QTest::addRow("path below the host") << QVariant(u"http://box:3000/ollama"_s) << u"http://box:3000/ollama/v1"_s;
        QTest::addRow("trailing slash") << QVariant(u"http://box:3000/ollama/"_s) << u"http://box:3000/ollama/v1"_s;
        QTest::addRow("ftp address") << QVariant(u"ftp://box/models"_s) << QString();
        // `QUrl` reads `box` as the scheme here and `11434` as the path, so the address parses but
        // has neither an http scheme nor a host.
        QTest::addRow("host and port without scheme") << QVariant(u"box:11434"_s) << QString();
        QTest::addRow("no scheme at all") << QVariant(u"box"_s) << QString();
        QTest::addRow("does not parse") << QVariant(u"http://bo x:11434"_s) << QString();
    }

    void serverAddressRules()
    {
        QFETCH(QVariant, address);
        QFETCH(QString, baseURL);
        settings().setAiMethod(AIMethod::ollamaOpenWebUI);
        if (address.isValid()) {
            store(u"aiOllamaBaseURL"_s, address);
        }
        // Without a model name the method is never configured, whatever the address.
        QVERIFY(!aiIsConfigured(settings()));
        // With the model name in place only the address is left to decide, so configured and
        // buildable have to agree from here on.
        settings().setAiOllamaModel(u"llama3.2"_s);
        QCOMPARE(aiIsConfigured(settings()), !baseURL.isEmpty());

        if (baseURL.isEmpty()) {
            const auto error = failure<AIProviderError>([] { AIProviderFactory::makeProvider(settings()); });
            QVERIFY(error);
            QCOMPARE(error->kind(), AIProviderError::Kind::invalidResponse);
            QCOMPARE(error->text(), localized(L::error_invalid_server_url));
            return;
        }
        const auto provider = AIProviderFactory::makeProvider(settings());
        const auto *client = as<OpenAICompatibleProvider>(provider);
        QVERIFY(client);
        QCOMPARE(client->baseURL(), QUrl(baseURL));
        QCOMPARE(client->apiKey(), std::nullopt); // such a server is never sent a key
        QCOMPARE(client->model(), u"llama3.2"_s);
    }

    // A key store that cannot be reached fails the factory with its error and leaves the method
    // unconfigured, without a crash.
    void keyStoreFailureWithoutSessionBus()
    {
        // This slot runs in two processes. The parent goes straight to `runChild`; the child,
        // started without a session bus, runs the loop over the two methods that read a stored
        // key.
        if (isChild()) {
            for (AIMethod method : {AIMethod::directAPI, AIMethod::openRouter}) {
                settings().setAiMethod(method);
                QVERIFY(!aiIsConfigured(settings()));
                // The type matters: an unreachable store must come out as `KeychainError`, not as
                // the missing-key error of a store that answers but has no key.
                QVERIFY(failure<KeychainError>([] { AIProviderFactory::makeProvider(settings()); }));
            }
            return;
        }
        // The child is asked for this slot by name, so renaming the slot means changing the string
        // as well. An empty result means that the child passed; otherwise the text is shown as the
        // failure message.
        const QString problem = WithoutSessionBus::runChild(u"keyStoreFailureWithoutSessionBus"_s, u"PAGORA_FACTORY_CHILD"_s);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestAIProviderFactory)
#include "tst_AIProviderFactory.moc"
