#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where the files that ship with Pagora are, and where downloaded OCR languages go. Safe to call
// from any thread.
namespace ResourceLocator {

// The resources folder: <prefix>/share/pagora beside <prefix>/bin of the running executable (the
// build tree has the same shape); the executable's own folder when there is none.
QUrl resourcesURL();

// Makes resourcesURL() answer `folder` instead, or the real folder again with none. Tests use it
// to run against resources of their own.
void overrideResourcesURL(std::optional<QUrl> folder);

// "Pagora/tessdata" in the user's data folder. Created, with its parents, on every access; a
// failure to create it is ignored and the address returned all the same.
QUrl languageDownloadDirectory();

// Whether "<code>.traineddata" is in the shipped language folder or, failing that, in the
// download folder.
bool hasLanguage(const QString &code);

// Paths below the resources folder.
inline constexpr auto pythonRuntimePath = u"PythonRuntime/runtime";
inline constexpr auto pythonInterpreterPath = u"PythonRuntime/runtime/bin/python3";
inline constexpr auto scriptsPath = u"Scripts";
inline constexpr auto tessdataPath = u"Tools/tesseract/tessdata";
inline constexpr auto tesseractPath = u"Tools/tesseract/bin/tesseract";

// The file-system path of `relative` below the resources folder.
QString resourcePath(QStringView relative);

} // namespace ResourceLocator
