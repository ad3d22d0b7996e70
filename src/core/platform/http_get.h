#pragma once
// HttpGet: one plain GET with a limit on the whole exchange and on the size of the body,
// giving the status and the body. Used for speech audio, word timings and corpus updates.
// The future always finishes with a result (never an exception); `error` is set for
// transport failures, time-outs and bodies past the size limit, `status` is 0 when no
// complete response arrived. Runs on the calling thread's event loop.
#include <QByteArray>
#include <QFuture>
#include <QString>
#include <chrono>

namespace verso {

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QString error; // empty when a response arrived, whatever its status

    bool ok() const { return error.isEmpty() && status == 200; }
};

class HttpGet {
public:
    static constexpr qint64 kDefaultMaxBytes = 16 * 1024 * 1024;
    // What the network thread may read ahead of the size check.
    static constexpr qint64 kReadBufferBytes = 8 * 1024 * 1024;

    // `limit` bounds the whole request, body included; the request is aborted when it passes.
    // A body (after any content decoding) of more than `maxBytes` aborts the request at
    // once, whether its length was announced or not.
    static QFuture<HttpResponse> get(const QString &url, std::chrono::milliseconds limit,
                                     qint64 maxBytes = kDefaultMaxBytes);
};

} // namespace verso
