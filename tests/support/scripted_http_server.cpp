/*
 * Serves scripted HTTP replies to loopback clients on the test's own event loop. Each connection
 * buffers bytes until the blank line that ends the request head, then parses the request line and
 * the Accept header, counts the request by path, and asks that path's handler for a reply, or
 * answers 404 when none is set. The reply goes out in two steps, head then body, and a timer can
 * defer each one. A reply with a stream hands the socket to stream(), which keeps writing chunks
 * until its byte budget is spent or the client leaves. Counts and Accept values are kept by path
 * alone, so the query does not split them.
 */
#include "scripted_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace verso::test {

ScriptedHttpServer::ScriptedHttpServer()
{
    // Port 0 lets the system choose a free loopback port, and baseUrl() reads it back from
    // serverPort().
    _server.listen(QHostAddress::LocalHost, 0);
    connect(&_server, &QTcpServer::newConnection, this, &ScriptedHttpServer::onConnection);
}

QString ScriptedHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort());
}

void ScriptedHttpServer::setReply(const QString &path, Reply reply)
{
    // The reply is copied into the lambda, so every request to the path gets this same reply. A
    // second call for the same path replaces the earlier handler, as setHandler does.
    _handlers.insert(path, [reply](const QString &, const QUrlQuery &) { return reply; });
}

void ScriptedHttpServer::setHandler(const QString &path, Handler handler)
{
    _handlers.insert(path, std::move(handler));
}

int ScriptedHttpServer::totalRequests() const
{
    // Sums the counts for every path, so requests answered with 404 count too.
    int total = 0;
    for (int count : _counts)
        total += count;
    return total;
}

void ScriptedHttpServer::onConnection()
{
    // Drains every pending connection, since one newConnection signal can stand for several. Each
    // socket gets its own shared buffer, which the readyRead lambda keeps alive from one read to
    // the next.
    while (QTcpSocket *socket = _server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        // The socket deletes itself once either side closes it, and the QPointer guards below see
        // that deletion.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // A request head can arrive split over several reads, so nothing is parsed until the
            // CRLF CRLF that ends it is buffered. Bytes after it are ignored.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Stops listening to this socket, so later data, such as a body or a pipelined
            // request, cannot start a second reply on the same connection.
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            // In "GET /a?b=1 HTTP/1.1" the second word is the target. It is parsed as a URL so
            // that path() leaves the query out, and a malformed line gives empty parts and an
            // empty path.
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            const QUrl target(QString::fromLatin1(requestLine.value(1)));
            const QString path = target.path();
            QByteArray accept;
            // Header names are matched case-insensitively. With several Accept lines the last one
            // wins, and with none the value stays empty. mid(7) skips "accept:", and trimmed()
            // drops the trailing CR.
            for (const QByteArray &line : lines)
                if (line.toLower().startsWith("accept:"))
                    accept = line.mid(7).trimmed();
            // Counted before the handler runs, so a handler that reads requestCount sees its own
            // request.
            _counts[path] += 1;
            _accept[path] = accept;

            Reply reply{404, "not found", "text/plain"};
            // For example, "?q=a+b" reaches the handler as q = "a b".
            if (const auto it = _handlers.constFind(path); it != _handlers.constEnd())
                // Query components use "+" for a space (form encoding); QUrlQuery does not.
                reply = (*it)(path, QUrlQuery(target.query(QUrl::FullyEncoded)
                                                  .replace(QLatin1Char('+'), QLatin1String("%20"))));

            // The socket can go away during a head or body delay, and the guard turns each
            // deferred step into a no-op when it has.
            QPointer<QTcpSocket> guard(socket);
            // Writes the fixed body and adds it to bytesSent, then either goes on to a stream or
            // closes. disconnectFromHost lets queued bytes drain before the close.
            auto writeBody = [this, guard, reply] {
                if (!guard)
                    return;
                guard->write(reply.body);
                _bytesSent += reply.body.size();
                guard->flush();
                if (reply.streamBytes != 0 && !reply.streamChunk.isEmpty())
                    stream(guard, reply);
                else
                    guard->disconnectFromHost();
            };
            auto writeHead = [guard, reply, writeBody] {
                if (!guard)
                    return;
                // abort() resets the connection without writing anything, so the client gets no
                // HTTP status at all.
                if (reply.dropConnection) {
                    guard->abort();
                    return;
                }
                const bool streamed = reply.streamBytes != 0 && !reply.streamChunk.isEmpty();
                // Content-Length is announcedLength when that is 0 or more; otherwise there is
                // none for a stream and the body size for a plain reply. For example,
                // announcedLength 1000 with a 10-byte body and no stream promises bytes that never
                // come.
                const qint64 length = reply.announcedLength >= 0 ? reply.announcedLength
                                      : streamed             ? -1
                                                             : reply.body.size();
                QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n"
                                  "Content-Type: " + reply.contentType + "\r\n";
                if (length >= 0)
                    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
                // Connection: close means one reply per connection, which matches the read handler
                // above answering only once.
                head += "Connection: close\r\n\r\n";
                guard->write(head);
                guard->flush();
                // The timer is parented to the socket, so a deferred step is dropped if the socket
                // is deleted first.
                if (reply.bodyDelayMs > 0)
                    QTimer::singleShot(reply.bodyDelayMs, guard, writeBody);
                else
                    writeBody();
            };
            if (reply.headDelayMs > 0)
                QTimer::singleShot(reply.headDelayMs, socket, writeHead);
            else
                writeHead();
        });
    }
}

void ScriptedHttpServer::stream(QTcpSocket *socket, const Reply &reply)
{
    // Keeps a little queued at a time, so that the stream goes as fast as the client reads
    // and stops when it goes away.
    auto left = std::make_shared<qint64>(reply.streamBytes);
    QPointer<QTcpSocket> guard(socket);
    // left is shared by every call: a negative value means endless, otherwise it holds the bytes
    // still owed. Each call writes one chunk, or only the remainder. With streamBytes 10 and a
    // 4-byte chunk the writes are 4, 4 and 2, and the next call disconnects.
    auto writeChunk = [this, guard, left, chunk = reply.streamChunk] {
        // Stops quietly once the socket is gone or no longer connected, which is how an endless
        // stream ends.
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        if (*left == 0) {
            guard->disconnectFromHost();
            return;
        }
        const qint64 size = *left < 0 ? chunk.size() : std::min<qint64>(*left, chunk.size());
        guard->write(chunk.constData(), size);
        _bytesSent += size;
        if (*left > 0)
            *left -= size;
    };
    // In trickle mode each tick writes one chunk. The timer is a child of the socket, so it dies
    // with it.
    if (reply.trickleMs > 0) {
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, writeChunk);
        timer->start(reply.trickleMs);
        return;
    }
    // Otherwise each bytesWritten refills the socket while under 256 KiB is queued, so the pace
    // follows how fast data is taken. The first chunk is written directly to start the cycle.
    connect(socket, &QTcpSocket::bytesWritten, socket, [guard, writeChunk] {
        if (guard && guard->bytesToWrite() < 256 * 1024)
            writeChunk();
    });
    writeChunk();
}

} // namespace verso::test
