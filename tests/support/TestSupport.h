#pragma once

#include <QSettings>
#include <QString>

// Shared set-up of the test programs. Every test runs with its own HOME and XDG folders (set by
// CTest), and additionally in QStandardPaths' test mode, so nothing touches a user's files.
namespace TestSupport {

// Test mode for QStandardPaths, the application's names for QSettings, and an empty store.
void initTestEnvironment();

// Removes every stored setting.
void clearSettings();

// Folder of the committed fixtures (tests/data).
QString dataPath(const QString &relative = {});

// The resources folder assembled in the build tree.
QString buildResourcesPath();

} // namespace TestSupport
