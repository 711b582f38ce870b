#include "LanguageDownload.h"

#include "Engine/ResourceLocator.h"
#include "Engine/TesseractOCR.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>

namespace {

QMutex baseMutex;
std::optional<QUrl> overriddenBase;

const QString kDataSuffix = QStringLiteral(".traineddata");

} // namespace

QUrl LanguageDownload::defaultBaseURL()
{
    return QUrl(QStringLiteral("https://github.com/tesseract-ocr/tessdata_fast/raw/main/"));
}

void LanguageDownload::overrideBaseURL(std::optional<QUrl> base)
{
    QMutexLocker lock(&baseMutex);
    overriddenBase = std::move(base);
}

std::optional<QUrl> LanguageDownload::sourceURL(const QString &code)
{
    if (!TesseractOCR::isSafeLanguageCode(code)) {
        return std::nullopt;
    }
    QUrl base;
    {
        QMutexLocker lock(&baseMutex);
        base = overriddenBase.value_or(defaultBaseURL());
    }
    const QUrl source(base.toString() + code + kDataSuffix, QUrl::StrictMode);
    if (!source.isValid() || source.isRelative()) {
        return std::nullopt;
    }
    return source;
}

LanguageDownload *LanguageDownload::notifier()
{
    static QPointer<LanguageDownload> instance;
    if (!instance) {
        instance = new LanguageDownload(QString(), QCoreApplication::instance());
    }
    return instance;
}

LanguageDownload *LanguageDownload::start(const QString &code)
{
    const std::optional<QUrl> source = sourceURL(code);
    if (!source) {
        return nullptr;
    }
    auto *download = new LanguageDownload(code);
    download->begin(*source);
    return download;
}

LanguageDownload::LanguageDownload(QString code, QObject *parent)
    : QObject(parent)
    , m_code(std::move(code))
{
}

LanguageDownload::~LanguageDownload() = default;

void LanguageDownload::begin(const QUrl &source)
{
    // The temporary file lies beside the target, so that installing it is one rename in the same
    // folder; an existing file of the language is replaced only then.
    const QString target = QDir(ResourceLocator::languageDownloadDirectory().toLocalFile()).filePath(m_code + kDataSuffix);
    m_file = std::make_unique<QSaveFile>(target);
    if (!m_file->open(QIODevice::WriteOnly)) {
        // Reported from the event loop, after the caller has connected to finished().
        QMetaObject::invokeMethod(this, [this] { end(false); }, Qt::QueuedConnection);
        return;
    }

    m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(source);
    // Without content coding the announced length is the length of the file itself.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        const QByteArray chunk = m_reply->readAll();
        // Only the body of the final answer is the file; nothing else is kept.
        if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 || m_writeFailed) {
            return;
        }
        m_received += chunk.size();
        m_writeFailed = m_file->write(chunk) != chunk.size();
    });
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        const QByteArray rest = m_reply->readAll();
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 200 && !rest.isEmpty() && !m_writeFailed) {
            m_received += rest.size();
            m_writeFailed = m_file->write(rest) != rest.size();
        }
        const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
        const bool complete = !announced.isValid() || announced.toLongLong() == m_received;
        end(m_reply->error() == QNetworkReply::NoError && status == 200 && complete && !m_writeFailed);
    });
}

void LanguageDownload::end(bool installed)
{
    if (installed) {
        installed = m_file->commit();
    } else {
        // A save file that is not committed removes its temporary file.
        m_file.reset();
    }
    Q_EMIT finished(installed);
    if (installed) {
        Q_EMIT notifier()->languageInstalled(m_code);
    }
    deleteLater();
}
