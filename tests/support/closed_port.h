#pragma once
// A loopback port that refuses every connection for as long as this object lives. A TCP
// socket is bound to it and never listens: the kernel answers each connection attempt
// with a reset, and no other program can take the port meanwhile (binding a server and
// closing it again would leave the port free for anyone to take before the test uses it).
#include <QString>
#include <QtGlobal>

namespace verso::test {

class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;

    quint16 port() const { return _port; }
    // "http://127.0.0.1:PORT"
    QString baseUrl() const;

private:
    int _socket = -1;
    quint16 _port = 0;
};

} // namespace verso::test
