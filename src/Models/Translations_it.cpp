/*
 * Holds the Italian interface texts and returns them as a span.
 */
#include "Translations.h"

namespace Translations {

namespace {

constexpr Entry entries[] = {
    {L::status_ready, u"Pronto"},
};

} // namespace

std::span<const Entry> italian()
{
    return entries;
}

} // namespace Translations
