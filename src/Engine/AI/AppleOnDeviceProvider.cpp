/*
 * Runs corrections on the system's own language model and translates its availability into status
 * values and texts. complete() starts the blocking call on a worker thread, awaits it, and turns
 * the typed fixes into the JSON that the refinement pass parses. Errors travel beside the result
 * as an exception pointer and are thrown again in the coroutine.
 */
#include "AppleOnDeviceProvider.h"

#include "Platform/OnDeviceModel.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace AppleOnDevice {

// Maps the platform layer's values one to one onto the status type the rest of the program uses. A
// value outside the enumeration counts as not ready, and textKey() falls back to the matching
// text.
AppleOnDeviceStatus currentStatus() noexcept
{
    switch (OnDeviceModel::availability()) {
    case OnDeviceModel::Availability::available:
        return AppleOnDeviceStatus::available;
    case OnDeviceModel::Availability::deviceNotEligible:
        return AppleOnDeviceStatus::deviceNotEligible;
    case OnDeviceModel::Availability::intelligenceDisabled:
        return AppleOnDeviceStatus::intelligenceDisabled;
    case OnDeviceModel::Availability::modelNotReady:
        return AppleOnDeviceStatus::modelNotReady;
    case OnDeviceModel::Availability::unsupportedOS:
        return AppleOnDeviceStatus::unsupportedOS;
    }
    return AppleOnDeviceStatus::modelNotReady;
}

L textKey(AppleOnDeviceStatus status)
{
    switch (status) {
    case AppleOnDeviceStatus::available:
        return L::ai_apple_available;
    case AppleOnDeviceStatus::deviceNotEligible:
        return L::ai_apple_unavailable_device;
    case AppleOnDeviceStatus::intelligenceDisabled:
        return L::ai_apple_unavailable_disabled;
    case AppleOnDeviceStatus::modelNotReady:
        return L::ai_apple_unavailable_not_ready;
    case AppleOnDeviceStatus::unsupportedOS:
        return L::ai_apple_unavailable_os;
    }
    return L::ai_apple_unavailable_not_ready;
}

QString text(AppleOnDeviceStatus status)
{
    return localized(textKey(status));
}

// Unlike the general refinement prompt, this describes no JSON format, because the model's fixes
// come back as typed values, and it asks for no heading changes.
QString instructions()
{
    return u"Du bekommst nummerierte Textblöcke aus einem per OCR erfassten Dokument. Korrigiere ausschließlich "
           u"eindeutige Texterkennungsfehler (z. B. „lhnen“ → „Ihnen“, „Rechnunq“ → „Rechnung“). Formuliere nichts "
           u"um, ergänze nichts, ändere keine Zahlen, Beträge, Daten oder Namen. Gib nur Blöcke zurück, die du "
           u"korrigiert hast."_s;
}

} // namespace AppleOnDevice

namespace {

using OnDeviceAnswer = std::pair<QList<OnDeviceModel::BlockFix>, std::exception_ptr>;

// The lambda owns the prompt, so the worker does not depend on the caller's string. It lets no
// exception escape; the second part of the pair is null on success and the first is empty on
// failure.
QFuture<OnDeviceAnswer> respondInBackground(QString prompt)
{
    return QtConcurrent::run([prompt = std::move(prompt)]() -> OnDeviceAnswer {
        try {
            return {OnDeviceModel::respond(AppleOnDevice::instructions(), prompt), nullptr};
        } catch (...) {
            return {{}, std::current_exception()};
        }
    });
}

} // namespace

QCoro::Task<QString> AppleOnDeviceProvider::complete(QString systemPrompt, QString userPrompt) const
{
    Q_UNUSED(systemPrompt)
    // The model blocks while it answers, so it runs off the calling thread. Its failure is carried
    // back by hand: the future would turn it into an exception of its own.
    // The future is built outside the coroutine and awaited as a named local: g++ 12 destroys a
    // temporary closure of a co_await expression twice.
    QFuture<OnDeviceAnswer> future = respondInBackground(std::move(userPrompt));
    const OnDeviceAnswer answer = co_await future;
    if (answer.second) {
        // Throws the original exception with its type intact, so the pass can still report its own
        // description.
        std::rethrow_exception(answer.second);
    }
    const QList<OnDeviceModel::BlockFix> &fixes = answer.first;
    QJsonArray array;
    for (const OnDeviceModel::BlockFix &fix : fixes) {
        // Only index and text are written, so heading flags and levels stay as they are on this
        // path. A fix for block 3 becomes [{"index":3,"text":"Rechnung"}]; without fixes the
        // result is an empty array, which parses as no corrections.
        array.append(QJsonObject{{u"index"_s, fix.index}, {u"text"_s, fix.text}});
    }
    co_return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}
