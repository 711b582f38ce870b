#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Runs outside programs (the document builders, Tesseract, the model server's import) to their
// end on the calling thread. There is no time limit and no way to cancel a started child, so it
// is only called from background work. Safe to call from several threads at once.
namespace ProcessRunner {

using Environment = QMap<QString, QString>;

struct Result {
    qint32 status = 0;    // the child's exit status; 0 means success to every caller
    QString errorOutput;  // all of standard error as UTF-8; empty when the bytes are not valid UTF-8

    friend bool operator==(const Result &, const Result &) = default;
};

// Starts `executable` with `arguments`. With an environment the child gets exactly that map;
// without one it inherits this process's environment. Standard output goes to the null device,
// standard input is inherited, standard error is collected whole. A child that cannot be started
// throws SystemError; every started child gives a Result, whatever its status (a child killed by
// a signal gives a non-zero status).
Result run(const QUrl &executable, const QStringList &arguments, const std::optional<Environment> &environment);

// This process's environment for the shipped interpreter: every variable whose name begins with
// "PYTHON" removed, PYTHONHOME set to the runtime folder, no user site packages and no byte code.
Environment bundledPythonEnvironment();

} // namespace ProcessRunner
