// SPDX-License-Identifier: MIT
#include "pageserver.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessik::test {

namespace {

// How long one connection may take to send its request.
constexpr int RequestTimeoutMs = 5000;

void sendAll(int connection, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n
            = ::send(connection, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

} // namespace

PageServer::PageServer(const QString &folder)
    : m_folder(folder)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_listener, 8) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

PageServer::~PageServer()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

QString PageServer::address(const QString &fileName) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(fileName);
}

void PageServer::serve()
{
    while (!m_stop) {
        pollfd waiting { m_listener, POLLIN, 0 };
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer(connection);
        ::close(connection);
    }
}

void PageServer::answer(int connection)
{
    QByteArray request;
    while (!request.contains("\r\n\r\n") && request.size() < 65536) {
        pollfd reading { connection, POLLIN, 0 };
        if (::poll(&reading, 1, RequestTimeoutMs) <= 0)
            return;
        char chunk[4096];
        const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
        if (n <= 0)
            return;
        request.append(chunk, n);
    }
    // "GET /name HTTP/1.1": only a plain file name of the folder is served.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString name = words.size() == 3 && words[0] == "GET" && words[1].startsWith('/')
        ? QString::fromUtf8(words[1].mid(1))
        : QString();
    QFile file(QDir(m_folder).filePath(name));
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))
        || !file.open(QIODevice::ReadOnly)) {
        sendAll(connection, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    const QByteArray body = file.readAll();
    sendAll(connection,
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\nConnection: close\r\n\r\n" + body);
}

} // namespace tessik::test
