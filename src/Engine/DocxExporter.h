#pragma once

#include "Models/DocumentModels.h"
#include "Models/SettingsEnums.h"
#include "Models/TypographySettings.h"

#include <QUrl>

#include <optional>

// Turns a finished conversion into a .docx, .rtf or .odt document. The document is written by the
// builder script of the format, run with the shipped Python interpreter on a JSON job file that
// holds everything the document needs.
namespace DocxExporter {

// Writes the document of `outputFormat` to `target`, blocking until the builder has ended, so it
// is only called from background work. The template is passed on for Word output only.
// Throws ConversionError (toolsMissing, pythonFailed) or SystemError (job file, process start).
void exportDocument(const ConversionResult &result, PageFormat pageFormat, PageOrientation orientation,
                    const TypographySettings &typography, OutputFormat outputFormat,
                    const std::optional<QUrl> &customTemplateURL, const QUrl &target);

// The builder script's file name in the resources' "Scripts" folder.
QString builderScriptName(OutputFormat outputFormat);

} // namespace DocxExporter
