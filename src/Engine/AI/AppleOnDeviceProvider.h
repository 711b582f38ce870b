#pragma once

#include "AIProvider.h"
#include "Models/LocalizationKeys.h"

#include <QList>
#include <QString>

// Availability of the system's on-device language model, in the order of its status texts.
enum class AppleOnDeviceStatus { available, deviceNotEligible, intelligenceDisabled, modelNotReady, unsupportedOS };

namespace AppleOnDevice {

// The status at the moment of the call; cheap and callable from any thread.
AppleOnDeviceStatus currentStatus() noexcept;

L textKey(AppleOnDeviceStatus status);
// The status text in the current interface language.
QString text(AppleOnDeviceStatus status);

// The fixed instructions every on-device session gets in place of the caller's system prompt.
QString instructions();

} // namespace AppleOnDevice

// The on-device model, asked for typed corrections that it hands on as the JSON array
// [{"index": …, "text": …}, …], so the refinement pass reads it like any other answer.
class AppleOnDeviceProvider final : public AIProvider
{
public:
    int maxBlocksPerRequest() const override { return 20; }
    bool fixesOCRTyposOnly() const override { return true; }

    // The system prompt is not used: the fixed on-device instructions take its place.
    QCoro::Task<QString> complete(QString systemPrompt, QString userPrompt) const override;
};
