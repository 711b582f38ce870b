/*
 * Reports the model as unsupported and answers every request by throwing OnDeviceModelError, whose
 * text is looked up in the current interface language.
 */
#include "OnDeviceModel.h"

#include "Models/LocalizationKeys.h"

namespace OnDeviceModel {

Availability availability() noexcept
{
    return Availability::unsupportedOS;
}

QList<BlockFix> respond(const QString &instructions, const QString &prompt)
{
    Q_UNUSED(instructions)
    Q_UNUSED(prompt)
    throw OnDeviceModelError();
}

} // namespace OnDeviceModel

QString OnDeviceModelError::localizedDescription() const
{
    return localized(L::ai_apple_unavailable_os);
}
