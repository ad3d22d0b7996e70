#include "core/platform/http_get.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace verso {

namespace {

// One client per thread: requests share connections, and replies complete on the thread
// that asked.
thread_local QPointer<QNetworkAccessManager> threadClient;

// A client runs its transfers on a network thread of its own. That thread has to be
// stopped before the process exits: left running, it handles a request still in flight
// while static objects are being destroyed, and the process crashes on its way out.
// The main thread never reports `finished`, so its client goes with the application.
void deleteMainThreadClient()
{
    delete threadClient.data();
}

QNetworkAccessManager &clientForThread()
{
    if (!threadClient) {
        threadClient = new QNetworkAccessManager;
        QThread *thread = QThread::currentThread();
        const QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == thread)
            qAddPostRoutine(&deleteMainThreadClient);
        else
            QObject::connect(thread, &QThread::finished, threadClient.data(),
                             &QObject::deleteLater);
    }
    return *threadClient;
}

} // namespace

QFuture<HttpResponse> HttpGet::get(const QString &url, std::chrono::milliseconds limit,
                                   qint64 maxBytes)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return QtFuture::makeReadyFuture(HttpResponse{0, {}, QStringLiteral("invalid URL")});

    QNetworkRequest request(parsed);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(0);
    QNetworkReply *reply = clientForThread().get(request);

    auto promise = std::make_shared<QPromise<HttpResponse>>();
    promise->start();
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    auto timedOut = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    // The reply buffers what arrives: checking at every arrival keeps it within the limit
    // plus one network read, and an announced length past the limit stops before the body.
    const auto checkSize = [reply, tooLarge, maxBytes] {
        if (*tooLarge)
            return;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > maxBytes || reply->bytesAvailable() > maxBytes) {
            *tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, checkSize);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, checkSize);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, timedOut, tooLarge, maxBytes] {
        HttpResponse response;
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*timedOut) {
            response.status = 0;
            response.error = QStringLiteral("time limit exceeded");
        } else if (*tooLarge) {
            response.status = 0;
            response.error = QStringLiteral("body larger than %1 bytes").arg(maxBytes);
        } else if (reply->error() != QNetworkReply::NoError
                   && (response.status == 0 || reply->error() < QNetworkReply::ProxyConnectionRefusedError)) {
            // Connection-level failures (including a body cut short) are errors, not responses.
            response.error = reply->errorString();
        } else {
            // HTTP error statuses still carry a response: the status says it.
            response.body = reply->readAll();
        }
        promise->addResult(std::move(response));
        promise->finish();
        reply->deleteLater();
    });
    timer->start(limit);
    return promise->future();
}

} // namespace verso
