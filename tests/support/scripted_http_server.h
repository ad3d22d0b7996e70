#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for fault tests: each path answers with a scripted
// reply (status, body, delays before the head and before the body, a dropped connection,
// or a hostile stream: endless, trickling, or announcing a length it never sends) and
// counts its requests. Runs on the test's event loop; one reply per connection
// ("Connection: close").
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>
#include <functional>

namespace verso::test {

class ScriptedHttpServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        int headDelayMs = 0; // before anything is written
        int bodyDelayMs = 0; // after the head, before the body
        bool dropConnection = false; // close without answering
        // After `body`, `streamChunk` again and again for `streamBytes` more bytes (-1: until
        // the client goes away), written as fast as the client reads, or one chunk every
        // `trickleMs`. A streamed reply announces no length unless `announcedLength` says.
        QByteArray streamChunk = {};
        qint64 streamBytes = 0;
        int trickleMs = 0;
        qint64 announcedLength = -1; // the Content-Length sent, when not the body's own
    };
    using Handler = std::function<Reply(const QString &path, const QUrlQuery &query)>;

    ScriptedHttpServer();
    // "http://127.0.0.1:PORT"
    QString baseUrl() const;
    void setReply(const QString &path, Reply reply);
    void setHandler(const QString &path, Handler handler);
    int requestCount(const QString &path) const { return _counts.value(path); }
    int totalRequests() const;
    // Bytes written to clients, streams included.
    qint64 bytesSent() const { return _bytesSent; }
    // The "accept" header of the last request to a path.
    QByteArray lastAccept(const QString &path) const { return _accept.value(path); }

private:
    void onConnection();
    void stream(QTcpSocket *socket, const Reply &reply);

    QTcpServer _server;
    QHash<QString, Handler> _handlers;
    QHash<QString, int> _counts;
    QHash<QString, QByteArray> _accept;
    qint64 _bytesSent = 0;
};

} // namespace verso::test
