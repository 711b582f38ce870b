#pragma once

#include "EnumText.h"
#include "LocalizationKeys.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

enum class TypographyPreset { sansSerif, serif };

template <>
struct EnumText<TypographyPreset> {
    static constexpr TypographyPreset defaultValue = TypographyPreset::sansSerif;
    static constexpr std::array cases = {std::pair{TypographyPreset::sansSerif, u"sansSerif"},
                                         std::pair{TypographyPreset::serif, u"serif"}};
};

L labelKey(TypographyPreset value);

// Font family, size in points and weight of one kind of text in the output document.
struct TextStyleSetting {
    QString fontName;
    double fontSize = 11.0;
    bool bold = false;

    friend bool operator==(const TextStyleSetting &, const TextStyleSetting &) = default;
};

// The typography of the output document: heading levels 1 to 6, body text and small text.
struct TypographySettings {
    TextStyleSetting h1;
    TextStyleSetting h2;
    TextStyleSetting h3;
    TextStyleSetting h4;
    TextStyleSetting h5;
    TextStyleSetting h6;
    TextStyleSetting body;
    TextStyleSetting small;

    friend bool operator==(const TypographySettings &, const TypographySettings &) = default;
};

// The complete typography of a preset; every style uses the preset's one family.
TypographySettings defaultSettings(TypographyPreset preset);

namespace Typography {

// One member per style ("h1" ... "h6", "body", "small"), each with "fontName", "fontSize" and
// "bold". The same shape is stored in the settings and handed to the document builder.
QJsonObject toJson(const TypographySettings &typography);

// All eight styles with all three members of the right JSON type are required; other members are
// ignored. Anything less gives nothing, never a partly filled typography.
std::optional<TypographySettings> fromJson(const QJsonObject &object);
std::optional<TypographySettings> fromJsonData(const QByteArray &data);

} // namespace Typography
