/*
 * Declares the enumerations behind the user's settings and ties each one to a default value and a
 * raw text per case through an EnumText specialisation. Text for display takes a separate route:
 * label picks a labelKey overload by the argument's type and passes the key to localized. Page
 * formats skip that route and use displayName. A new enumerator therefore needs an entry in its
 * cases array and a branch in its labelKey or displayName function.
 */
#pragma once

#include "EnumText.h"
#include "LocalizationKeys.h"

#include <QString>

// The settings enumerations, with their raw texts (the case names) in declaration order.

enum class AppTheme { system, light, dark };
enum class AppIconChoice { light, dark };
enum class ImageQuality { draft, standard, high, maximum };
enum class OutputFormat { docx, rtf, odt };
enum class PageFormat { a4, a3, letter, legal };
enum class PageOrientation { portrait, landscape };
enum class FormatDetectionMode { autoDetect, manual };
enum class OCREngine { visionAuto, appleVision, tesseract };

// The array's length and element type are deduced from the pairs, so a new case needs only another
// pair. Every pair must have the same type, an enumerator with a char16_t pointer, or the
// deduction fails to compile.
template <>
struct EnumText<AppTheme> {
    static constexpr AppTheme defaultValue = AppTheme::system;
    static constexpr std::array cases = {std::pair{AppTheme::system, u"system"},
                                         std::pair{AppTheme::light, u"light"},
                                         std::pair{AppTheme::dark, u"dark"}};
};

template <>
struct EnumText<AppIconChoice> {
    // This array repeats the declaration order, light before dark. The raw texts "light" and
    // "dark" also occur for AppTheme, so a raw text identifies a value only together with its
    // type.
    static constexpr AppIconChoice defaultValue = AppIconChoice::light;
    static constexpr std::array cases = {std::pair{AppIconChoice::light, u"light"},
                                         std::pair{AppIconChoice::dark, u"dark"}};
};

template <>
struct EnumText<ImageQuality> {
    // The default is the third case, not the first, so it can't be derived from the position in
    // the array or from a zero value.
    static constexpr ImageQuality defaultValue = ImageQuality::high;
    static constexpr std::array cases = {
        std::pair{ImageQuality::draft, u"draft"}, std::pair{ImageQuality::standard, u"standard"},
        std::pair{ImageQuality::high, u"high"}, std::pair{ImageQuality::maximum, u"maximum"}};
};

template <>
struct EnumText<OutputFormat> {
    static constexpr OutputFormat defaultValue = OutputFormat::docx;
    static constexpr std::array cases = {std::pair{OutputFormat::docx, u"docx"},
                                         std::pair{OutputFormat::rtf, u"rtf"},
                                         std::pair{OutputFormat::odt, u"odt"}};
};

template <>
struct EnumText<PageFormat> {
    // The raw texts are lower-case identifiers and differ from the shown names: letter is "letter"
    // here but "US Letter" from displayName.
    static constexpr PageFormat defaultValue = PageFormat::a4;
    static constexpr std::array cases = {std::pair{PageFormat::a4, u"a4"}, std::pair{PageFormat::a3, u"a3"},
                                         std::pair{PageFormat::letter, u"letter"},
                                         std::pair{PageFormat::legal, u"legal"}};
};

template <>
struct EnumText<PageOrientation> {
    static constexpr PageOrientation defaultValue = PageOrientation::portrait;
    static constexpr std::array cases = {std::pair{PageOrientation::portrait, u"portrait"},
                                         std::pair{PageOrientation::landscape, u"landscape"}};
};

template <>
struct EnumText<FormatDetectionMode> {
    // The raw text keeps the enumerator's mixed case, "autoDetect", so an exact comparison has to
    // match the capital D.
    static constexpr FormatDetectionMode defaultValue = FormatDetectionMode::autoDetect;
    static constexpr std::array cases = {std::pair{FormatDetectionMode::autoDetect, u"autoDetect"},
                                         std::pair{FormatDetectionMode::manual, u"manual"}};
};

template <>
struct EnumText<OCREngine> {
    static constexpr OCREngine defaultValue = OCREngine::visionAuto;
    static constexpr std::array cases = {std::pair{OCREngine::visionAuto, u"visionAuto"},
                                         std::pair{OCREngine::appleVision, u"appleVision"},
                                         std::pair{OCREngine::tesseract, u"tesseract"}};
};

// The label keys, in case order.
L labelKey(AppTheme value);
L labelKey(AppIconChoice value);
L labelKey(ImageQuality value);
L labelKey(OutputFormat value);
L labelKey(PageOrientation value);
L labelKey(FormatDetectionMode value);
L labelKey(OCREngine value);

// The label of a case in the current interface language.
template <typename E>
QString label(E value)
{
    // The overload is found through the argument's type when the template is instantiated, so an
    // enumeration from another header, such as TypographyPreset, works as well once its labelKey
    // is declared.
    return localized(labelKey(value));
}

// Page formats have fixed names, the same in every interface language.
QString displayName(PageFormat format);
