#pragma once

#include "Models/PagoraError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Plain text from the Tesseract program that ships in the resources folder.
namespace TesseractOCR {

// The program is missing, or none of the requested languages has a language file. It carries
// no message of its own, only a generic one.
class NotBundled final : public PagoraError
{
public:
    QString localizedDescription() const override;
};

// The program ran and ended with a status other than 0. The description is what the program
// wrote to standard error, exactly.
class RunFailure final : public PagoraError
{
public:
    RunFailure(int status, QString errorOutput) : m_status(status), m_errorOutput(std::move(errorOutput)) {}

    static QString domain() { return QStringLiteral("TesseractOCR"); }
    int code() const { return m_status; }
    QString localizedDescription() const override { return m_errorOutput; }

private:
    int m_status;
    QString m_errorOutput;
};

// A language code becomes part of file names, of Tesseract's arguments and of download addresses:
// only codes of the lower-case letters a to z and "_" are ever used.
bool isSafeLanguageCode(const QString &code);

// The text Tesseract recognises on the PNG image `imagePNGData` with the OCR language codes
// `languageCodes` ("eng" for an empty list), read as one block (page segmentation mode 6).
// Blocks until the program ends. Each call works in a folder of its own in the temporary folder,
// removed when the call ends. Fails with NotBundled, SystemError (files, starting the program) or
// RunFailure.
QString recognizeText(const QByteArray &imagePNGData, const QStringList &languageCodes);

// The same with the resources folder and the download folder given.
QString recognizeText(const QByteArray &imagePNGData, const QStringList &languageCodes,
                      const QString &resourcesFolder, const QString &downloadFolder);

} // namespace TesseractOCR
