#pragma once

#include "Engine/OCRLine.h"
#include "Platform/TextRecognizer.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QStringList>

#include <memory>

// Positioned lines from the platform's text recognizer, for the layout analyzer.
namespace VisionOCR {

// The recognized lines of `image` in the recognizer's order, recognised on a thread of the
// shared pool with `languages` (an empty list lets the recognizer use its defaults). Fails with
// the recognizer's error.
QCoro::Task<QList<OCRLine>> recognizeLines(QImage image, QStringList languages);

// The same, on the calling thread.
QList<OCRLine> recognizeLinesBlocking(TextRecognizer &recognizer, const QImage &image, const QStringList &languages);

// The requested tags the recognizer supports, in the requested order; when it supports none of
// them, every tag it supports (none when it supports none or cannot tell).
QStringList supportedLanguages(const QStringList &languages) noexcept;

// The recognizer both operations use: the one over the shipped and downloaded language files,
// unless another was put in place (tests do). Passing null restores the shipped one.
std::shared_ptr<TextRecognizer> recognizer();
void setRecognizer(std::shared_ptr<TextRecognizer> replacement);

} // namespace VisionOCR
