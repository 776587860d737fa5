// SPDX-License-Identifier: MIT
#pragma once

// Stop signals for the window program: Ctrl+C in the terminal it was started from (SIGINT), the
// end of the desktop session (SIGTERM) and a closed terminal (SIGHUP). Left to their default,
// they end the program mid-run with the unfinished page's temporary file beside the page. Here
// they are turned into an ordinary close of every window instead, so a run stops the way the
// close box stops it and the old page is kept.
//
// Also ignores SIGXFSZ, so a page beyond the file size limit fails as a write error that is
// reported, rather than ending the program.

#include <QObject>

class QSocketNotifier;

namespace tessik::window {

class StopSignals final : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers; one instance at a time. The destructor puts the previous ones back.
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // The last stop signal that arrived, 0 while none has.
    int received() const { return m_received; }

signals:
    // Emitted in the event loop, once for each signal that arrived.
    void stopRequested(int signal);

private:
    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
    int m_received = 0;
};

} // namespace tessik::window
