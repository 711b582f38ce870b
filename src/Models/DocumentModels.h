#pragma once

#include "PagoraError.h"
#include "SettingsEnums.h"
#include "TextBlock.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

class LocalizationManager;

// One page of an input.
struct ExtractedPage {
    int pageNumber = 1;                    // from 1, within the file or through a merged document
    QList<TextBlock> blocks;               // in reading order; may be empty
    bool usedOCR = false;                  // the blocks come from text recognition
    std::optional<QString> sourceFileName; // set only on the pages of a merged document

    friend bool operator==(const ExtractedPage &, const ExtractedPage &) = default;
};

// Everything read from one input, or from all inputs of a merged document.
struct ConversionResult {
    QString sourceFileName; // with its extension; the output is named after it
    QList<ExtractedPage> pages;
    std::optional<PageFormat> detectedFormat;           // absent when the input yielded no page
    std::optional<PageOrientation> detectedOrientation; // absent when the input yielded no page

    friend bool operator==(const ConversionResult &, const ConversionResult &) = default;
};

enum class BatchMode { mergeIntoOne, oneOutputPerInput };

// The pipeline's progress state. Equality is by case and payload; the payload of other cases
// is ignored.
class ConversionStage
{
public:
    enum class Kind { extractingText, runningOCR, refiningWithAI, done, failed, idle, loading, buildingDocx, cancelled };

    ConversionStage() = default;

    static ConversionStage idle() { return ConversionStage(Kind::idle); }
    static ConversionStage loading() { return ConversionStage(Kind::loading); }
    static ConversionStage extractingText(int page, int total) { return counter(Kind::extractingText, page, total); }
    static ConversionStage runningOCR(int page, int total) { return counter(Kind::runningOCR, page, total); }
    static ConversionStage refiningWithAI(int chunk, int total) { return counter(Kind::refiningWithAI, chunk, total); }
    static ConversionStage buildingDocx() { return ConversionStage(Kind::buildingDocx); }
    static ConversionStage done(const QList<QUrl> &files);
    static ConversionStage failed(const QString &message);
    static ConversionStage cancelled() { return ConversionStage(Kind::cancelled); }

    Kind kind() const noexcept { return m_kind; }
    // Page (or chunk) and total of the counter cases; 0 otherwise.
    int current() const noexcept { return m_current; }
    int total() const noexcept { return m_total; }
    // The written files of `done`.
    const QList<QUrl> &files() const noexcept { return m_files; }
    // The message of `failed`.
    const QString &message() const noexcept { return m_message; }

    friend bool operator==(const ConversionStage &a, const ConversionStage &b);

private:
    explicit ConversionStage(Kind kind) : m_kind(kind) {}
    static ConversionStage counter(Kind kind, int current, int total);

    Kind m_kind = Kind::idle;
    int m_current = 0;
    int m_total = 0;
    QList<QUrl> m_files;
    QString m_message;
};

// The error that ends a conversion.
class ConversionError final : public PagoraError
{
public:
    enum class Kind { toolsMissing, pythonFailed, unsupportedFile, noContentExtracted };

    static ConversionError toolsMissing(const QString &toolName) { return {Kind::toolsMissing, toolName}; }
    static ConversionError pythonFailed(const QString &errorOutput) { return {Kind::pythonFailed, errorOutput}; }
    static ConversionError unsupportedFile() { return {Kind::unsupportedFile, {}}; }
    static ConversionError noContentExtracted() { return {Kind::noContentExtracted, {}}; }

    Kind kind() const noexcept { return m_kind; }
    const QString &payload() const noexcept { return m_payload; }

    // Looked up in the interface language when asked; the payload fills the one "%@" as an
    // argument, so placeholders inside it stay as they are.
    QString errorDescription() const;
    // The same, looked up with the given texts instead of those of this run.
    QString errorDescription(const LocalizationManager &texts) const;
    QString localizedDescription() const override { return errorDescription(); }

    friend bool operator==(const ConversionError &a, const ConversionError &b)
    {
        return a.m_kind == b.m_kind && a.m_payload == b.m_payload;
    }

private:
    ConversionError(Kind kind, QString payload) : m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind;
    QString m_payload;
};

Q_DECLARE_METATYPE(ConversionStage)
