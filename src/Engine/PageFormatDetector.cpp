/*
 * Matches a page to a table of paper sizes in points by comparing short side with short side and
 * long with long, so turning a page does not change its format. The orientation comes from the
 * sides as given.
 */
#include "PageFormatDetector.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct PaperSize {
    PageFormat format;
    double shortSide;
    double longSide;
};

// In the order they are tried: an equally near later format never replaces an earlier one.
constexpr std::array paperSizes = {
    PaperSize{PageFormat::a4, 595.3, 841.9},
    PaperSize{PageFormat::a3, 841.9, 1190.55},
    PaperSize{PageFormat::letter, 612, 792},
    PaperSize{PageFormat::legal, 612, 1008},
};

} // namespace

std::pair<PageFormat, PageOrientation> PageFormatDetector::detect(double widthPt, double heightPt) noexcept
{
    // The negated comparisons also catch NaN, which a plain test for <= 0 would let through.
    if (!(widthPt > 0) || !(heightPt > 0))
        return {PageFormat::a4, PageOrientation::portrait};
    const double shortSide = std::min(widthPt, heightPt);
    const double longSide = std::max(widthPt, heightPt);
    const PageOrientation orientation = heightPt < widthPt ? PageOrientation::landscape : PageOrientation::portrait;

    PageFormat best = paperSizes.front().format;
    double bestDistance = INFINITY;
    for (const PaperSize &size : paperSizes) {
        // For 600 × 800 the distance is 4.7 + 41.9 = 46.6 to A4 and 12 + 8 = 20 to Letter, so
        // Letter wins.
        const double distance = std::fabs(shortSide - size.shortSide) + std::fabs(longSide - size.longSide);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = size.format;
        }
    }
    return {best, orientation};
}
