#pragma once

#include "Models/SettingsEnums.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

// What the desktop does with finished documents: hand them to the mail composer, show them in
// the file manager, open them for printing, and open the maker's links.
namespace DesktopActions {

// Opens an address with the desktop's default handler. A failure is not reported.
void open(const QUrl &address);

// Replaces how addresses are opened (tests record them instead); none restores the desktop.
using Opener = std::function<void(const QUrl &)>;
void setOpener(Opener opener);

// A new message in the desktop's mail composer with the files attached (xdg-email).
void share(const QList<QUrl> &files);
QStringList shareArguments(const QList<QUrl> &files);

// Shows the files selected in the file manager (org.freedesktop.FileManager1.ShowItems); where
// no file manager answers, opens their folders instead.
void reveal(const QList<QUrl> &files);

// Opens every file with its default application, where the user prints it. The orientation
// setting is read first, as the print orientation of this process: desktop programs share no
// print settings, so it does not reach the program that prints.
void printDocuments(const QList<QUrl> &files);
// "landscape" exactly gives landscape; every other text portrait.
PageOrientation printOrientation(const QString &storedOrientation);
PageOrientation sharedPrintOrientation();

} // namespace DesktopActions
