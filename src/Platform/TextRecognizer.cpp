#include "TextRecognizer.h"

#include "Models/OCRLanguageCatalogue.h"
#include "Models/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const QString kDataSuffix = QStringLiteral(".traineddata");

// Resolutions outside this range are taken as unset rather than believed.
constexpr int kMinimumBelievableDpi = 70;
constexpr int kMaximumBelievableDpi = 2400;
constexpr int kAssumedDpi = 300;

TextRecognitionError unavailableLanguage(const QString &tag)
{
    return TextRecognitionError(QStringLiteral("The recognition language \u201C%1\u201D is not available.").arg(tag));
}

// Tesseract takes 8-bit grey or 24-bit RGB rows; transparency is composed onto white paper first,
// since transparent pixels would otherwise read as black.
QImage imageForEngine(const QImage &image)
{
    if (image.hasAlphaChannel()) {
        QImage flattened(image.size(), QImage::Format_RGB888);
        flattened.fill(Qt::white);
        QPainter painter(&flattened);
        painter.drawImage(0, 0, image);
        painter.end();
        return flattened;
    }
    if (image.isGrayscale()) {
        return image.convertToFormat(QImage::Format_Grayscale8);
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

int resolutionOf(const QImage &image)
{
    const int dpi = qRound(image.dotsPerMeterX() * 0.0254);
    return dpi >= kMinimumBelievableDpi && dpi <= kMaximumBelievableDpi ? dpi : kAssumedDpi;
}

} // namespace

struct TesseractTextRecognizer::Engine {
    tesseract::TessBaseAPI api;
    QString key; // which language files it was started with
};

TesseractTextRecognizer::TesseractTextRecognizer(QString shippedDataFolder, QString downloadDataFolder)
    : m_shippedDataFolder(std::move(shippedDataFolder))
    , m_downloadDataFolder(std::move(downloadDataFolder))
{
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

QString TesseractTextRecognizer::dataFile(const QString &code) const
{
    for (const QString &folder : {m_shippedDataFolder, m_downloadDataFolder}) {
        if (folder.isEmpty()) {
            continue;
        }
        const QFileInfo file(QDir(folder).filePath(code + kDataSuffix));
        if (file.isFile()) {
            return file.absoluteFilePath();
        }
    }
    return {};
}

QStringList TesseractTextRecognizer::supportedLanguages() const
{
    QStringList tags;
    for (const OCRLanguage &language : OCRLanguageCatalogue::allLanguages()) {
        if (!dataFile(language.code).isEmpty()) {
            tags.append(language.visionCode);
        }
    }
    return tags;
}

QStringList TesseractTextRecognizer::defaultLanguages() const
{
    QStringList tags;
    for (const OCRLanguage &language : AppSettings::bundledLanguages()) {
        if (QFileInfo(QDir(m_shippedDataFolder).filePath(language.code + kDataSuffix)).isFile()) {
            tags.append(language.visionCode);
        }
    }
    return tags;
}

void TesseractTextRecognizer::perform(const QImage &image, const QStringList &languages, const Completion &completion)
{
    QList<TextObservation> observations;
    try {
        observations = recognize(image, languages);
    } catch (...) {
        completion({}, std::current_exception());
        return;
    }
    completion(std::move(observations), nullptr);
}

QList<TextObservation> TesseractTextRecognizer::recognize(const QImage &image, const QStringList &languages)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        throw TextRecognitionError(QStringLiteral("The image could not be read."));
    }

    // Tags to trained-data files, in the requested order, each language once.
    const QStringList tags = languages.isEmpty() ? defaultLanguages() : languages;
    QStringList codes;
    QStringList files;
    for (const QString &tag : tags) {
        const OCRLanguage *language = OCRLanguageCatalogue::entryForVisionCode(tag);
        const QString file = language ? dataFile(language->code) : QString();
        if (file.isEmpty()) {
            throw unavailableLanguage(tag);
        }
        if (!codes.contains(language->code)) {
            codes.append(language->code);
            files.append(file);
        }
    }
    if (codes.isEmpty()) {
        throw TextRecognitionError(QStringLiteral("No recognition language is available."));
    }

    const std::scoped_lock lock(m_mutex);

    const QString key = files.join(u'\n');
    if (!m_engine || m_engine->key != key) {
        m_engine.reset();
        // The files may live in two folders, and the engine reads one; it loads everything at
        // start-up, so a folder of links that exists only while it starts is enough.
        QTemporaryDir linkFolder;
        if (!linkFolder.isValid()) {
            throw TextRecognitionError(QStringLiteral("The recognition engine could not be prepared."));
        }
        for (qsizetype i = 0; i < codes.size(); ++i) {
            if (!QFile::link(files.at(i), linkFolder.filePath(codes.at(i) + kDataSuffix))) {
                throw TextRecognitionError(QStringLiteral("The recognition engine could not be prepared."));
            }
        }
        auto engine = std::make_unique<Engine>();
        // Tesseract's own chatter would otherwise go to standard error on every page.
        const std::vector<std::string> names = {"debug_file"};
        const std::vector<std::string> values = {"/dev/null"};
        const int status = engine->api.Init(QFile::encodeName(linkFolder.path()).constData(),
                                            codes.join(u'+').toUtf8().constData(), tesseract::OEM_LSTM_ONLY,
                                            nullptr, 0, &names, &values, false);
        if (status != 0) {
            throw TextRecognitionError(QStringLiteral("The recognition engine could not be started."));
        }
        engine->key = key;
        m_engine = std::move(engine);
    }

    tesseract::TessBaseAPI &api = m_engine->api;
    const QImage pixels = imageForEngine(image);
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(pixels.constBits(), pixels.width(), pixels.height(), pixels.depth() / 8,
                 static_cast<int>(pixels.bytesPerLine()));
    api.SetSourceResolution(resolutionOf(image));

    struct ClearResults {
        tesseract::TessBaseAPI &api;
        ~ClearResults() { api.Clear(); }
    } clearResults{api};

    // Tesseract spreads its inner loops over OpenMP threads. For one page at a time they cost CPU
    // without saving wall time (on a busy machine they cost wall time too), and the limit that
    // would tame them is read from the environment before main() runs. These settings belong to
    // the calling thread, and recognitions run on whichever pool thread is free, so they are made
    // before every recognition; nothing else in the process uses OpenMP.
    omp_set_max_active_levels(0);
    omp_set_num_threads(1);
    if (api.Recognize(nullptr) != 0) {
        throw TextRecognitionError(QStringLiteral("The text could not be recognized."));
    }

    QList<TextObservation> observations;
    const std::unique_ptr<tesseract::ResultIterator> line(api.GetIterator());
    if (!line) {
        return observations;
    }
    const double width = pixels.width();
    const double height = pixels.height();
    do {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        if (line->Empty(tesseract::RIL_TEXTLINE)
            || !line->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
            continue;
        }
        TextObservation observation;
        observation.boundingBox = QRectF(left / width, 1.0 - bottom / height, (right - left) / width,
                                         (bottom - top) / height);
        const std::unique_ptr<char[]> utf8(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
        const QString text = utf8 ? Text::trimmedWhitespaceAndLineBreaks(QString::fromUtf8(utf8.get())) : QString();
        if (!text.isEmpty()) {
            const float confidence = std::clamp(line->Confidence(tesseract::RIL_TEXTLINE) / 100.0F, 0.0F, 1.0F);
            observation.candidates.append({text, confidence});
        }
        observations.append(std::move(observation));
    } while (line->Next(tesseract::RIL_TEXTLINE));
    return observations;
}
