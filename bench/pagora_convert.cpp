// pagora-convert: runs the real conversion pipeline without a window, for measurements and for
// checking output by hand. A development tool; it is not installed.
//
//   pagora-convert [--format docx|rtf|odt] [--engine visionAuto|appleVision|tesseract]
//                  [--languages deu,eng] [--quality draft|standard|high|maximum] [--merge]
//                  [--out-dir DIR] [--ai-method METHOD [--ai-provider PROVIDER] [--ai-model NAME]
//                  [--ai-server URL]] INPUT...
//
// With --ai-method the AI refinement runs after each file is read, with the method's model
// (--ai-model: the direct method's or OpenRouter's model, the server's model name, or the local
// model's file name) and, for an Ollama or Open-WebUI server, its address. Keys are only read
// from the key store, never given here. The refinement's own lines go to standard output.
//
// The settings live in a store of its own for the run, never the user's. Outputs go next to the
// inputs, or into --out-dir, named as the pipeline names them. For each output it prints the path,
// pages, blocks, wall and CPU seconds (this process and its children, such as the builders), and
// at the end the peak resident memory. A failed batch ends with its message and status 1.

#include "Engine/ConversionPipeline.h"
#include "Models/AppSettings.h"
#include "Models/EnumText.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

double cpuSeconds()
{
    const auto seconds = [](int who) {
        rusage usage{};
        getrusage(who, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    return seconds(RUSAGE_SELF) + seconds(RUSAGE_CHILDREN);
}

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// The panels answer with --out-dir: the folder itself, or a free name in it.
class OutputFolder final : public PipelinePanels
{
public:
    explicit OutputFolder(QString folder) : m_folder(std::move(folder)) {}

    QCoro::Task<std::optional<QUrl>> pickSaveLocation(QString suggestedName, std::optional<QUrl>) override
    {
        co_return ConversionPipeline::uniqueURL(QUrl::fromLocalFile(QDir(m_folder).filePath(suggestedName)));
    }

    QCoro::Task<std::optional<QUrl>> pickDestinationFolder() override { co_return QUrl::fromLocalFile(m_folder); }

private:
    QString m_folder;
};

// Stores an enumeration setting given on the command line, after checking it names a case.
template <typename E>
bool storeChoice(const QCommandLineParser &parser, const QString &option, void (AppSettings::*setter)(const QString &))
{
    if (!parser.isSet(option)) {
        return true;
    }
    const QString value = parser.value(option);
    if (!Enums::match<E>(value)) {
        std::fprintf(stderr, "pagora-convert: --%s does not take \"%s\"\n", qPrintable(option), qPrintable(value));
        return false;
    }
    (AppSettings::shared().*setter)(value);
    return true;
}

// The AI options: refinement on with the given method, its provider, model and server.
bool storeAIChoices(const QCommandLineParser &parser, AppSettings &settings)
{
    const QStringList aiOptions = {u"ai-provider"_s, u"ai-model"_s, u"ai-server"_s};
    if (!parser.isSet(u"ai-method"_s)) {
        for (const QString &option : aiOptions) {
            if (parser.isSet(option)) {
                std::fprintf(stderr, "pagora-convert: --%s needs --ai-method\n", qPrintable(option));
                return false;
            }
        }
        return true;
    }
    const std::optional<AIMethod> method = Enums::match<AIMethod>(parser.value(u"ai-method"_s));
    if (!method) {
        std::fprintf(stderr, "pagora-convert: --ai-method does not take \"%s\"\n",
                     qPrintable(parser.value(u"ai-method"_s)));
        return false;
    }
    settings.setAiRefinementEnabled(true);
    settings.setAiMethod(*method);
    if (parser.isSet(u"ai-provider"_s)) {
        const std::optional<AIAPIProvider> provider = Enums::match<AIAPIProvider>(parser.value(u"ai-provider"_s));
        if (!provider) {
            std::fprintf(stderr, "pagora-convert: --ai-provider does not take \"%s\"\n",
                         qPrintable(parser.value(u"ai-provider"_s)));
            return false;
        }
        settings.setAiAPIProvider(*provider);
    }
    if (parser.isSet(u"ai-model"_s)) {
        const QString model = parser.value(u"ai-model"_s);
        switch (*method) {
        case AIMethod::appleOnDevice:
            break;
        case AIMethod::localHuggingFace:
            settings.setAiLocalModelFile(model);
            break;
        case AIMethod::directAPI:
            settings.setAiAPIModel(model);
            break;
        case AIMethod::openRouter:
            settings.setAiOpenRouterModel(model);
            break;
        case AIMethod::ollamaOpenWebUI:
            settings.setAiOllamaModel(model);
            break;
        }
    }
    if (parser.isSet(u"ai-server"_s)) {
        settings.setAiOllamaBaseURL(parser.value(u"ai-server"_s));
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // A settings store of this run's own, in place before anything opens one.
    QTemporaryDir configHome;
    if (!configHome.isValid()) {
        std::fprintf(stderr, "pagora-convert: cannot make a temporary settings folder\n");
        return 2;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));

    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Pagora"_s);
    QCoreApplication::setApplicationName(u"Pagora"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Converts PDFs and images with the Pagora pipeline, without a window."_s);
    parser.addHelpOption();
    parser.addOptions({
        {u"format"_s, u"Output format: docx, rtf or odt."_s, u"format"_s},
        {u"engine"_s, u"OCR engine: visionAuto, appleVision or tesseract."_s, u"engine"_s},
        {u"languages"_s, u"OCR language codes, comma-separated (deu,eng)."_s, u"codes"_s},
        {u"quality"_s, u"Image quality: draft, standard, high or maximum."_s, u"quality"_s},
        {u"merge"_s, u"All inputs into one document."_s},
        {u"out-dir"_s, u"Folder for the outputs instead of next to the inputs."_s, u"dir"_s},
        {u"ai-method"_s,
         u"Refine with AI: appleOnDevice, localHuggingFace, directAPI, openRouter or ollamaOpenWebUI."_s,
         u"method"_s},
        {u"ai-provider"_s, u"Provider of the directAPI method: anthropic, openAI, grok or gemini."_s, u"provider"_s},
        {u"ai-model"_s, u"Model name for the AI method (the model file name for localHuggingFace)."_s, u"name"_s},
        {u"ai-server"_s, u"Address of the Ollama or Open-WebUI server."_s, u"url"_s},
    });
    parser.addPositionalArgument(u"inputs"_s, u"PDF and image files."_s, u"INPUT..."_s);
    parser.process(app);

    if (!storeChoice<OutputFormat>(parser, u"format"_s, &AppSettings::setOutputFormatRaw) ||
        !storeChoice<OCREngine>(parser, u"engine"_s, &AppSettings::setOcrEngineRaw) ||
        !storeChoice<ImageQuality>(parser, u"quality"_s, &AppSettings::setImageQualityRaw)) {
        return 2;
    }
    AppSettings &settings = AppSettings::shared();
    if (parser.isSet(u"languages"_s)) {
        settings.setOcrLanguagesRaw(parser.value(u"languages"_s));
    }
    if (!storeAIChoices(parser, settings)) {
        return 2;
    }

    QList<QUrl> inputs;
    for (const QString &path : parser.positionalArguments()) {
        inputs.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    }
    if (inputs.isEmpty()) {
        parser.showHelp(2);
    }

    std::optional<OutputFolder> outputFolder;
    ConversionPipeline pipeline;
    if (parser.isSet(u"out-dir"_s)) {
        const QString folder = QFileInfo(parser.value(u"out-dir"_s)).absoluteFilePath();
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "pagora-convert: cannot make %s\n", qPrintable(folder));
            return 2;
        }
        settings.setSaveToInputLocation(false);
        outputFolder.emplace(folder);
        pipeline.setPanels(&*outputFolder);
    } else {
        settings.setSaveToInputLocation(true);
    }

    // Each output is measured from the end of the one before it (or the start of the batch).
    QElapsedTimer wall;
    double cpuMark = cpuSeconds();
    QObject::connect(&pipeline, &ConversionPipeline::documentWritten, &pipeline,
                     [&](const QUrl &document, const ConversionResult &content) {
                         qsizetype blocks = 0;
                         for (const ExtractedPage &page : content.pages) {
                             blocks += page.blocks.size();
                         }
                         const double cpu = cpuSeconds();
                         std::printf("%s\tpages %lld\tblocks %lld\twall %.2f s\tcpu %.2f s\n",
                                     qPrintable(document.toLocalFile()), static_cast<long long>(content.pages.size()),
                                     static_cast<long long>(blocks), wall.restart() / 1000.0, cpu - cpuMark);
                         std::fflush(stdout);
                         cpuMark = cpu;
                     });

    const BatchMode mode = parser.isSet(u"merge"_s) ? BatchMode::mergeIntoOne : BatchMode::oneOutputPerInput;
    wall.start();
    QCoro::waitFor(pipeline.convertBatch(inputs, mode, false));

    // Of this process alone: a child's figure would count the pages it shared with this one
    // between its fork and its exec.
    std::printf("peak resident memory %.1f MiB\n", peakResidentMiB());

    const ConversionStage stage = pipeline.stage();
    switch (stage.kind()) {
    case ConversionStage::Kind::done:
        return 0;
    case ConversionStage::Kind::failed:
        std::fprintf(stderr, "pagora-convert: %s\n", qPrintable(stage.message()));
        return 1;
    default:
        std::fprintf(stderr, "pagora-convert: the batch ended without its documents\n");
        return 1;
    }
}
