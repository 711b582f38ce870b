#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A resources folder whose Tesseract program is a shell script that records how it was started
// (arguments, TESSDATA_PREFIX, the links in that folder, the page it was given) and then behaves
// as the test asks. The shipped language folder holds links to the real trained data of `codes`.
class StandInTesseract
{
public:
    // How the program ends.
    enum class Behaviour { writeText, fail, writeNothing };

    explicit StandInTesseract(const QStringList &shippedCodes = {QStringLiteral("deu"), QStringLiteral("eng")});
    ~StandInTesseract();

    QString resourcesFolder() const;
    QString downloadFolder() const;

    // Puts a language file into the download folder (a link to real trained data).
    void addDownloadedLanguage(const QString &code) const;

    // What the next runs do: write `text` to "out.txt", or fail with status 3 and `errorText` on
    // standard error, or exit 0 without output.
    void setBehaviour(Behaviour behaviour, const QByteArray &text = {}) const;

    // What the last run recorded.
    struct Run {
        bool happened = false;
        QStringList arguments;
        QString tessdataPrefix;
        QMap<QString, QString> links; // link name -> target
        QByteArray page;
        QString marker; // an environment variable of the test, to see the environment passed on
    };
    Run lastRun() const;
    void forgetRuns() const;

private:
    QTemporaryDir m_folder;
};
