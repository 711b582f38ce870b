#pragma once

class QObject;

// What the application does around its window: the stored theme and icon when the window first
// appears, and every later icon choice at once.
namespace AppShell {

// The stored theme (a text naming no theme gives the system's) and the stored icon (anything but
// "dark" gives the light one).
void applyStoredAppearance();

// Applies each new "appIcon" choice as it is stored, for as long as `context` lives.
void followAppIconChoice(QObject *context);

} // namespace AppShell
