/*
 * Hands finished files to the desktop: to the mail composer, the file manager or their default
 * applications. Printing and the folder fallback of reveal() go through open(), so a replaced
 * opener sees those addresses, while the xdg-email start and the D-Bus call do not pass through
 * it. The opener and the last print orientation live in function-local statics, shared by the
 * whole process.
 */
#include "DesktopActions.h"

#include "Models/AppSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace DesktopActions {

namespace {

Opener &currentOpener()
{
    static Opener opener;
    return opener;
}

PageOrientation &printOrientationSlot()
{
    static PageOrientation orientation = PageOrientation::portrait;
    return orientation;
}

void openFolders(const QList<QUrl> &files)
{
    QList<QUrl> folders;
    // Files from one folder open it once: /a/x.odt, /a/y.odt and /b/z.odt give /a and /b, in that
    // order.
    for (const QUrl &file : files) {
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
        if (!folders.contains(folder)) {
            folders.append(folder);
        }
    }
    for (const QUrl &folder : folders) {
        open(folder);
    }
}

} // namespace

void open(const QUrl &address)
{
    if (!address.isValid()) {
        return;
    }
    // An empty std::function tests false, so with no opener set the address goes on to
    // QDesktopServices.
    if (const Opener &opener = currentOpener()) {
        opener(address);
        return;
    }
    QDesktopServices::openUrl(address);
}

void setOpener(Opener opener)
{
    currentOpener() = std::move(opener);
}

QStringList shareArguments(const QList<QUrl> &files)
{
    QStringList arguments;
    for (const QUrl &file : files) {
        arguments << QStringLiteral("--attach") << file.toLocalFile();
    }
    return arguments;
}

void share(const QList<QUrl> &files)
{
    if (files.isEmpty()) {
        return;
    }
    QProcess::startDetached(QStringLiteral("xdg-email"), shareArguments(files));
}

void reveal(const QList<QUrl> &files)
{
    if (files.isEmpty()) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolders(files);
        return;
    }
    QStringList uris;
    for (const QUrl &file : files) {
        // ShowItems expects URIs, not paths, so a space in a file name must travel as %20.
        uris.append(file.toString(QUrl::FullyEncoded));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // The call does not block. The reply arrives after reveal() has returned, so the lambda holds
    // its own copy of the list, and the watcher deletes itself once it has finished.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [files](QDBusPendingCallWatcher *finished) {
        if (finished->isError()) {
            openFolders(files);
        }
        finished->deleteLater();
    });
}

PageOrientation printOrientation(const QString &storedOrientation)
{
    return storedOrientation == u"landscape" ? PageOrientation::landscape : PageOrientation::portrait;
}

PageOrientation sharedPrintOrientation()
{
    return printOrientationSlot();
}

void printDocuments(const QList<QUrl> &files)
{
    printOrientationSlot() = printOrientation(AppSettings::shared().pageOrientationRaw());
    for (const QUrl &file : files) {
        open(file);
    }
}

} // namespace DesktopActions
