/*
 * Accepts loopback connections, buffers each socket's bytes until a full request head arrives,
 * records the request, and asks the handler for a response that is either written at once or
 * queued until releaseHeld(). Only the request line is parsed. Every response closes its
 * connection, so each request arrives on a socket of its own.
 */
#include "holding_http_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace verso::test {

HoldingHttpServer::HoldingHttpServer(QObject *parent)
    : QObject(parent), _server(new QTcpServer(this))
{
    // Until setHandler() is called, every request is answered with 404.
    _handler = [](const QString &, const QUrlQuery &) { return Response{404, "not found"}; };
    connect(_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = _server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _onReadyRead(socket); });
            // A socket deletes itself once disconnected; held entries keep it through QPointer, so
            // releaseHeld() skips a socket that is already gone.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

HoldingHttpServer::~HoldingHttpServer() = default;

bool HoldingHttpServer::listen()
{
    return _server->listen(QHostAddress::LocalHost, 0);
}

QString HoldingHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_server->serverPort());
}

int HoldingHttpServer::requestCount(const QString &path) const
{
    int count = 0;
    for (const QString &request : _requests)
        if (request == path || request.startsWith(path + QLatin1Char('?')))
            ++count;
    return count;
}

void HoldingHttpServer::releaseHeld()
{
    // Emptying the list before sending keeps a response from being sent twice and makes
    // heldCount() zero afterwards.
    const auto held = std::exchange(_held, {});
    for (const auto &[socket, response] : held)
        if (socket)
            _send(socket, response);
}

void HoldingHttpServer::_onReadyRead(QTcpSocket *socket)
{
    // A partial head is kept between readyRead calls in a dynamic "buffer" property on the socket
    // itself.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    // Bytes after the blank line are dropped along with the buffer, so a request body never
    // reaches the handler.
    socket->setProperty("buffer", QByteArray());
    const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    // The target is the second space-separated token, so "GET /a?x=1 HTTP/1.1" gives path "/a" and
    // query "x=1"; a line with fewer tokens gives an empty target.
    const QUrl target(QString::fromLatin1(parts.value(1)));
    const QString path = target.path();
    // Stored as, for example, "/a?x=1", the form requestCount() matches by the exact path or the
    // path followed by '?'.
    _requests.append(path + (target.hasQuery() ? QLatin1Char('?') + target.query(QUrl::FullyEncoded) : QString()));
    Q_EMIT requestReceived(path);
    const Response response = _handler(path, QUrlQuery(target));
    if (response.hold)
        _held.append({QPointer<QTcpSocket>(socket), response});
    else
        _send(socket, response);
}

void HoldingHttpServer::_send(QTcpSocket *socket, const Response &response)
{
    // The reason phrase is always "Scripted", and Content-Length counts the body's bytes.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + response.body);
    socket->disconnectFromHost();
}

} // namespace verso::test
