#pragma once
// TtsDiskCache: the speech cache in "<application data>/verso_tts_cache". Every piece of
// synthesised speech and its word timings are kept there under the piece's 32-character
// key, so a cached piece is recited without the network. The folder is created whenever
// it is missing. No operation fails: a failure reads as "nothing cached".
//
// Local lookups answer at once; the download completes on the calling thread's event
// loop. Call from the UI thread.
#include <QFuture>
#include <QString>
#include <chrono>
#include <optional>

namespace verso {

class TtsDiskCache {
public:
    static constexpr std::chrono::milliseconds kDownloadLimit{25000};

    // The cache folder, created when missing.
    static QString _cacheDir();

    // K.mp3 when it exists and is longer than 200 bytes.
    static std::optional<QString> getCachedTtsAudioPath(const QString &key);
    // The cached path if there is one; else GETs `url` (25 s for the whole response) and,
    // for status 200 with a body longer than 200 bytes, stores it and yields its path.
    // A successful download starts a trim of the folder without waiting for it.
    static QFuture<std::optional<QString>> downloadAndCacheTtsAudio(const QString &key,
                                                                    const QString &url);
    // The text of K.timings.json when it exists and is longer than 5 bytes.
    static std::optional<QString> readCachedTtsTimings(const QString &key);
    // Replaces K.timings.json through a temporary file; failures are ignored.
    static void writeCachedTtsTimings(const QString &key, const QString &text);

private:
    // Runs the trim later on the event loop; nobody waits for it.
    static void _trimIfNeeded(const QString &dir);
};

} // namespace verso
