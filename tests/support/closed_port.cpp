/*
 * Holds a loopback TCP socket that is bound to a kernel-chosen port but never listens, closing it
 * only on destruction, and builds the base URL from that port.
 */
#include "closed_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace verso::test {

ClosedPort::ClosedPort()
{
    _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads back which one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    const bool bound = _socket >= 0
                       && ::bind(_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
                       && ::getsockname(_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    EXPECT_TRUE(bound) << "could not bind a loopback port";
    // When socket, bind or getsockname fails, _port stays 0 and baseUrl() names port 0.
    if (bound)
        _port = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort()
{
    if (_socket >= 0)
        ::close(_socket);
}

QString ClosedPort::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_port);
}

} // namespace verso::test
