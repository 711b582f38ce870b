/*
 * Runs a child process to its end and reports its status and error text, and builds the
 * environment for Python children. The channels are set up before the start, and standard error is
 * collected once the child has ended.
 */
#include "ProcessRunner.h"

#include "Models/SystemError.h"
#include "ResourceLocator.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>

namespace ProcessRunner {

Result run(const QUrl &executable, const QStringList &arguments, const std::optional<Environment> &environment)
{
    QProcess process;
    process.setProgram(executable.toLocalFile());
    process.setArguments(arguments);
    if (environment) {
        QProcessEnvironment childEnvironment;
        for (auto it = environment->cbegin(); it != environment->cend(); ++it) {
            childEnvironment.insert(it.key(), it.value());
        }
        process.setProcessEnvironment(childEnvironment);
    }
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.setReadChannel(QProcess::StandardError);

    process.start(QIODevice::ReadOnly);
    // -1 switches the time limit off, so false means that the start failed, not that it was slow.
    if (!process.waitForStarted(-1)) {
        throw SystemError(process.errorString());
    }
    // QProcess drains the pipe while it waits, so a child that writes much to standard error
    // never blocks on a full pipe.
    process.waitForFinished(-1);
    const QByteArray errorBytes = process.readAllStandardError();

    Result result;
    result.status = process.exitCode();
    // The exit code has no meaning after a crash and may be 0, which callers would take for
    // success.
    if (process.exitStatus() == QProcess::CrashExit && result.status == 0) {
        result.status = -1;
    }
    // Stateless makes a character cut off at the end count as an error instead of being kept for a
    // next chunk. Decoding happens on conversion to QString, so hasError() is asked after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(errorBytes);
    if (!decoder.hasError()) {
        result.errorOutput = std::move(text);
    }
    return result;
}

Environment bundledPythonEnvironment()
{
    Environment environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    const QStringList names = system.keys();
    for (const QString &name : names) {
        // An inherited PYTHONPATH, for one, would let the interpreter import modules from outside
        // the runtime. The three variables set below are added after this filter.
        if (!name.startsWith(u"PYTHON")) {
            environment.insert(name, system.value(name));
        }
    }
    environment.insert(QStringLiteral("PYTHONHOME"), ResourceLocator::resourcePath(ResourceLocator::pythonRuntimePath));
    environment.insert(QStringLiteral("PYTHONNOUSERSITE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    return environment;
}

} // namespace ProcessRunner
