/*
 * Expands the key list into two constant arrays, both in enumerator order, so a key's value is
 * also its index.
 */
#include "LocalizationKeys.h"

namespace LocalizationKeys {

const std::array<L, count> &allKeys() noexcept
{
    static constexpr std::array<L, count> keys = {
#define PAGORA_L_LIST(name) L::name,
        PAGORA_LOCALIZATION_KEYS(PAGORA_L_LIST)
#undef PAGORA_L_LIST
    };
    return keys;
}

QString rawValue(L key)
{
    static constexpr std::array<const char16_t *, count> names = {
#define PAGORA_L_NAME(name) u"" #name,
        PAGORA_LOCALIZATION_KEYS(PAGORA_L_NAME)
#undef PAGORA_L_NAME
    };
    const auto index = static_cast<std::size_t>(key);
    // A negative value turns into a huge index in the cast, so this one test catches both ends and
    // yields an empty string.
    return index < names.size() ? QString::fromUtf16(names[index]) : QString();
}

} // namespace LocalizationKeys
