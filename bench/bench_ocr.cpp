// Seconds per page of text recognition: a full A4 page at 220 dpi through the in-process line
// recognizer (started once, and started afresh), through the Tesseract engine (PNG, working
// folder, program run), and through the shipped tesseract program run directly on the same PNG.
// Run with OMP_THREAD_LIMIT=1 in the environment for figures comparable to the tests.

#include "Engine/ResourceLocator.h"
#include "Engine/TesseractOCR.h"
#include "Engine/VisionOCR.h"
#include "Platform/TextRecognizer.h"

#include "TestPages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Both lists name German and English in the same order, one in the engine's codes and one in the
// line recognizer's tags. They must match each other, and the "deu+eng" argument below, for the
// figures to be comparable.
const QStringList kCodes = {QStringLiteral("deu"), QStringLiteral("eng")};
const QStringList kTags = {QStringLiteral("de-DE"), QStringLiteral("en-US")};

const QImage &page()
{
    // Drawn on first use, which comes after main has created the application object that fonts
    // need. A namespace-scope image would be drawn before main.
    static const QImage image = TestPages::render(TestPages::fullPage());
    return image;
}

const QByteArray &pagePNG()
{
    static const QByteArray data = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        page().save(&buffer, "PNG");
        return bytes;
    }();
    return data;
}

TesseractTextRecognizer makeRecognizer()
{
    return {ResourceLocator::resourcePath(ResourceLocator::tessdataPath),
            ResourceLocator::languageDownloadDirectory().toLocalFile()};
}

void reportLines(benchmark::State &state, qsizetype lines)
{
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_LineRecognizerReused(benchmark::State &state)
{
    // Living outside the loop, this recognizer pays for its start in the untimed call below, so
    // the iterations measure recognition alone.
    TesseractTextRecognizer recognizer = makeRecognizer();
    VisionOCR::recognizeLinesBlocking(recognizer, page(), kTags); // starts the engine
    qsizetype lines = 0;
    for (auto _ : state) {
        lines = VisionOCR::recognizeLinesBlocking(recognizer, page(), kTags).size();
    }
    reportLines(state, lines);
}

void BM_LineRecognizerFresh(benchmark::State &state)
{
    qsizetype lines = 0;
    for (auto _ : state) {
        // Created and destroyed inside the loop, so start and teardown are part of each measured
        // page.
        TesseractTextRecognizer recognizer = makeRecognizer();
        lines = VisionOCR::recognizeLinesBlocking(recognizer, page(), kTags).size();
    }
    reportLines(state, lines);
}

void BM_TesseractEngine(benchmark::State &state)
{
    qsizetype lines = 0;
    for (auto _ : state) {
        // The engine's own path: encode the bitmap, then run the program in its working folder.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        page().save(&buffer, "PNG");
        // Counts line breaks, not lines: "a\nb" gives 1, and blank lines count too. The figure can
        // therefore differ from the recognizer's list size.
        lines = TesseractOCR::recognizeText(png, kCodes).count(u'\n');
    }
    reportLines(state, lines);
}

void BM_TesseractProgramDirectly(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("page.png"));
    QFile file(input);
    file.open(QIODevice::WriteOnly);
    file.write(pagePNG());
    // Closing flushes the buffered bytes; without it the program could read a truncated image.
    file.close();
    const QString program = ResourceLocator::resourcePath(ResourceLocator::tesseractPath);
    // The second argument is an output base name to which tesseract adds its extension, so each
    // iteration overwrites the same file in the temporary folder. Page segmentation mode 6 treats
    // the page as one uniform block of text.
    const QStringList arguments = {input, folder.filePath(QStringLiteral("out")), QStringLiteral("-l"),
                                   QStringLiteral("deu+eng"), QStringLiteral("--psm"), QStringLiteral("6")};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Tesseract looks for its language data under this variable, so the run uses the shipped data
    // instead of a system installation's.
    environment.insert(QStringLiteral("TESSDATA_PREFIX"), ResourceLocator::resourcePath(ResourceLocator::tessdataPath));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        // With -1 the wait has no time limit, and it returns false when the program could not be
        // started. SkipWithError does not leave the loop by itself, hence the break.
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("tesseract failed");
            break;
        }
    }
}

// Real time is needed because work in a child process or in other threads is missing from the
// benchmark thread's CPU time. The iteration counts are fixed, so the library does not search for
// its own.
BENCHMARK(BM_LineRecognizerReused)->Unit(benchmark::kSecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_LineRecognizerFresh)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TesseractEngine)->Unit(benchmark::kSecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_TesseractProgramDirectly)->Unit(benchmark::kSecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Must happen before the application object is built, since that is when Qt picks its platform
    // plugin. A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv); // fonts for drawing the page
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
