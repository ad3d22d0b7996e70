/*
 * Starts and stops the built service as a child process, and runs blocking GET requests for tests.
 * start() clears earlier state, fills in default paths, and launches the program with stderr
 * appended to a log in the temporary folder. It then reads stdout until the first line, which must
 * be a URL with a port. stop() runs at the start of start(), on its later failures and in the
 * destructor, so the object owns at most one process at a time. httpGet spins a local event loop
 * until the reply finishes.
 */
#include "service_process.h"

#include "test_paths.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace verso::test {

ServiceProcess::ServiceProcess() = default;

ServiceProcess::~ServiceProcess()
{
    stop();
}

bool ServiceProcess::start()
{
    return start(Options{});
}

bool ServiceProcess::start(const Options &options)
{
    // Stopping first lets a test restart the service. _workFolder lives as long as the object, so
    // the default cache and the log survive restarts.
    stop();
    _error.clear();
    _baseUrl.clear();
    // _workFolder is created with the object; if that failed, no path inside it can be used.
    if (!_workFolder.isValid()) {
        _error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    _cacheFolder = options.cacheFolder.isEmpty() ? _workFolder.filePath(QStringLiteral("cache")) : options.cacheFolder;
    _logFile = _workFolder.filePath(QStringLiteral("service.log"));

    QStringList arguments{
        QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
        QStringLiteral("--content"),
        options.contentFolder.isEmpty() ? buildPath(QStringLiteral("data/content")) : options.contentFolder,
        QStringLiteral("--corpus"),
        options.corpusFile.isEmpty() ? buildPath(QStringLiteral("data/assets/data/poems_corpus.json")) : options.corpusFile,
        QStringLiteral("--cache"), _cacheFolder,
    };
    arguments += options.extraArguments;

    _process = std::make_unique<QProcess>();
    _process->setProgram(buildPath(QStringLiteral("verso-service")));
    _process->setArguments(arguments);
    // Append keeps the stderr of earlier starts of this object in the same log.
    _process->setStandardErrorFile(_logFile, QIODevice::Append);
    _process->start();
    if (!_process->waitForStarted(options.startTimeoutMs)) {
        _error = QStringLiteral("verso-service did not start: ") + _process->errorString();
        _process.reset();
        return false;
    }

    // The first line on stdout is the URL; wait for it without sleeping.
    const QDeadlineTimer deadline(options.startTimeoutMs);
    // Waits until a whole line is buffered, and fails early if the process exits or the deadline
    // runs out. The wait is at least 1 ms, so each call gets a positive, finite limit.
    while (!_process->canReadLine()) {
        if (_process->state() != QProcess::Running || deadline.hasExpired()) {
            _error = QStringLiteral("verso-service printed no URL: ") + QString::fromUtf8(log());
            stop();
            return false;
        }
        _process->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    const QString line = QString::fromUtf8(_process->readLine()).trimmed();
    _baseUrl = QUrl(line);
    if (!_baseUrl.isValid() || _baseUrl.port() <= 0) {
        _error = QStringLiteral("verso-service printed an unexpected first line: ") + line;
        stop();
        return false;
    }
    return true;
}

bool ServiceProcess::stop()
{
    if (!_process)
        return false;
    // clean stays false when nothing was running, or when the process crashed, exited non-zero or
    // had to be killed.
    bool clean = false;
    if (_process->state() != QProcess::NotRunning) {
        _process->terminate();  // SIGTERM
        // SIGTERM gets up to 15 s to end the service. Only after that is it killed, and the error
        // text records this.
        if (_process->waitForFinished(15000)) {
            clean = _process->exitStatus() == QProcess::NormalExit && _process->exitCode() == 0;
        } else {
            _error = QStringLiteral("verso-service ignored SIGTERM");
            _process->kill();
            _process->waitForFinished(5000);
        }
    }
    // After the reset, isRunning() is false and processId() is 0.
    _process.reset();
    return clean;
}

bool ServiceProcess::isRunning() const
{
    return _process && _process->state() == QProcess::Running;
}

QUrl ServiceProcess::url(const QString &path, const QUrlQuery &query) const
{
    // setPath replaces any path in the base URL. The query is set only when given, so an empty one
    // adds no "?".
    QUrl result = _baseUrl;
    result.setPath(path);
    if (!query.isEmpty())
        result.setQuery(query);
    return result;
}

QByteArray ServiceProcess::log() const
{
    // The file is read on each call, so the result includes output written since the last call. A
    // missing file gives empty bytes.
    QFile file(_logFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 ServiceProcess::processId() const
{
    return _process ? _process->processId() : 0;
}

QByteArray HttpReply::header(const QByteArray &name) const
{
    // The first match wins, compared case-insensitively because HTTP header names are.
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return {};
}

HttpReply httpGet(const QUrl &url, QNetworkAccessManager *manager, int timeoutMs,
                  const QList<QPair<QByteArray, QByteArray>> &requestHeaders)
{
    QNetworkRequest request(url);
    for (const auto &header : requestHeaders)
        request.setRawHeader(header.first, header.second);
    return httpGet(request, manager, timeoutMs);
}

HttpReply httpGet(QNetworkRequest request, QNetworkAccessManager *manager, int timeoutMs)
{
    // A manager made here lives only for this call.
    std::unique_ptr<QNetworkAccessManager> own;
    if (!manager) {
        own = std::make_unique<QNetworkAccessManager>();
        manager = own.get();
    }
    // The transfer timeout ends a stalled transfer with an error, which finishes the reply and so
    // quits the loop.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager->get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // exec is skipped for a reply that has already finished, because its finished signal would not
    // come again.
    if (!reply->isFinished())
        loop.exec();

    HttpReply result;
    // status stays 0 when no HTTP response arrived, such as on a refused connection. A 404 sets
    // both status and error.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    reply->deleteLater();
    return result;
}

} // namespace verso::test
