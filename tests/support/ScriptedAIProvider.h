#pragma once

#include "Engine/AI/AIProvider.h"
#include "Engine/AI/AIRefinementService.h"

#include <QCoroTimer>
#include <QList>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <variant>

// A language model that answers from a script and records every request. The pass makes its
// provider afresh each time, so the script lives apart from the provider and outlives it.
struct AIScript {
    struct Request {
        QString systemPrompt;
        QString userPrompt;
    };
    // What one request gives: an answer, or a failure thrown from inside `complete`.
    using Reply = std::variant<QString, std::exception_ptr>;

    int maxBlocksPerRequest = 400;
    bool fixesOCRTyposOnly = false;
    // One reply per request, in order; a request beyond the list gets an empty array.
    QList<Reply> replies;
    // Answers made from the request instead, when set: (request number, request) to reply.
    std::function<Reply(int, const Request &)> responder;
    // How long each request takes before it answers; none answers at once. `delays` sets it for
    // the first requests one by one.
    std::chrono::milliseconds delay{0};
    QList<std::chrono::milliseconds> delays;
    // Called as each request arrives, with its number from 0.
    std::function<void(int)> onRequest;

    QList<Request> requests;
    int providersMade = 0;

    // Puts this script in place of the factory until the returned guard goes.
    struct Installed {
        ~Installed() { AIRefinementService::overrideProviderMaker(std::nullopt); }
    };
    [[nodiscard]] static std::unique_ptr<Installed> install(const std::shared_ptr<AIScript> &script);
};

class ScriptedAIProvider final : public AIProvider
{
public:
    explicit ScriptedAIProvider(std::shared_ptr<AIScript> script) : m_script(std::move(script)) {}

    int maxBlocksPerRequest() const override { return m_script->maxBlocksPerRequest; }
    bool fixesOCRTyposOnly() const override { return m_script->fixesOCRTyposOnly; }

    QCoro::Task<QString> complete(QString systemPrompt, QString userPrompt) const override
    {
        const std::shared_ptr<AIScript> script = m_script;
        const int number = static_cast<int>(script->requests.size());
        script->requests.append({systemPrompt, userPrompt});
        if (script->onRequest) {
            script->onRequest(number);
        }
        const std::chrono::milliseconds delay = number < script->delays.size() ? script->delays.at(number) : script->delay;
        if (delay.count() > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(delay);
            co_await timer;
        }
        co_return answer(*script, number);
    }

private:
    static QString answer(const AIScript &script, int number)
    {
        AIScript::Reply reply = QStringLiteral("[]");
        if (script.responder) {
            reply = script.responder(number, script.requests.at(number));
        } else if (number < script.replies.size()) {
            reply = script.replies.at(number);
        }
        if (const auto *error = std::get_if<std::exception_ptr>(&reply)) {
            std::rethrow_exception(*error);
        }
        return std::get<QString>(reply);
    }

    std::shared_ptr<AIScript> m_script;
};

inline std::unique_ptr<AIScript::Installed> AIScript::install(const std::shared_ptr<AIScript> &script)
{
    AIRefinementService::overrideProviderMaker([script](const AppSettings &) {
        ++script->providersMade;
        return std::make_unique<ScriptedAIProvider>(script);
    });
    return std::make_unique<Installed>();
}
