#pragma once

#include "Models/TextBlock.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QStringList>

// Text recognition of one page bitmap with the engine the settings choose, for the pipeline.
namespace PageOCR {

// The blocks of `image`. Reads the OCR-engine and OCR-language settings at each call:
// - "tesseract": the Tesseract program; its text becomes one body block per line;
// - "appleVision": the positioned-line recognizer, its lines laid out by the layout analyzer;
// - anything else (automatic): the line recognizer with the languages it supports, and Tesseract
//   when it supports none or fails (that failure is dropped without a trace).
// Fails with the error of the engine that ran last. Start it on the main thread: recognition runs
// in the background and the call resumes on the main thread to build the blocks.
QCoro::Task<QList<TextBlock>> ocrBlocks(QImage image);

// The recognizer language tags of OCR language codes, in order; codes the catalogue does not
// know are left out, duplicates kept.
QStringList mapToVisionCodes(const QStringList &codes);

} // namespace PageOCR
