#pragma once

#include "Models/SettingsEnums.h"

#include <QPalette>

// Applies the appearance theme to the running application: the Fusion style with our light or
// dark palette, or the desktop's own look for `system`, and redraws every window at once.
namespace AppThemeManager {

void apply(AppTheme theme);

// The palette of the forced light or dark look, made from the colour tokens.
QPalette palette(bool dark);

} // namespace AppThemeManager
