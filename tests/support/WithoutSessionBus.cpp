/*
 * Starts the running test program again for a single test function, with the usual ways to a
 * session bus taken out of its environment. The function itself must ask isChild first and do its
 * real check there; otherwise the child would call runChild in turn.
 */
#include "WithoutSessionBus.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace WithoutSessionBus {

bool isChild(const char *markerVariable)
{
    return qEnvironmentVariableIsSet(markerVariable);
}

QString runChild(const QString &testFunction, const QString &markerVariable, int timeoutMs)
{
    // A fresh folder holds no bus socket, and it stays until the child has ended.
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    environment.insert(markerVariable, u"1"_s);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {testFunction});
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        // Waits for the killed child to end, so that its remaining output is in the report.
        child.waitForFinished();
        return u"the child hung: "_s + QString::fromLocal8Bit(child.readAll());
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        return u"the child failed: "_s + QString::fromLocal8Bit(child.readAll());
    }
    return {};
}

} // namespace WithoutSessionBus
