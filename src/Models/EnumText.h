#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

// Settings enumerations are stored as their case names. Each enumeration specialises EnumText
// with its cases in declaration order and its default:
//
//     template <> struct EnumText<AppTheme> {
//         static constexpr AppTheme defaultValue = AppTheme::system;
//         static constexpr std::array cases = {std::pair{AppTheme::system, u"system"}, ...};
//     };
//
// Parsing is exact: case-sensitive, no trimming. A text that names no case reads as the default.
template <typename E>
struct EnumText;

namespace Enums {

template <typename E>
QString rawValue(E value)
{
    for (const auto &[candidate, raw] : EnumText<E>::cases) {
        if (candidate == value) {
            return QString::fromUtf16(raw);
        }
    }
    return {};
}

template <typename E>
std::optional<E> match(const QString &raw)
{
    for (const auto &[candidate, text] : EnumText<E>::cases) {
        if (raw == QStringView(text)) {
            return candidate;
        }
    }
    return std::nullopt;
}

template <typename E>
E fromRaw(const QString &raw)
{
    return match<E>(raw).value_or(EnumText<E>::defaultValue);
}

template <typename E>
QList<E> allCases()
{
    QList<E> result;
    for (const auto &entry : EnumText<E>::cases) {
        result.append(entry.first);
    }
    return result;
}

} // namespace Enums
