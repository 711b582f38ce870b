/*
 * Holds the French interface texts and returns them as a span.
 */
#include "Translations.h"

namespace Translations {

namespace {

constexpr Entry entries[] = {
    {L::status_ready, u"Prêt"},
};

} // namespace

std::span<const Entry> french()
{
    return entries;
}

} // namespace Translations
