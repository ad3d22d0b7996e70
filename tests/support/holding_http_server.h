#pragma once
// HoldingHttpServer: a tiny HTTP/1.1 server on 127.0.0.1 for tests. A handler decides
// each response from the path and query; a response can be held back until the test
// releases it, to script slow networks. Every request is recorded.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace verso::test {

class HoldingHttpServer : public QObject {
    Q_OBJECT

public:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        bool hold = false; // sent only when releaseHeld() is called
    };
    using Handler = std::function<Response(const QString &path, const QUrlQuery &query)>;

    explicit HoldingHttpServer(QObject *parent = nullptr);
    ~HoldingHttpServer() override;

    // Listens on a free loopback port; false when that fails.
    bool listen();
    QString baseUrl() const;
    void setHandler(Handler handler) { _handler = std::move(handler); }

    // "path?query" of every request, in arrival order.
    QStringList requests() const { return _requests; }
    int requestCount(const QString &path) const;
    int heldCount() const { return int(_held.size()); }
    // Sends every held response.
    void releaseHeld();

Q_SIGNALS:
    void requestReceived(const QString &path);

private:
    void _onReadyRead(QTcpSocket *socket);
    void _send(QTcpSocket *socket, const Response &response);

    QTcpServer *_server;
    Handler _handler;
    QStringList _requests;
    QList<QPair<QPointer<QTcpSocket>, Response>> _held;
};

} // namespace verso::test
