#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for fault tests: each path answers with a scripted
// reply (status, body, delays before the head and before the body, or a dropped
// connection) and counts its requests. Runs on the test's event loop; one reply per
// connection ("Connection: close").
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
    };
    using Handler = std::function<Reply(const QString &path, const QUrlQuery &query)>;

    ScriptedHttpServer();
    // "http://127.0.0.1:PORT"
    QString baseUrl() const;
    void setReply(const QString &path, Reply reply);
    void setHandler(const QString &path, Handler handler);
    int requestCount(const QString &path) const { return _counts.value(path); }
    int totalRequests() const;
    // The "accept" header of the last request to a path.
    QByteArray lastAccept(const QString &path) const { return _accept.value(path); }

private:
    void onConnection();

    QTcpServer _server;
    QHash<QString, Handler> _handlers;
    QHash<QString, int> _counts;
    QHash<QString, QByteArray> _accept;
};

} // namespace verso::test
