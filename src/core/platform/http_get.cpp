#include "core/platform/http_get.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <vector>

namespace verso {

namespace {

using PendingPromise = std::shared_ptr<QPromise<HttpResponse>>;

// One client per thread: requests share connections, and replies complete on the thread
// that asked.
thread_local QPointer<QNetworkAccessManager> threadClient;
// The promises of this thread's requests still under way.
thread_local std::vector<std::weak_ptr<QPromise<HttpResponse>>> pendingPromises;

// A client runs its transfers on a network thread of its own. That thread has to be
// stopped before the process exits: left running, it handles a request still in flight
// while static objects are being destroyed, and the process crashes on its way out.
//
// The main thread's client ends when the application's loop ends (aboutToQuit): every
// request still under way is aborted, so its future settles with an error and its
// continuations run while the objects they report to still exist. Destroying a reply
// later, inside the application's destructor, would settle the future then (as
// cancelled) and run those continuations on a half-destroyed application.
void endThreadClient()
{
    QNetworkAccessManager *client = threadClient.data();
    if (!client)
        return;
    threadClient = nullptr;
    for (QNetworkReply *reply : client->findChildren<QNetworkReply *>())
        if (reply->isRunning())
            reply->abort();
    delete client;
    pendingPromises.clear();
}

// Without a loop that ended (a program that never ran one), the client goes with the
// application. Requests still under way then keep their futures unsettled: their promises
// are left to the end of the process, so no continuation runs on a half-destroyed
// application.
void abandonMainThreadClient()
{
    auto *kept = new std::vector<PendingPromise>; // deliberately never freed
    for (const std::weak_ptr<QPromise<HttpResponse>> &weak : pendingPromises)
        if (PendingPromise promise = weak.lock())
            kept->push_back(std::move(promise));
    pendingPromises.clear();
    delete threadClient.data();
    threadClient = nullptr;
}

QNetworkAccessManager &clientForThread()
{
    if (!threadClient) {
        threadClient = new QNetworkAccessManager;
        QThread *thread = QThread::currentThread();
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == thread) {
            static bool routinesAdded = false;
            if (!routinesAdded) {
                routinesAdded = true;
                QObject::connect(app, &QCoreApplication::aboutToQuit, app, &endThreadClient);
                qAddPostRoutine(&abandonMainThreadClient);
            }
        } else {
            QObject::connect(thread, &QThread::finished, threadClient.data(), &QObject::deleteLater);
        }
    }
    return *threadClient;
}

void trackPending(const PendingPromise &promise)
{
    std::erase_if(pendingPromises, [](const std::weak_ptr<QPromise<HttpResponse>> &weak) { return weak.expired(); });
    pendingPromises.push_back(promise);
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
    // One connection per request: aborting a reply then closes its socket, where a
    // kept-alive connection could stay busy with the rest of an endless body.
    request.setRawHeader("Connection", "close");
    QNetworkReply *reply = clientForThread().get(request);
    // The body is taken out of the reply as it arrives; with the reply's own buffer
    // bounded, the network thread waits for it, so a fast sender cannot run ahead of
    // the size check.
    reply->setReadBufferSize(kReadBufferBytes);

    auto promise = std::make_shared<QPromise<HttpResponse>>();
    promise->start();
    trackPending(promise);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    auto timedOut = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    auto body = std::make_shared<QByteArray>();
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    // An announced length past the limit stops before the body; a body that passes the
    // limit stops there. Returns false once the body is too large.
    const auto take = [reply, tooLarge, body, maxBytes] {
        if (*tooLarge)
            return false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > maxBytes || body->size() + reply->bytesAvailable() > maxBytes) {
            *tooLarge = true;
            reply->abort();
            return false;
        }
        body->append(reply->readAll());
        return true;
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, take);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, promise, timedOut, tooLarge, body, maxBytes, take] {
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
        } else if (!take()) {
            response.status = 0;
            response.error = QStringLiteral("body larger than %1 bytes").arg(maxBytes);
        } else {
            // HTTP error statuses still carry a response: the status says it.
            response.body = std::move(*body);
        }
        promise->addResult(std::move(response));
        promise->finish();
        reply->deleteLater();
    });
    timer->start(limit);
    return promise->future();
}

} // namespace verso
