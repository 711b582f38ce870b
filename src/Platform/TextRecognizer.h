#pragma once

#include "Models/PagoraError.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

// One reading of a recognised line.
struct TextCandidate {
    QString string;
    float confidence = 0; // 0 to 1

    friend bool operator==(const TextCandidate &, const TextCandidate &) = default;
};

// One recognised line: its box normalised to the image (0 to 1 on both axes, origin at the
// bottom left) and its readings, best first. A line without any reading has no candidates.
struct TextObservation {
    QRectF boundingBox;
    QList<TextCandidate> candidates;
};

// A failure of the recognizer itself (no usable language, an engine that does not start, an
// image it cannot read). The text is the recognizer's own and is not translated.
class TextRecognitionError final : public PagoraError
{
public:
    explicit TextRecognitionError(QString message) : m_message(std::move(message)) {}
    QString localizedDescription() const override { return m_message; }

private:
    QString m_message;
};

// The platform's line recognizer: an accurate text-recognition request with language correction
// and an optional list of language tags, run on a bitmap. Modelled on a request/completion API:
// `perform` runs the request synchronously and reports its outcome through the completion, and it
// may also throw when the request cannot be run at all. Callers must cope with both.
class TextRecognizer
{
public:
    // Exactly one of the two is meaningful: `error` when set, else `observations`.
    using Completion = std::function<void(QList<TextObservation> observations, std::exception_ptr error)>;

    virtual ~TextRecognizer() = default;

    // Language tags (such as "de-DE") that the accurate level can use now. Throws on failure.
    virtual QStringList supportedLanguages() const = 0;

    // Recognises the lines of `image` with `languages` (an empty list means the defaults).
    virtual void perform(const QImage &image, const QStringList &languages, const Completion &completion) = 0;
};

// The recognizer over Tesseract's library, with its LSTM engine and dictionaries. It understands
// the language tags of the OCR language catalogue whose trained data is present in the shipped
// folder or the download folder (shipped first); its defaults are the shipped languages present.
//
// The initialised engine is kept and reused for the next page with the same languages, because
// starting one costs a large part of a page's recognition. One engine per recognizer, guarded by
// a lock: `perform` may be called from any thread, and calls on one recognizer run one at a time.
class TesseractTextRecognizer final : public TextRecognizer
{
public:
    TesseractTextRecognizer(QString shippedDataFolder, QString downloadDataFolder);
    ~TesseractTextRecognizer() override;

    QStringList supportedLanguages() const override;
    void perform(const QImage &image, const QStringList &languages, const Completion &completion) override;

    // The languages used for an empty list.
    QStringList defaultLanguages() const;

private:
    struct Engine;

    // The trained-data file of a catalogue code, shipped folder first; empty when there is none.
    QString dataFile(const QString &code) const;
    QList<TextObservation> recognize(const QImage &image, const QStringList &languages);

    QString m_shippedDataFolder;
    QString m_downloadDataFolder;
    std::mutex m_mutex;
    std::unique_ptr<Engine> m_engine;
};
