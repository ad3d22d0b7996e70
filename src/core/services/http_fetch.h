#pragma once
// fetchTextUrl: a GET for a JSON text body with the notes endpoint's limits: 8 s to
// connect, 12 s until the response head, no time limit on the body but a size limit
// (1 MiB; a larger body is a failure), header
// "accept: application/json", strict UTF-8. Any failure cancels the request at once and
// yields nothing; the future never carries an exception. Runs on the calling thread's
// event loop (the UI thread).
#include "core/models/input_limits.h"

#include <QFuture>
#include <QString>
#include <chrono>
#include <optional>

namespace verso {

class HttpFetch {
public:
    struct Limits {
        std::chrono::milliseconds connect{8000};
        std::chrono::milliseconds head{12000};
        qint64 bodyBytes = verso::limits::kMaxNotesBytes;
    };

    static QFuture<std::optional<QString>> fetchTextUrl(const QString &url);
    // The native implementation behind fetchTextUrl, with explicit limits (tests shorten them).
    static QFuture<std::optional<QString>> fetchTextUrlImpl(const QString &url, Limits limits);

    // Process-wide limits used by fetchTextUrl; tests lower them to keep fault cases quick.
    static void setDefaultLimits(Limits limits);
    static Limits defaultLimits();
};

} // namespace verso
