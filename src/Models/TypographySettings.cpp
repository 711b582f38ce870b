/*
 * Produces the preset typographies and converts typographies to and from JSON. The styles table
 * pairs each JSON name with a member pointer, and defaultSettings, toJson and fromJson all loop
 * over it, so names and fields can't drift apart. Reading is strict: one missing or mistyped value
 * makes the whole result absent.
 */
#include "TypographySettings.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The eight styles with their JSON member names, in declaration order.
constexpr std::array styles = {
    std::pair{u"h1", &TypographySettings::h1},     std::pair{u"h2", &TypographySettings::h2},
    std::pair{u"h3", &TypographySettings::h3},     std::pair{u"h4", &TypographySettings::h4},
    std::pair{u"h5", &TypographySettings::h5},     std::pair{u"h6", &TypographySettings::h6},
    std::pair{u"body", &TypographySettings::body}, std::pair{u"small", &TypographySettings::small},
};

// Holds what varies between the styles of one preset; the font family is the same for all of them
// and is added in defaultSettings.
struct PresetStyle {
    double fontSize;
    bool bold;
};

// Sizes and weights per preset, in the order of `styles`.
constexpr std::array<PresetStyle, 8> sansSerifStyles = {{
    {24, true}, {18, true}, {15, true}, {13, true}, {12, true}, {11, true}, {11, false}, {9, false},
}};
// Serif h6 is deliberately the same as its body text, and the only heading not set in bold.
constexpr std::array<PresetStyle, 8> serifStyles = {{
    {26, true}, {19, true}, {16, true}, {14, true}, {12, true}, {12, false}, {12, false}, {10, false},
}};

std::optional<TextStyleSetting> styleFromJson(const QJsonValue &value)
{
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const QJsonValue fontName = object.value("fontName"_L1);
    const QJsonValue fontSize = object.value("fontSize"_L1);
    const QJsonValue bold = object.value("bold"_L1);
    // A missing member reads as an undefined value and fails these tests like one of the wrong
    // type. Whole numbers pass isDouble, because JSON has a single number type.
    if (!fontName.isString() || !fontSize.isDouble() || !bold.isBool()) {
        return std::nullopt;
    }
    return TextStyleSetting{.fontName = fontName.toString(), .fontSize = fontSize.toDouble(), .bold = bold.toBool()};
}

} // namespace

L labelKey(TypographyPreset value)
{
    // Any value other than serif is treated as sans serif, here and in defaultSettings.
    return value == TypographyPreset::serif ? L::enum_preset_serif : L::enum_preset_sansserif;
}

TypographySettings defaultSettings(TypographyPreset preset)
{
    const bool serif = preset == TypographyPreset::serif;
    const QString family = serif ? u"Times New Roman"_s : u"Helvetica Neue"_s;
    const auto &table = serif ? serifStyles : sansSerifStyles;
    TypographySettings result;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        // The index links the two tables: for serif, i = 5 selects h6 and the sixth entry, giving
        // 12 points and not bold. Reordering styles means reordering both preset tables too.
        result.*styles[i].second = {.fontName = family, .fontSize = table[i].fontSize, .bold = table[i].bold};
    }
    return result;
}

namespace Typography {

QJsonObject toJson(const TypographySettings &typography)
{
    QJsonObject object;
    for (const auto &[name, member] : styles) {
        const TextStyleSetting &style = typography.*member;
        object.insert(QString::fromUtf16(name), QJsonObject{{"fontName"_L1, style.fontName},
                                                            {"fontSize"_L1, style.fontSize},
                                                            {"bold"_L1, style.bold}});
    }
    return object;
}

std::optional<TypographySettings> fromJson(const QJsonObject &object)
{
    TypographySettings result;
    for (const auto &[name, member] : styles) {
        // An absent style arrives as an undefined value, which styleFromJson rejects because it is
        // not an object.
        const auto style = styleFromJson(object.value(QStringView(name)));
        if (!style) {
            return std::nullopt;
        }
        result.*member = *style;
    }
    return result;
}

std::optional<TypographySettings> fromJsonData(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Valid JSON whose top level is an array is refused as well, since only an object can hold the
    // named styles.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return fromJson(document.object());
}

} // namespace Typography
