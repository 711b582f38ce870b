/*
 * Turns settings values into what the interface shows for them. The labelKey overloads return a
 * localization key, which the label template in the header resolves to text, while displayName
 * returns page format names directly as fixed text. A value that matches no enumerator falls
 * through to the same choice that EnumText gives as the default for its type, so the two places
 * have to change together.
 */
#include "SettingsEnums.h"

L labelKey(AppTheme value)
{
    switch (value) {
    case AppTheme::system:
        return L::enum_theme_system;
    case AppTheme::light:
        return L::enum_theme_light;
    case AppTheme::dark:
        return L::enum_theme_dark;
    }
    // Reached only by a value outside the enumerators, such as one made by a cast. The switches
    // have no default branch, which lets a compiler warn when a new enumerator is not handled.
    return L::enum_theme_system;
}

L labelKey(AppIconChoice value)
{
    // Anything other than dark counts as light, the default.
    return value == AppIconChoice::dark ? L::enum_icon_dark : L::enum_icon_light;
}

L labelKey(ImageQuality value)
{
    switch (value) {
    case ImageQuality::draft:
        return L::enum_quality_draft;
    case ImageQuality::standard:
        return L::enum_quality_standard;
    case ImageQuality::high:
        return L::enum_quality_high;
    case ImageQuality::maximum:
        return L::enum_quality_maximum;
    }
    return L::enum_quality_high;
}

L labelKey(OutputFormat value)
{
    switch (value) {
    case OutputFormat::docx:
        return L::enum_output_docx;
    case OutputFormat::rtf:
        return L::enum_output_rtf;
    case OutputFormat::odt:
        return L::enum_output_odt;
    }
    return L::enum_output_docx;
}

L labelKey(PageOrientation value)
{
    return value == PageOrientation::landscape ? L::enum_page_landscape : L::enum_page_portrait;
}

L labelKey(FormatDetectionMode value)
{
    return value == FormatDetectionMode::manual ? L::enum_format_manual_select : L::enum_format_auto_detect;
}

L labelKey(OCREngine value)
{
    switch (value) {
    case OCREngine::visionAuto:
        return L::enum_ocr_vision_auto;
    // The key's name differs from the enumerator here: appleVision is labelled by the "vision
    // only" key.
    case OCREngine::appleVision:
        return L::enum_ocr_vision_only;
    case OCREngine::tesseract:
        return L::enum_ocr_tesseract;
    }
    return L::enum_ocr_vision_auto;
}

QString displayName(PageFormat format)
{
    switch (format) {
    case PageFormat::a4:
        return QStringLiteral("A4");
    case PageFormat::a3:
        return QStringLiteral("A3");
    case PageFormat::letter:
        return QStringLiteral("US Letter");
    case PageFormat::legal:
        return QStringLiteral("US Legal");
    }
    return QStringLiteral("A4");
}
