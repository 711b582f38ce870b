/*
 * Checks what ProcessRunner::run hands to a child process and what comes back from it: the exit
 * status and the text of standard error. Most tests go through runShell, so a short script can
 * produce the status and output a case needs; scripts report by writing to standard error. The
 * last two tests cover the environment for the bundled Python, first as a map and then by starting
 * the shipped interpreter with it. They change this process's own environment for a moment, so the
 * order of setting, building and unsetting matters.
 */
#include "Engine/ProcessRunner.h"
#include "Engine/ResourceLocator.h"
#include "Models/SystemError.h"
#include "TestSupport.h"

#include <QFuture>
#include <QTest>
#include <QtConcurrent>

using ProcessRunner::Environment;

namespace {

const QUrl shell = QUrl::fromLocalFile(QStringLiteral("/bin/sh"));

// No environment and an empty one are different cases: std::nullopt lets the child inherit, while
// Environment{} starts it with no given variables at all.
ProcessRunner::Result runShell(const QString &script, const std::optional<Environment> &environment = std::nullopt)
{
    return ProcessRunner::run(shell, {QStringLiteral("-c"), script}, environment);
}

} // namespace

class TestProcessRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void statusAndErrorOutput_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorOutput");
        QTest::addRow("success, silent") << QStringLiteral("exit 0") << 0 << QString();
        QTest::addRow("only standard output") << QStringLiteral("echo out; exit 0") << 0 << QString();
        QTest::addRow("status and text") << QStringLiteral("echo 'bad thing' >&2; echo more >&2; exit 7") << 7
                                         << QStringLiteral("bad thing\nmore\n");
        // The octal escapes are UTF-8 bytes, \303\266 for ö and \303\237 for ß. The backslashes
        // are doubled so that the shell's printf turns them into bytes, not the C++ compiler.
        QTest::addRow("UTF-8 kept") << QStringLiteral("printf 'Gr\\303\\266\\303\\237e' >&2") << 0
                                    << QStringLiteral("Größe");
        // \377 is the byte 0xFF, which valid UTF-8 cannot contain. The whole text is dropped, the
        // readable "ab" and "cd" included, but status 2 is still reported.
        QTest::addRow("invalid UTF-8 gives empty") << QStringLiteral("printf 'ab\\377cd' >&2; exit 2") << 2 << QString();
        // \303 opens a two-byte character whose second byte is missing, so "ab" is dropped here
        // too.
        QTest::addRow("truncated UTF-8 at the end gives empty") << QStringLiteral("printf 'ab\\303' >&2") << 0
                                                                << QString();
    }

    void statusAndErrorOutput()
    {
        QFETCH(QString, script);
        QFETCH(int, status);
        QFETCH(QString, errorOutput);
        const auto result = runShell(script);
        QCOMPARE(result.status, status);
        QCOMPARE(result.errorOutput, errorOutput);
    }

    void largeErrorOutputArrivesWhole()
    {
        // 1 MiB is far more than a pipe holds: a runner that waited before reading would hang.
        const auto result = runShell(QStringLiteral("head -c 1048576 /dev/zero | tr '\\0' 'x' >&2; exit 3"));
        QCOMPARE(result.status, 3);
        // An x is one byte in UTF-8 and one unit in a QString, so the size must equal the byte
        // count; counting the x's as well rules out replaced characters.
        QCOMPARE(result.errorOutput.size(), 1048576);
        QCOMPARE(result.errorOutput.count(u'x'), 1048576);
    }

    void childKilledBySignalIsAFailure()
    {
        // $$ is the shell's own process id, so the shell kills itself and has no exit code to
        // give. The test asks only for a status other than 0, not for a certain number.
        const auto result = runShell(QStringLiteral("kill -9 $$"));
        QVERIFY(result.status != 0);
    }

    void argumentsArriveInOrderAndUnchanged()
    {
        // After -c and the script, sh takes the next argument as $0, so "zero" is not part of
        // "$@". printf repeats its format for the other three, giving "a b|", "$HOME;*|" and "|";
        // the last bar shows that the empty argument arrived too.
        const QStringList arguments = {QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\" >&2"),
                                       QStringLiteral("zero"), QStringLiteral("a b"), QStringLiteral("$HOME;*"),
                                       QString()};
        QCOMPARE(ProcessRunner::run(shell, arguments, std::nullopt).errorOutput, QStringLiteral("a b|$HOME;*||"));
    }

    void givenEnvironmentIsExact()
    {
        // ${HOME-unset} gives "unset" only if HOME is missing, not if it is merely empty. The last
        // comparison below therefore needs HOME set and ONLY unset in the environment of the test
        // run.
        const QString script = QStringLiteral("printf '%s|%s' \"$ONLY\" \"${HOME-unset}\" >&2");
        QCOMPARE(runShell(script, Environment{{QStringLiteral("ONLY"), QStringLiteral("this")}}).errorOutput,
                 QStringLiteral("this|unset"));
        QCOMPARE(runShell(script, Environment{}).errorOutput, QStringLiteral("|unset"));
        // Without a map the child inherits this process's environment.
        QCOMPARE(runShell(script).errorOutput, QStringLiteral("|") + qEnvironmentVariable("HOME"));
    }

    void missingExecutableThrows()
    {
        const QUrl missing = QUrl::fromLocalFile(QStringLiteral("/nonexistent/pagora-no-such-program"));
        QVERIFY_THROWS_EXCEPTION(SystemError, ProcessRunner::run(missing, {}, std::nullopt));
        try {
            ProcessRunner::run(missing, {}, Environment{});
        } catch (const SystemError &error) {
            QVERIFY(!error.localizedDescription().isEmpty());
        }
    }

    void runsOnSeveralBackgroundThreadsAtOnce()
    {
        QList<QFuture<ProcessRunner::Result>> runs;
        for (int i = 0; i < 6; ++i) {
            // The six runs are queued before the first result is awaited, and the sleep gives them
            // time to overlap. arg() fills both %1 and leaves %d to printf, so run 3 prints 3 and
            // exits with 3; results swapped between threads would show.
            runs.append(QtConcurrent::run([i] {
                return runShell(QStringLiteral("sleep 0.2; printf %d %1 >&2; exit %1").arg(i));
            }));
        }
        for (int i = 0; i < runs.size(); ++i) {
            const auto result = runs[i].result();
            QCOMPARE(result.status, i);
            QCOMPARE(result.errorOutput, QString::number(i));
        }
    }

    void bundledPythonEnvironment()
    {
        qputenv("PYTHONPATH", "/somewhere");
        qputenv("PYTHONSTARTUP", "/somewhere/startup.py");
        qputenv("pythonpath", "kept");
        qputenv("MY_PYTHONPATH", "kept too");
        // The map is a snapshot, so the variables can be unset right after it is built. That comes
        // before the checks because a failing check returns from the test and would leave them set
        // for later tests. The two "kept" names show that the filter respects case and looks at
        // the start of a name.
        const Environment environment = ProcessRunner::bundledPythonEnvironment();
        qunsetenv("PYTHONPATH");
        qunsetenv("PYTHONSTARTUP");
        qunsetenv("pythonpath");
        qunsetenv("MY_PYTHONPATH");

        QVERIFY(!environment.contains(QStringLiteral("PYTHONPATH")));
        QVERIFY(!environment.contains(QStringLiteral("PYTHONSTARTUP")));
        QCOMPARE(environment.value(QStringLiteral("pythonpath")), QStringLiteral("kept"));
        QCOMPARE(environment.value(QStringLiteral("MY_PYTHONPATH")), QStringLiteral("kept too"));
        QCOMPARE(environment.value(QStringLiteral("PATH")), qEnvironmentVariable("PATH"));
        QCOMPARE(environment.value(QStringLiteral("HOME")), qEnvironmentVariable("HOME"));
        QCOMPARE(environment.value(QStringLiteral("PYTHONHOME")),
                 ResourceLocator::resourcePath(ResourceLocator::pythonRuntimePath));
        QCOMPARE(environment.value(QStringLiteral("PYTHONNOUSERSITE")), QStringLiteral("1"));
        QCOMPARE(environment.value(QStringLiteral("PYTHONDONTWRITEBYTECODE")), QStringLiteral("1"));
    }

    void bundledInterpreterSeesOnlyTheRuntime()
    {
        // A foreign PYTHONPATH must not reach the interpreter; the document packages must.
        qputenv("PYTHONPATH", "/nonexistent/foreign");
        const Environment environment = ProcessRunner::bundledPythonEnvironment();
        qunsetenv("PYTHONPATH");
        // A failed import or assertion ends Python with a status other than 0 and a traceback in
        // errorOutput. On success sys.prefix is the only text written, which ties the interpreter
        // to the bundled runtime folder.
        const QString check = QStringLiteral(
            "import sys, docx, odf\n"
            "assert not any('foreign' in p for p in sys.path), sys.path\n"
            "sys.stderr.write(sys.prefix)\n");
        const auto result = ProcessRunner::run(
            QUrl::fromLocalFile(ResourceLocator::resourcePath(ResourceLocator::pythonInterpreterPath)),
            {QStringLiteral("-s"), QStringLiteral("-c"), check}, environment);
        QCOMPARE(result.status, 0);
        QCOMPARE(result.errorOutput, ResourceLocator::resourcePath(ResourceLocator::pythonRuntimePath));
    }
};

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_ProcessRunner.moc"
