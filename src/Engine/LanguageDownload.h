#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

// One transfer of a Tesseract language file ("<code>.traineddata") from the project's collection
// of fast trained data into the download folder. The body goes into a temporary file beside the
// target, which replaces the target only when the answer was status 200 with the whole body; a
// failed or partial transfer leaves the folder as it was. There is no progress, no cancellation
// and no timeout of its own.
//
// A transfer belongs to nobody who shows it: it deletes itself when it has ended, so it goes on
// after the view that started it is gone. Its signals come on the thread that started it (the
// main thread).
class LanguageDownload final : public QObject
{
    Q_OBJECT

public:
    // The collection's address; every file is this followed by "<code>.traineddata".
    static QUrl defaultBaseURL();
    // Makes every later transfer fetch from `base` instead, or from the collection again with
    // none. Tests point it at a server of their own.
    static void overrideBaseURL(std::optional<QUrl> base);

    // The address of a language's file, or none for a code that is not made of the lower-case
    // letters a to z and "_" only (such a code never goes into an address or a path).
    static std::optional<QUrl> sourceURL(const QString &code);

    // Starts the transfer of `code`, or gives null when no address can be formed for it.
    static LanguageDownload *start(const QString &code);
    ~LanguageDownload() override;

    QString code() const { return m_code; }

    // Told of every transfer that installs a file, whoever started it, so that views showing
    // the languages can look at the folder again.
    static LanguageDownload *notifier();

Q_SIGNALS:
    // The transfer has ended; `installed` tells whether the file is now in the download folder.
    void finished(bool installed);
    // Emitted by notifier() only.
    void languageInstalled(const QString &code);

private:
    explicit LanguageDownload(QString code, QObject *parent = nullptr);
    void begin(const QUrl &source);
    void end(bool installed);

    QString m_code;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<QSaveFile> m_file;
    QNetworkReply *m_reply = nullptr;
    qint64 m_received = 0;
    bool m_writeFailed = false;
};
