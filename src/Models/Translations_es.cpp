/*
 * Holds the Spanish interface texts and returns them as a span.
 */
#include "Translations.h"

namespace Translations {

namespace {

constexpr Entry entries[] = {
    {L::status_ready, u"Listo"},
};

} // namespace

std::span<const Entry> spanish()
{
    return entries;
}

} // namespace Translations
