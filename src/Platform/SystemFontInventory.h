#pragma once

#include <QStringList>

// The font families installed on the system, offered by the typography tab's font pickers.
namespace SystemFontInventory {

// Every installed family, sorted. Built on first use (which needs a QGuiApplication) and kept for
// the life of the process, so a family installed while the application runs appears after the
// next launch. Safe to call from several threads.
const QStringList &availableFamilies();

// Ascending by the Unicode scalar values of the canonically composed (NFC) names: no locale rules
// and no case folding, so upper-case initials come before lower-case ones. Stable for names that
// compose to the same text.
QStringList sortedFamilies(QStringList families);

} // namespace SystemFontInventory
