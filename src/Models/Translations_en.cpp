/*
 * Holds the English interface texts and returns them as a span.
 */
#include "Translations.h"

namespace Translations {

namespace {

constexpr Entry entries[] = {
    {L::status_ready, u"Ready"},
};

} // namespace

std::span<const Entry> english()
{
    return entries;
}

} // namespace Translations
