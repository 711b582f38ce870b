#pragma once

#include <QString>

// Runs one test function of the current test program again in a child process that has no D-Bus
// session bus to reach (no bus address, no display to autolaunch one, no runtime "bus" socket).
// The child sees `markerVariable` set to "1". Returns an empty text when the child passed, else
// what went wrong, including its output; a child that does not end within `timeoutMs` is killed
// and reported as hung.
namespace WithoutSessionBus {

bool isChild(const char *markerVariable);
QString runChild(const QString &testFunction, const QString &markerVariable, int timeoutMs = 60000);

} // namespace WithoutSessionBus
