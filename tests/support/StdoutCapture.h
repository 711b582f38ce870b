#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// Sends this process's standard output into a file while it lives, to read back what a unit
// printed. The test framework's own lines may land there too; `lines` picks out the ones asked for.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        m_file.open();
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
    }

    ~StdoutCapture() { restore(); }

    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // The captured lines that begin with `prefix`; capturing ends here.
    QStringList lines(const QString &prefix)
    {
        restore();
        QFile file(m_file.fileName());
        file.open(QIODevice::ReadOnly);
        QStringList found;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (text.startsWith(prefix)) {
                found.append(text);
            }
        }
        return found;
    }

private:
    void restore()
    {
        if (m_saved < 0) {
            return;
        }
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};
