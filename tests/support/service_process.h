#pragma once
// Runs the built companion service (build/verso-service) for a test: on a free loopback
// port, with its speech cache in a private temporary folder, content and corpus from
// the built data folder unless a test names others. The service's log (stderr) goes
// to a file in that folder; `log()` reads it. The process is stopped with SIGTERM when
// the object goes away.
//
//     verso::test::ServiceProcess service;
//     ASSERT_TRUE(service.start()) << service.errorString();
//     QUrl url = service.url("/api/corpus/manifest");
//
// For reader-side requests, `httpGet` runs one GET through a QNetworkAccessManager and
// waits for it on the event loop (no sleeping).
#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

class QNetworkAccessManager;

namespace verso::test {

class ServiceProcess {
public:
    struct Options {
        QString contentFolder;       // default: build/data/content
        QString corpusFile;          // default: build/data/assets/data/poems_corpus.json
        QString cacheFolder;         // default: a fresh temporary folder
        QStringList extraArguments;  // appended to the command line
        int startTimeoutMs = 30000;
    };

    ServiceProcess();
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    // Starts the service and waits for the URL it prints. False, with errorString(),
    // when it does not start or exits first.
    bool start();
    bool start(const Options &options);

    // Sends SIGTERM and waits for the exit. True when the service exited normally with code 0.
    bool stop();

    bool isRunning() const;
    // "http://127.0.0.1:PORT", no trailing slash.
    QUrl baseUrl() const { return _baseUrl; }
    QString baseUrlText() const { return _baseUrl.toString(); }
    // The base URL with `path` and an optional query.
    QUrl url(const QString &path, const QUrlQuery &query = {}) const;
    QString cacheFolder() const { return _cacheFolder; }
    QString errorString() const { return _error; }
    // Everything the service wrote to stderr so far.
    QByteArray log() const;
    qint64 processId() const;

private:
    std::unique_ptr<QProcess> _process;
    QTemporaryDir _workFolder;
    QString _cacheFolder;
    QString _logFile;
    QUrl _baseUrl;
    QString _error;
};

struct HttpReply {
    int status = 0;                   // 0 when no HTTP response arrived
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString error;                    // network error text, empty on success
    QByteArray header(const QByteArray &name) const;
};

// GET `url` with `manager` (a fresh one when null) and wait for the whole reply.
HttpReply httpGet(const QUrl &url, QNetworkAccessManager *manager = nullptr, int timeoutMs = 60000,
                  const QList<QPair<QByteArray, QByteArray>> &requestHeaders = {});
// The same for a prepared request (TLS configuration, attributes).
HttpReply httpGet(QNetworkRequest request, QNetworkAccessManager *manager = nullptr, int timeoutMs = 60000);

} // namespace verso::test
