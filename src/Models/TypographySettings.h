#pragma once

#include "EnumText.h"
#include "LocalizationKeys.h"

#include <QString>

enum class TypographyPreset { sansSerif, serif };

template <>
struct EnumText<TypographyPreset> {
    static constexpr TypographyPreset defaultValue = TypographyPreset::sansSerif;
    static constexpr std::array cases = {std::pair{TypographyPreset::sansSerif, u"sansSerif"},
                                         std::pair{TypographyPreset::serif, u"serif"}};
};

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
