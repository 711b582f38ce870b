/*
 * Holds the German interface texts and returns them as a span.
 */
#include "Translations.h"

namespace Translations {

namespace {

constexpr Entry entries[] = {
    {L::status_ready, u"Bereit"},
};

} // namespace

std::span<const Entry> german()
{
    return entries;
}

} // namespace Translations
