#pragma once
// Corpus updates over the air: the service publishes the whole corpus with a small
// manifest (version, count). checkAndUpdate decides from the manifest whether to
// download, validates and parses the download on a background worker, keeps the raw text
// of the last good download in "verso_poems_corpus_ota.json" in the documents folder and
// its version under "verso_corpus_ota_version". Every operation is asynchronous, runs its
// network and bookkeeping on the calling thread's event loop, and never fails: failures
// become a result with an error text, or nothing.
#include "core/models/input_limits.h"
#include "core/models/poem.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <chrono>
#include <optional>

namespace verso {

struct CorpusOtaResult {
    bool updated = false;
    QString version;                // a remote version, "bundled" or "ota"
    std::optional<PoemList> poems;  // only when updated
    std::optional<QString> error;   // failures only
};

// The outcome of parsing corpus text on the worker.
struct CorpusParseOutcome {
    PoemList poems;
    QString error; // empty when the text parsed (possibly to no poems)
};

// The manifest's two members; an absent count keeps the caller's.
struct CorpusManifest {
    QString version;
    qint64 count = 0;
};

class CorpusOtaService {
public:
    // Time and size limits of the two requests; a body past its size limit ends the check
    // with an error result (the README states the sizes).
    struct Limits {
        std::chrono::milliseconds manifest{8000};
        std::chrono::milliseconds download{30000};
        qint64 manifestBytes = verso::limits::kMaxManifestBytes;
        qint64 downloadBytes = verso::limits::kMaxCorpusBytes;
    };

    static QFuture<CorpusOtaResult> checkAndUpdate(qsizetype currentCount, bool force);
    // The cached corpus parsed on a worker, or nothing (no cache, too short, unparsable).
    static QFuture<std::optional<PoemList>> loadCachedPoems();
    // The saved version, or "bundled" when there is none.
    static QFuture<QString> getSavedVersion();

    // The cache file's text when it exists and has more than 100 characters.
    static std::optional<QByteArray> readCachedCorpusJsonImpl();
    // Writes through "<path>.tmp" and a rename; false on any failure (the old cache stays).
    static bool writeCachedCorpusJsonImpl(const QByteArray &text);
    static QString _otaFile();

    // Reads a manifest answer: a JSON object whose "version" is a string and "count" a
    // number when present (other members are ignored). Anything else is nothing, with the
    // reason in `error`. Any bytes are safe to give it.
    static std::optional<CorpusManifest> readManifest(const QByteArray &body, qint64 currentCount,
                                                      QString *error);

    // Strict UTF-8 check, JSON array, Poem records; runs on a worker thread.
    static QFuture<CorpusParseOutcome> _parsePoemsInBackground(QByteArray text);

    // Limits of the two requests (tests shorten them).
    static void setLimits(Limits limits);
    static Limits limits();

    static constexpr qsizetype kMinimumDownloadBytes = 1000;
    static constexpr qsizetype kMinimumCacheCharacters = 100;
};

} // namespace verso
