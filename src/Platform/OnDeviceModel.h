#pragma once

#include "Models/PagoraError.h"

#include <QList>
#include <QString>

// The operating system's own language model. Linux has none, so it is never available here; the
// rest of the application only needs its availability and one request for block corrections.
namespace OnDeviceModel {

enum class Availability { available, deviceNotEligible, intelligenceDisabled, modelNotReady, unsupportedOS };

// Cheap and callable from any thread.
Availability availability() noexcept;

// One correction: the block's index in the prompt's list and its corrected text.
struct BlockFix {
    int index = 0;
    QString text;

    friend bool operator==(const BlockFix &, const BlockFix &) = default;
};

// Asks a fresh session with these instructions for the corrections of the prompt's blocks.
// Blocks the calling thread until the model answers; fails with OnDeviceModelError.
QList<BlockFix> respond(const QString &instructions, const QString &prompt);

} // namespace OnDeviceModel

// The on-device model could not answer (here: there is none).
class OnDeviceModelError final : public PagoraError
{
public:
    QString localizedDescription() const override;
};
