/*
 * Drives the Anthropic, Gemini and OpenAI-compatible clients over real HTTP against a loopback
 * server and checks both directions: the request each one writes, and the text or typed error it
 * makes of the answer. A typical test sets the server's canned response, builds a provider on the
 * server's base URL, sends through `run()`, then reads the recorded requests. `capture()` turns a
 * thrown exception into data and `errorAs()` takes the expected type back out, so a test can
 * examine a failure without a try block of its own. The response or behaviour has to be set before
 * `run()`, which returns only once the exchange is over.
 */
#include "Engine/AI/AIProviderError.h"
#include "Engine/AI/AnthropicProvider.h"
#include "Engine/AI/GeminiProvider.h"
#include "Engine/AI/OpenAICompatibleProvider.h"
#include "LoopbackHTTPServer.h"
#include "Models/LocalizationKeys.h"
#include "Models/TextUtils.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <exception>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The result of one completion as plain data. A null `error` means success; with an error set,
// `text` is left empty and says nothing about the answer.
struct Outcome {
    QString text;
    std::exception_ptr error;
};

// The prompts are taken by value because a coroutine copies its parameters into its frame, where
// they survive each suspension. The provider is only a reference, so it must outlive the task;
// `run()` ensures that by waiting for the task before it returns.
QCoro::Task<Outcome> capture(const AIProvider &provider, QString systemPrompt, QString userPrompt)
{
    try {
        // g++ 12 destroys a co_await result twice inside a braced initializer: keep it apart.
        QString text = co_await provider.complete(systemPrompt, userPrompt);
        co_return Outcome{text, nullptr};
    } catch (...) {
        // `current_exception()` keeps the exception object alive after the handler ends, so
        // `errorAs()` can rethrow it later with its full type.
        co_return Outcome{{}, std::current_exception()};
    }
}

// `waitFor` spins an event loop until the task ends, so network replies and timers are still
// served while this ordinary function blocks. The default prompts are for tests that look only at
// the answer or the error.
Outcome run(const AIProvider &provider, const QString &systemPrompt = u"system"_s,
            const QString &userPrompt = u"user"_s)
{
    return QCoro::waitFor(capture(provider, systemPrompt, userPrompt));
}

// Gives the captured error as an `E`, or nothing both when the call succeeded and when it threw
// another type. A single `QVERIFY(error)` thus rejects both cases. The match follows catch rules,
// so a class derived from `E` counts too, but the returned copy keeps only the `E` part.
template <typename E>
std::optional<E> errorAs(const Outcome &outcome)
{
    if (!outcome.error) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(outcome.error);
    } catch (const E &error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
}

// A body that is not a JSON object parses to an empty object here, which then fails the comparison
// with the expected fields.
QJsonObject jsonBody(const LoopbackHTTPServer::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Data rows carry this value rather than a provider, since the provider needs the address of a
// server that exists only once the test body runs.
enum class Client { anthropic, openAI, gemini };

// Builds a client of the chosen kind with a fixed model name. The bases differ: the Anthropic and
// Gemini clients add their version segment themselves (`/v1/messages`, `/v1beta/models/...`),
// while the OpenAI-compatible one appends only `/chat/completions`, so `v1` must already be in its
// base.
std::unique_ptr<AIProvider> makeClient(Client client, const QUrl &base, const QString &key,
                                       AIHTTP::Timeouts timeouts = {})
{
    switch (client) {
    case Client::anthropic:
        return std::make_unique<AnthropicProvider>(key, u"claude"_s, base, timeouts);
    case Client::openAI:
        return std::make_unique<OpenAICompatibleProvider>(AIHTTP::appendingPathComponent(base, u"v1"_s), key,
                                                          u"gpt"_s, AIHTTP::Headers{}, timeouts);
    case Client::gemini:
        return std::make_unique<GeminiProvider>(key, u"gemini"_s, base, timeouts);
    }
    // Reached only for a value outside the enumerators. As the switch has no `default`, compilers
    // can warn when a new enumerator is left without a case.
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot with a `_data` partner runs once per
// row of that partner's table, and `QFETCH` reads columns by name, so the variable names must
// match the column names.
class TestAIHTTPClients : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void anthropicSendsMessagesRequest()
    {
        LoopbackHTTPServer server;
        // Two layers of escaping: the C++ literal yields `\"` and `\n` inside the JSON string,
        // which the JSON reader then turns into a quote and a line break. The blanks and the break
        // around the array are there to expose any trimming.
        server.setResponse(200, "{\"content\":[{\"type\":\"text\",\"text\":\"  [\\\"fixed\\\"]\\n\"}]}");
        const AnthropicProvider provider(u"sk-ant"_s, u"claude-sonnet-4-5"_s, server.baseURL());

        const Outcome outcome = run(provider, u"Sei genau."_s, u"[0] (Fließtext): Rechnunq"_s);

        QVERIFY(!outcome.error);
        QCOMPARE(outcome.text, u"  [\"fixed\"]\n"_s); // returned unchanged, not trimmed
        QCOMPARE(server.requests().size(), 1);
        const auto &request = server.requests().first();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.target, "/v1/messages");
        QCOMPARE(request.header("x-api-key"), "sk-ant");
        QCOMPARE(request.header("anthropic-version"), "2023-06-01");
        QCOMPARE(request.header("Content-Type"), "application/json");
        // Header positions are compared as well as values, so a change that merely reorders the
        // headers also fails.
        QVERIFY(request.headerIndex("x-api-key") < request.headerIndex("anthropic-version"));
        QVERIFY(request.headerIndex("anthropic-version") < request.headerIndex("Content-Type"));
        QVERIFY(!request.hasHeader("Authorization"));
        // The whole object is compared, so an additional field fails as surely as a missing one.
        // Key order does not matter to `QJsonObject`, but array order does.
        const QJsonObject expected = {
            {u"model"_s, u"claude-sonnet-4-5"_s},
            {u"max_tokens"_s, 4096},
            {u"system"_s, u"Sei genau."_s},
            {u"messages"_s,
             QJsonArray{QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, u"[0] (Fließtext): Rechnunq"_s}}}},
        };
        QCOMPARE(jsonBody(request), expected);
    }

    void openAICompatibleSendsChatCompletion()
    {
        LoopbackHTTPServer server;
        server.setResponse(200, R"({"choices":[{"message":{"role":"assistant","content":"[]"}}]})");
        // A root ending in a slash must not give a doubled slash.
        const OpenAICompatibleProvider provider(
            QUrl(server.baseURL().toString() + u"/api/v1/"_s), u"sk-or"_s, u"anthropic/claude-3.5-haiku"_s,
            {{"HTTP-Referer", "https://example.org/first"}, {"X-Title", "Pagora"},
             {"HTTP-Referer", "https://example.org/pagora"}});

        const Outcome outcome = run(provider, u"sys"_s, u"usr"_s);

        QVERIFY(!outcome.error);
        QCOMPARE(outcome.text, u"[]"_s);
        const auto &request = server.requests().first();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.target, "/api/v1/chat/completions");
        QCOMPARE(request.header("Authorization"), "Bearer sk-or");
        QCOMPARE(request.header("X-Title"), "Pagora");
        QCOMPARE(request.header("HTTP-Referer"), "https://example.org/pagora"); // the later value wins
        QVERIFY(request.headerIndex("Content-Type") < request.headerIndex("Authorization"));
        // Here the system prompt is the first entry of `messages`, ahead of the user's, whereas
        // the Anthropic request puts it in a separate `system` field.
        const QJsonObject expected = {
            {u"model"_s, u"anthropic/claude-3.5-haiku"_s},
            {u"messages"_s, QJsonArray{QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, u"sys"_s}},
                                       QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, u"usr"_s}}}},
        };
        QCOMPARE(jsonBody(request), expected);
    }

    // The column is an optional string so that an absent key and a key that is present but empty
    // stay two separate inputs; both must lead to a request without the header.
    void openAICompatibleWithoutKeySendsNoAuthorization_data()
    {
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addRow("no key") << std::optional<QString>();
        QTest::addRow("empty key") << std::optional<QString>(QString());
    }

    void openAICompatibleWithoutKeySendsNoAuthorization()
    {
        QFETCH(std::optional<QString>, key);
        LoopbackHTTPServer server;
        server.setResponse(200, R"({"choices":[{"message":{"content":"ok"}}]})");
        const OpenAICompatibleProvider provider(AIHTTP::appendingPathComponent(server.baseURL(), u"v1"_s), key,
                                                u"pagora-qwen"_s);

        QCOMPARE(run(provider).text, u"ok"_s);
        const auto &request = server.requests().first();
        QCOMPARE(request.target, "/v1/chat/completions");
        QVERIFY(!request.hasHeader("Authorization"));
    }

    void geminiSendsGenerateContent()
    {
        LoopbackHTTPServer server;
        server.setResponse(200, R"({"candidates":[{"content":{"role":"model","parts":[{"text":"[]"}]}}]})");
        // The slash and the blank in the model name are both characters that need encoding: they
        // arrive as `%2F` and `%20`, while the colon before `generateContent` stays literal.
        const GeminiProvider provider(u"AIza-key"_s, u"tunedModels/my model"_s, server.baseURL());

        const Outcome outcome = run(provider, u"sys"_s, u"usr"_s);

        QVERIFY(!outcome.error);
        QCOMPARE(outcome.text, u"[]"_s);
        const auto &request = server.requests().first();
        QCOMPARE(request.method, "POST");
        // The slash is encoded, so the model name stays one path segment; the key is not in the query.
        QCOMPARE(request.target, "/v1beta/models/tunedModels%2Fmy%20model:generateContent");
        QCOMPARE(request.header("x-goog-api-key"), "AIza-key");
        QVERIFY(request.headerIndex("x-goog-api-key") < request.headerIndex("Content-Type"));
        QVERIFY(!request.hasHeader("Authorization"));
        // The system prompt goes into its own `system_instruction` object without a role, and each
        // text is wrapped in a `parts` array.
        const QJsonObject expected = {
            {u"system_instruction"_s, QJsonObject{{u"parts"_s, QJsonArray{QJsonObject{{u"text"_s, u"sys"_s}}}}}},
            {u"contents"_s, QJsonArray{QJsonObject{{u"role"_s, u"user"_s},
                                                   {u"parts"_s, QJsonArray{QJsonObject{{u"text"_s, u"usr"_s}}}}}}},
        };
        QCOMPARE(jsonBody(request), expected);
    }

    // The OpenAI-compatible client has no row because it accepts a missing key and simply leaves
    // out the header.
    void emptyKeyFailsBeforeSending_data()
    {
        QTest::addColumn<Client>("client");
        QTest::addRow("anthropic") << Client::anthropic;
        QTest::addRow("gemini") << Client::gemini;
    }

    void emptyKeyFailsBeforeSending()
    {
        QFETCH(Client, client);
        LoopbackHTTPServer server;
        const auto provider = makeClient(client, server.baseURL(), QString());

        const auto error = errorAs<AIProviderError>(run(*provider));

        QVERIFY(error);
        QCOMPARE(error->kind(), AIProviderError::Kind::missingAPIKey);
        QCOMPARE(error->localizedDescription(), localized(L::error_missing_api_key));
        // The server was listening and reachable, so an empty list shows that the key is checked
        // before anything goes out.
        QVERIFY(server.requests().isEmpty());
    }

    void httpErrorCarriesStatusAndShortenedBody_data()
    {
        QTest::addColumn<Client>("client");
        QTest::addRow("anthropic") << Client::anthropic;
        QTest::addRow("openAI") << Client::openAI;
        QTest::addRow("gemini") << Client::gemini;
    }

    void httpErrorCarriesStatusAndShortenedBody()
    {
        QFETCH(Client, client);
        // 1,000 characters of two code points each: the cut is after 300 characters, not 300 units.
        QString body;
        // Each round adds two UTF-16 units, `e` and a combining accent, giving 2,000 units in all.
        for (int i = 0; i < 1000; ++i) {
            body += u"e\u0301"_s;
        }
        LoopbackHTTPServer server;
        server.setResponse(404, body.toUtf8(), "text/plain");
        const auto provider = makeClient(client, server.baseURL(), u"key"_s);

        const auto error = errorAs<AIProviderError>(run(*provider));

        QVERIFY(error);
        QCOMPARE(error->kind(), AIProviderError::Kind::httpError);
        QCOMPARE(error->status(), 404);
        // The error keeps all 2,000 units; only the description below is shortened. Its 300
        // characters of two units each are the 600 units taken by `body.left(600)`. A cut by units
        // would stop after 150 characters.
        QCOMPARE(error->body(), body);
        QCOMPARE(error->localizedDescription(),
                 Text::format(localized(L::error_ai_http_failed), {404, body.left(600)}));
    }

    // Each body is valid JSON that lacks a string where the client looks for its text. The rows
    // cover an empty array, a value of the wrong type, a missing key and a wrong root.
    void answerWithoutPathIsInvalidResponse_data()
    {
        QTest::addColumn<Client>("client");
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("anthropic empty content") << Client::anthropic << QByteArray(R"({"content":[]})");
        // Only the first content block is looked at, so text in a second block does not rescue the
        // answer.
        QTest::addRow("anthropic text only in a later block")
            << Client::anthropic << QByteArray(R"({"content":[{"type":"tool_use"},{"type":"text","text":"x"}]})");
        QTest::addRow("anthropic text of the wrong kind") << Client::anthropic << QByteArray(R"({"content":[{"text":1}]})");
        QTest::addRow("openAI null content")
            << Client::openAI << QByteArray(R"({"choices":[{"message":{"content":null}}]})");
        QTest::addRow("openAI choices not an array") << Client::openAI << QByteArray(R"({"choices":{"message":{}}})");
        QTest::addRow("gemini no candidates") << Client::gemini << QByteArray(R"({"promptFeedback":{}})");
        QTest::addRow("gemini empty parts")
            << Client::gemini << QByteArray(R"({"candidates":[{"content":{"parts":[]}}]})");
        // A root that is an array is still well-formed JSON, so it counts as an invalid response
        // and not as a read error.
        QTest::addRow("top-level array") << Client::openAI << QByteArray(R"([{"choices":[]}])");
    }

    void answerWithoutPathIsInvalidResponse()
    {
        QFETCH(Client, client);
        QFETCH(QByteArray, body);
        LoopbackHTTPServer server;
        server.setResponse(200, body);
        const auto provider = makeClient(client, server.baseURL(), u"key"_s);

        const auto error = errorAs<AIProviderError>(run(*provider));

        QVERIFY(error);
        QCOMPARE(error->kind(), AIProviderError::Kind::invalidResponse);
        QCOMPARE(error->text(), QString::fromUtf8(body)); // the whole body
    }

    // Both statuses are in the 2xx range, so they pass the status check and the failure comes from
    // parsing the body. An empty body is not a JSON document either.
    void bodyThatIsNotJSONFailsInTheReader_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("HTML page with 200") << 200 << QByteArray("<!DOCTYPE html><html><body>Login</body></html>");
        QTest::addRow("empty body with 204") << 204 << QByteArray();
    }

    void bodyThatIsNotJSONFailsInTheReader()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LoopbackHTTPServer server;
        server.setResponse(status, body, "text/html");
        const auto provider = makeClient(Client::openAI, server.baseURL(), u"key"_s);

        const Outcome outcome = run(*provider);

        // Read together, the two checks show that the parse error reaches the caller as itself,
        // neither wrapped in nor derived from `AIProviderError`.
        QVERIFY(errorAs<JSONReadError>(outcome));
        QVERIFY(!errorAs<AIProviderError>(outcome));
    }

    // Each row makes one limit short and the other long, so the short one should end the request:
    // 300 ms of idle time against 60 s in total, then 700 ms in total against 5 s of idle time.
    void timeoutsEndTheRequest_data()
    {
        QTest::addColumn<LoopbackHTTPServer::Behaviour>("behaviour");
        QTest::addColumn<int>("idleMs");
        QTest::addColumn<int>("totalMs");
        QTest::addRow("stalled server, idle time-out") << LoopbackHTTPServer::Behaviour::stall << 300 << 60000;
        QTest::addRow("steady trickle, total time-out") << LoopbackHTTPServer::Behaviour::trickle << 5000 << 700;
    }

    void timeoutsEndTheRequest()
    {
        QFETCH(LoopbackHTTPServer::Behaviour, behaviour);
        QFETCH(int, idleMs);
        QFETCH(int, totalMs);
        LoopbackHTTPServer server;
        server.setBehaviour(behaviour);
        // The limits are passed by position, idle first and total second; swapping them would
        // reverse what the two rows test.
        const auto provider = makeClient(Client::anthropic, server.baseURL(), u"key"_s,
                                         {std::chrono::milliseconds(idleMs), std::chrono::milliseconds(totalMs)});

        const auto error = errorAs<AITransportError>(run(*provider));

        QVERIFY(error);
        QCOMPARE(error->code(), QNetworkReply::TimeoutError);
        // One recorded request means that a time-out is not followed by a retry.
        QCOMPARE(server.requests().size(), 1);
    }

    void unreachableServerIsATransportError()
    {
        // The URL is declared outside the inner block so that it outlives the server. Once the
        // block ends the port has no listener, and connecting to it is refused.
        QUrl closed;
        {
            LoopbackHTTPServer server;
            closed = server.baseURL();
        }
        const auto provider = makeClient(Client::openAI, closed, {});

        const auto error = errorAs<AITransportError>(run(*provider));

        QVERIFY(error);
        QCOMPARE(error->code(), QNetworkReply::ConnectionRefusedError);
    }

    void statusCheckPassesAnswersWithoutHTTPStatus()
    {
        // Called directly, without a server. Returning normally is the check for the first two
        // calls, as an exception leaving the slot would fail the test. 299 is the last accepted
        // status and 300 the first refused one.
        AnthropicProvider::checkHTTPStatus(std::nullopt, "anything");
        AnthropicProvider::checkHTTPStatus(299, {});
        QVERIFY_THROWS_EXCEPTION(AIProviderError, AnthropicProvider::checkHTTPStatus(300, {}));
        try {
            AnthropicProvider::checkHTTPStatus(500, "\xff\xfe not UTF-8");
        } catch (const AIProviderError &error) {
            QCOMPARE(error.body(), QString()); // undecodable bodies become the empty text
        }
    }
};

// Creates a `QCoreApplication`, which the event loop needs, but no GUI application, so no display
// is required.
QTEST_GUILESS_MAIN(TestAIHTTPClients)
#include "tst_AIHTTPClients.moc"
