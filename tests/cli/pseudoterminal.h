// SPDX-License-Identifier: MIT
#pragma once

#include "clitesting.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tessik::test {

// A pseudo terminal for a program's standard error, so tessik-cli draws its progress bar there,
// or for its standard output, so it shows the picture there (runCliOnTerminal()). What was
// drawn can be read back, and the output can be held: tessik-cli then waits after the first
// row of a page until the output is let go again.
class Terminal
{
public:
    ~Terminal()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }

    bool open()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return false;
        const char *name = ::ptsname(m_master);
        if (name == nullptr)
            return false;
        m_slaveName = QString::fromLocal8Bit(name);
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        return m_slave >= 0 && ::fcntl(m_master, F_SETFL, O_NONBLOCK) == 0;
    }

    QString slaveName() const { return m_slaveName; }

    // The size the terminal reports to the program (TIOCGWINSZ); a new one reports 0 x 0.
    bool setSize(int columns, int rows) const
    {
        winsize size = {};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        return ::ioctl(m_master, TIOCSWINSZ, &size) == 0;
    }

    // Bytes go through as they are written: no line feed made a carriage return and line feed.
    bool makeRaw() const
    {
        termios settings = {};
        if (::tcgetattr(m_slave, &settings) != 0)
            return false;
        ::cfmakeraw(&settings);
        return ::tcsetattr(m_slave, TCSANOW, &settings) == 0;
    }
    bool holdOutput() const { return ::tcflow(m_slave, TCOOFF) == 0; }
    bool releaseOutput() const { return ::tcflow(m_slave, TCOON) == 0; }

    // What was written to the terminal until nothing more came for a tenth of a second: what a
    // program wrote just before it ended may reach the terminal's reading side a moment later.
    QByteArray outputUntilQuiet() const
    {
        QByteArray text = output();
        pollfd ready = { m_master, POLLIN, 0 };
        while (::poll(&ready, 1, 100) > 0 && (ready.revents & POLLIN) != 0) {
            const QByteArray more = output();
            if (more.isEmpty())
                break;
            text += more;
        }
        return text;
    }

    // What was written to the terminal so far.
    QByteArray output() const
    {
        QByteArray text;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
            text.append(buffer, n);
        return text;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slaveName;
};

// Runs tessik-cli with its standard output on `terminal`, reading what it writes there while it
// runs (a terminal holds only a few kilobytes), and fails the test unless it exits normally in
// time. What it wrote is the result's standard output.
inline CliResult runCliOnTerminal(const QStringList &args, const Terminal &terminal,
                                  const CliRunOptions &how = CliRunOptions())
{
    QProcess process;
    process.setStandardOutputFile(terminal.slaveName());
    process.setProcessEnvironment(cliEnvironment(how));
    process.start(cliProgram(), args);
    QByteArray shown;
    QElapsedTimer timer;
    timer.start();
    bool finished = false;
    while (!(finished = process.waitForFinished(20)) && timer.elapsed() < how.timeoutMs)
        shown += terminal.output();
    shown += terminal.outputUntilQuiet();
    EXPECT_TRUE(finished) << "tessik-cli did not finish";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return CliResult { process.exitCode(), shown, process.readAllStandardError(),
                       process.exitStatus() == QProcess::NormalExit };
}

} // namespace tessik::test
