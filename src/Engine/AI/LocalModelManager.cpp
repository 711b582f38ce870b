/*
 * Fetches a model file over HTTP, checks it and hands it to Ollama's "create" command.
 * downloadAndRegister looks for the program first, so a missing installation fails before any data
 * is loaded. It downloads only when the target file is absent, then registers the file. One
 * Transfer carries the session, the reply and the temporary file through startTransfer, the wait
 * and finishTransfer. The child process blocks a pool thread, not the caller, and its failure
 * comes back as a value to be rethrown.
 */
#include "LocalModelManager.h"

#include "AIProviderError.h"
#include "Engine/ProcessRunner.h"
#include "Models/LocalizationKeys.h"
#include "Models/SystemError.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtConcurrent>

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace LocalModelManager {

namespace {

// Fixed texts of the installer; they are not translated.
const QString ollamaMissingMessage =
    u"Ollama ist nicht installiert. Installiere es mit \u201ebrew install ollama\u201c und starte es einmal "
    u"(ollama serve), bevor ein lokales Modell heruntergeladen wird."_s;
const QString importFailedPrefix = u"Ollama konnte das Modell nicht importieren: "_s;

const QByteArray ggufMagic = "GGUF";

// Longest wait without any data moving; a large model may take as long as it needs in total.
constexpr int idleTimeoutMs = 60'000;

// Holds the replaced search paths for the life of the process. No lock guards them, and
// registerWithOllama reads them from a pool thread, so change them only while no registration
// runs.
std::optional<QStringList> &searchPathsOverride()
{
    static std::optional<QStringList> paths;
    return paths;
}

// One error serves both a status outside 200 to 299 and a body that is not a GGUF file.
AIProviderError badDownload()
{
    return AIProviderError::invalidResponse(localized(L::error_download_http_status));
}

// One download into a temporary file in the target's folder, so that the finished file is moved
// into place without copying. Set up outside any coroutine.
struct Transfer {
    // The session is declared before the reply so that the reply is destroyed first. The session
    // is also the reply's parent and would otherwise delete it a second time.
    QNetworkAccessManager session;
    std::unique_ptr<QNetworkReply> reply;
    QTemporaryFile file;
    QString writeError;

    // Empties the reply even after a write has failed, but then writes no more. The first error
    // text is kept for finishTransfer, since nothing can be thrown out of the signal handler that
    // calls this.
    void drain()
    {
        const QByteArray data = reply->readAll();
        if (writeError.isEmpty() && file.write(data) != data.size()) {
            writeError = file.errorString();
        }
    }
};

std::unique_ptr<Transfer> startTransfer(const QUrl &source, const QString &target, const ProgressHandler &progress)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->file.setFileTemplate(QFileInfo(target).absolutePath() + u"/.download-XXXXXX"_s);
    // The target's folder has to exist already. If it does not, opening fails here and no request
    // is sent.
    if (!transfer->file.open()) {
        throw SystemError(transfer->file.errorString());
    }
    QNetworkRequest request(source);
    request.setTransferTimeout(idleTimeoutMs);
    transfer->reply.reset(transfer->session.get(request));

    // The Transfer lives on the heap, so this address stays valid when the unique_ptr moves to the
    // caller. With the reply as context object, both connections end when it is destroyed.
    Transfer *raw = transfer.get();
    QNetworkReply *reply = raw->reply.get();
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [raw] { raw->drain(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, progress](qint64 received, qint64 total) {
        // Without an announced size there is nothing to show a fraction of. The network layer
        // reports the received size as the total once such a transfer ends; that is no estimate.
        const bool announced = reply->header(QNetworkRequest::ContentLengthHeader).isValid();
        // With 50 MB received of an announced 200 MB, the handler gets 0.25. An empty handler is
        // allowed and skipped.
        if (announced && total > 0 && progress) {
            progress(static_cast<double>(received) / static_cast<double>(total));
        }
    });
    return transfer;
}

// Checks the finished transfer and moves its file to `target`.
void finishTransfer(Transfer &transfer, const QString &target)
{
    QNetworkReply &reply = *transfer.reply;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status code no HTTP answer arrived, for example because the host was not found.
    if (!status.isValid()) {
        throw AITransportError(reply.error(), reply.errorString());
    }
    // Tested before reply.error(), because Qt also reports a status such as 404 as a network
    // error, which would then be thrown as a transport failure.
    if (status.toInt() < 200 || status.toInt() > 299) {
        throw badDownload();
    }
    // A good status together with an error means that the transfer broke off after the headers,
    // for example through the idle timeout.
    if (reply.error() != QNetworkReply::NoError) {
        throw AITransportError(reply.error(), reply.errorString());
    }
    // Fetches what is still buffered in the reply. This write can fail too, so writeError is
    // looked at only afterwards.
    transfer.drain();
    if (!transfer.writeError.isEmpty()) {
        throw SystemError(transfer.writeError);
    }
    // Flushing brings buffered bytes to the disk, so a full disk can still show up here. Seeking
    // back lets the check below read from the start.
    if (!transfer.file.flush() || !transfer.file.seek(0)) {
        throw SystemError(transfer.file.errorString());
    }
    // A file shorter than four bytes gives a shorter head and fails the comparison as well.
    const QByteArray head = transfer.file.read(4);
    if (head != ggufMagic) {
        // An error page or a login page is not a model.
        transfer.file.remove();
        throw badDownload();
    }
    // QFile's rename refuses to replace an existing file, so the place has to be cleared first.
    QFile::remove(target);
    if (!transfer.file.rename(target)) {
        throw SystemError(transfer.file.errorString());
    }
    // After the rename this object stands for the target, and its destructor would delete the
    // finished model. Until this line, auto-removal is what clears the temporary file when an
    // exception is thrown.
    transfer.file.setAutoRemove(false);
}

QCoro::Task<> download(QUrl source, QString target, ProgressHandler progress)
{
    const std::unique_ptr<Transfer> transfer = startTransfer(source, target, progress);
    // The wait ends for a failed reply as well as for a complete one; finishTransfer tells them
    // apart.
    co_await qCoro(transfer->reply.get()).waitForFinished();
    finishTransfer(*transfer, target);
}

// Blocks on the child process; runs in the background.
void registerWithOllama(const LocalModelCatalogEntry &entry, const QString &filePath)
{
    const std::optional<QString> ollama = ollamaBinaryPath();
    if (!ollama) {
        return;
    }
    const QString modelfile = modelfilePath(entry.fileName);
    QSaveFile file(modelfile);
    // The path is made absolute so that it does not depend on the folder the command runs in. The
    // line reads like "FROM /data/Pagora/Models/x.gguf".
    const QByteArray line = "FROM " + QFileInfo(filePath).absoluteFilePath().toUtf8() + '\n';
    // QSaveFile puts the new content in place only at commit(), so a failed write leaves an
    // earlier Modelfile as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(line) != line.size() || !file.commit()) {
        throw SystemError(file.errorString());
    }

    const ProcessRunner::Result result = ProcessRunner::run(
        QUrl::fromLocalFile(*ollama),
        {u"create"_s, LocalModelCatalog::registeredModelName(entry.fileName), u"-f"_s, modelfile}, std::nullopt);
    if (result.status != 0) {
        throw AIProviderError::invalidResponse(importFailedPrefix + result.errorOutput);
    }
}

QFuture<std::exception_ptr> startRegistration(const LocalModelCatalogEntry &entry, const QString &filePath)
{
    // Entry and path are captured as copies because the work may still run when the caller's
    // references have ended. An exception becomes the future's value, and nullptr means success.
    return QtConcurrent::run([entry, filePath]() -> std::exception_ptr {
        try {
            registerWithOllama(entry, filePath);
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
}

} // namespace

QString modelsDirectory()
{
    // The generic data folder carries no application name, so the subfolder is spelled out here.
    const QString path =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(u"Pagora/Models"_s);
    QDir().mkpath(path);
    return path;
}

QStringList ollamaSearchPaths()
{
    if (searchPathsOverride()) {
        return *searchPathsOverride();
    }
    return {u"/opt/homebrew/bin/ollama"_s, u"/usr/local/bin/ollama"_s, u"/usr/bin/ollama"_s,
            u"/home/linuxbrew/.linuxbrew/bin/ollama"_s};
}

void overrideOllamaSearchPaths(std::optional<QStringList> paths)
{
    searchPathsOverride() = std::move(paths);
}

std::optional<QString> ollamaBinaryPath()
{
    for (const QString &path : ollamaSearchPaths()) {
        // A folder of that name, or a link that leads nowhere, is passed over. Whether the file
        // may be executed is not tested.
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return std::nullopt;
}

bool isOllamaInstalled()
{
    return ollamaBinaryPath().has_value();
}

QString modelfilePath(const QString &fileName)
{
    return QDir(modelsDirectory()).filePath(fileName + u".Modelfile"_s);
}

QCoro::Task<> downloadAndRegister(LocalModelCatalogEntry entry, ProgressHandler progress)
{
    // The address is taken before the entry is moved into the other overload.
    const QUrl source = entry.downloadURL();
    QCoro::Task<> work = downloadAndRegister(std::move(entry), source, std::move(progress));
    co_await std::move(work);
}

QCoro::Task<> downloadAndRegister(LocalModelCatalogEntry entry, QUrl source, ProgressHandler progress)
{
    if (!isOllamaInstalled()) {
        throw AIProviderError::invalidResponse(ollamaMissingMessage);
    }
    const QString target = QDir(modelsDirectory()).filePath(entry.fileName);
    // A file already there is used as it is: a failed registration is retried without a download.
    if (!QFileInfo::exists(target)) {
        QCoro::Task<> fetching = download(source, target, progress);
        co_await std::move(fetching);
    }
    QFuture<std::exception_ptr> registering = startRegistration(entry, target);
    const std::exception_ptr failure = co_await registering;
    // Rethrown on the awaiting side, so callers see the same error types as from the download.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace LocalModelManager
