#pragma once

#include "EnumText.h"

#include <QString>

#include <optional>

enum class BlockAlignment { left, center, right, justify };

template <>
struct EnumText<BlockAlignment> {
    static constexpr BlockAlignment defaultValue = BlockAlignment::left;
    static constexpr std::array cases = {
        std::pair{BlockAlignment::left, u"left"}, std::pair{BlockAlignment::center, u"center"},
        std::pair{BlockAlignment::right, u"right"}, std::pair{BlockAlignment::justify, u"justify"}};
};

// One paragraph or heading of a page. Producers always give every field.
struct TextBlock {
    QString text;                    // the lines of a paragraph are already joined
    BlockAlignment alignment = BlockAlignment::left;
    bool isHeading = false;
    bool isBold = false;
    double relativeFontSize = 1.0;   // relative to the ordinary text of the page
    std::optional<int> headingLevel; // 1 (largest) to 6; absent for body text
    bool isSmallText = false;
    bool isItalic = false;
    bool isUnderline = false;
    bool isStrikethrough = false;
    bool isSuperscript = false;
    bool isSubscript = false;

    friend bool operator==(const TextBlock &, const TextBlock &) = default;
};
