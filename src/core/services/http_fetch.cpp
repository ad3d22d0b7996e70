#include "core/services/http_fetch.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <memory>

Q_LOGGING_CATEGORY(lcHttpFetch, "verso.http")

namespace verso {

namespace {

HttpFetch::Limits &limitsStore()
{
    static HttpFetch::Limits limits;
    return limits;
}

// One request: its own client, two timers and the promise. Deletes itself when done.
class TextFetch : public QObject {
public:
    TextFetch(const QUrl &url, HttpFetch::Limits limits) : _maxBytes(limits.bodyBytes)
    {
        // The client's network thread has to stop before the process exits; a fetch still
        // open on the application's thread then goes with the application object.
        if (QCoreApplication *app = QCoreApplication::instance(); app && app->thread() == thread()) {
            setParent(app);
            // When the loop ends, the fetch fails at once: its future settles while whoever
            // waits on it still exists, not inside the application's destructor.
            connect(app, &QCoreApplication::aboutToQuit, this, [this] { fail(QStringLiteral("the application quits")); });
        }
        _promise.start();
        QNetworkRequest request(url);
        request.setRawHeader("accept", "application/json");
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        _reply = _client.get(request);
        // The body is taken out as it arrives; with the reply's buffer bounded, the network
        // thread cannot run ahead of the size check.
        _reply->setReadBufferSize(256 * 1024);

        _connectTimer.setSingleShot(true);
        _headTimer.setSingleShot(true);
        connect(&_connectTimer, &QTimer::timeout, this, [this] { fail("connect time limit"); });
        connect(&_headTimer, &QTimer::timeout, this, [this] { fail("response head time limit"); });
        // The request is written once the connection stands: the connect limit ends there.
        connect(_reply, &QNetworkReply::requestSent, this, [this] { _connectTimer.stop(); });
        connect(_reply, &QNetworkReply::metaDataChanged, this, &TextFetch::onHead);
        connect(_reply, &QNetworkReply::finished, this, &TextFetch::onFinished);
        // What arrives is buffered in the reply: past the size limit the fetch fails at once.
        connect(_reply, &QNetworkReply::readyRead, this, &TextFetch::take);
        _connectTimer.start(limits.connect);
        _headTimer.start(limits.head);
    }

    QFuture<std::optional<QString>> future() { return _promise.future(); }

private:
    void onHead()
    {
        if (_done)
            return;
        _connectTimer.stop();
        _headTimer.stop();
        const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 0 && status != 200)
            fail(QStringLiteral("HTTP %1").arg(status));
        else if (const qint64 announced = _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                 announced > _maxBytes)
            fail(QStringLiteral("body larger than %1 bytes").arg(_maxBytes));
    }

    // Moves what has arrived into the body; false (and the fetch failed) past the limit.
    bool take()
    {
        if (_done)
            return false;
        if (_body.size() + _reply->bytesAvailable() > _maxBytes) {
            fail(QStringLiteral("body larger than %1 bytes").arg(_maxBytes));
            return false;
        }
        _body.append(_reply->readAll());
        return true;
    }

    void onFinished()
    {
        if (_done)
            return;
        _connectTimer.stop();
        _headTimer.stop();
        const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (_reply->error() != QNetworkReply::NoError || status != 200) {
            fail(_reply->error() != QNetworkReply::NoError ? _reply->errorString()
                                                           : QStringLiteral("HTTP %1").arg(status));
            return;
        }
        if (!take())
            return;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(_body);
        if (decoder.hasError()) {
            fail(QStringLiteral("body is not UTF-8"));
            return;
        }
        finish(std::move(text));
    }

    void fail(const QString &why)
    {
        if (_done)
            return;
        qCDebug(lcHttpFetch) << "fetch failed:" << _reply->url().toDisplayString() << why;
        finish(std::nullopt);
    }

    void finish(std::optional<QString> result)
    {
        _done = true;
        _connectTimer.stop();
        _headTimer.stop();
        // Cancels whatever is still in progress on the connection; a finished reply has
        // nothing left to cancel.
        _reply->disconnect(this);
        if (_reply->isRunning())
            _reply->abort();
        _promise.addResult(std::move(result));
        _promise.finish();
        deleteLater();
    }

    QNetworkAccessManager _client;
    QNetworkReply *_reply = nullptr;
    QTimer _connectTimer;
    QTimer _headTimer;
    QPromise<std::optional<QString>> _promise;
    qint64 _maxBytes;
    QByteArray _body;
    bool _done = false;
};

} // namespace

QFuture<std::optional<QString>> HttpFetch::fetchTextUrl(const QString &url)
{
    return fetchTextUrlImpl(url, defaultLimits());
}

QFuture<std::optional<QString>> HttpFetch::fetchTextUrlImpl(const QString &url, Limits limits)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return QtFuture::makeReadyFuture(std::optional<QString>());
    auto *fetch = new TextFetch(parsed, limits);
    return fetch->future();
}

void HttpFetch::setDefaultLimits(Limits limits)
{
    limitsStore() = limits;
}

HttpFetch::Limits HttpFetch::defaultLimits()
{
    return limitsStore();
}

} // namespace verso
