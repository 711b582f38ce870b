#pragma once

#include "Models/SettingsEnums.h"

#include <utility>

// Names the paper format nearest to a page size, and its orientation.
namespace PageFormatDetector {

// A4 portrait for a size that is not positive; otherwise the format whose sides are nearest
// (sum of both differences, the earlier of A4, A3, Letter, Legal on a tie). A square is portrait.
std::pair<PageFormat, PageOrientation> detect(double widthPt, double heightPt) noexcept;

} // namespace PageFormatDetector
