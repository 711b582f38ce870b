#include "SystemFontInventory.h"

#include "Models/TextUtils.h"

#include <QFontDatabase>

#include <algorithm>
#include <utility>
#include <vector>

namespace SystemFontInventory {

const QStringList &availableFamilies()
{
    static const QStringList families = sortedFamilies(QFontDatabase::families());
    return families;
}

QStringList sortedFamilies(QStringList families)
{
    // QString's own order compares UTF-16 code units, which puts characters beyond the BMP before
    // U+E000..U+FFFF; comparing UCS-4 keeps scalar value order.
    std::vector<std::pair<QList<uint>, QString>> keyed;
    keyed.reserve(families.size());
    for (QString &name : families) {
        keyed.emplace_back(Text::canonical(name).toUcs4(), std::move(name));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList result;
    result.reserve(static_cast<qsizetype>(keyed.size()));
    for (auto &entry : keyed) {
        result.append(std::move(entry.second));
    }
    return result;
}

} // namespace SystemFontInventory
