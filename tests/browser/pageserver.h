// SPDX-License-Identifier: MIT
#pragma once

// A web server of the smallest kind for the browser tests: it serves the files of one folder
// on the loopback interface as text/html with no charset, as a server does that knows nothing
// about the page, so the browser has only what the page itself says about its encoding.

#include <QString>

#include <atomic>
#include <thread>

namespace tessik::test {

class PageServer
{
public:
    // Serves `folder` at once, on a port of the system's choosing; port() is 0 when it could not.
    explicit PageServer(const QString &folder);
    ~PageServer();
    PageServer(const PageServer &) = delete;
    PageServer &operator=(const PageServer &) = delete;

    int port() const { return m_port; }

    // The address of a file of the folder, named without any folder.
    QString address(const QString &fileName) const;

private:
    void serve();
    void answer(int connection);

    QString m_folder;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

} // namespace tessik::test
