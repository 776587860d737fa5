// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace tessik::test {

// A pseudo terminal for a program's standard error, so tessik-cli draws its progress bar there.
// What was drawn can be read back, and the output can be held: tessik-cli then waits after the
// first row of a page until the output is let go again.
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
    bool holdOutput() const { return ::tcflow(m_slave, TCOOFF) == 0; }
    bool releaseOutput() const { return ::tcflow(m_slave, TCOON) == 0; }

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

} // namespace tessik::test
