#pragma once
// HttpGet: one plain GET with a limit on the whole exchange, giving the status and the
// body. Used for speech audio, word timings and corpus updates. The future always
// finishes with a result (never an exception); `error` is set for transport failures
// and time-outs, `status` is 0 when no response arrived. Runs on the calling thread's
// event loop.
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
    // `limit` bounds the whole request, body included; the request is aborted when it passes.
    static QFuture<HttpResponse> get(const QString &url, std::chrono::milliseconds limit);
};

} // namespace verso
