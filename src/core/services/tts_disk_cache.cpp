/*
 * Ties the speech cache's public calls to one folder under the application data location. File
 * work goes to TtsDiskCacheIo and the fetch goes to HttpGet. Every call recomputes the folder
 * through _cacheDir(), which recreates it if it has vanished. A download checks the local file
 * first, and only a stored result triggers a trim.
 */
#include "core/services/tts_disk_cache.h"

#include "core/models/input_limits.h"
#include "core/platform/http_get.h"
#include "core/platform/known_folders.h"
#include "core/services/tts_disk_cache_io.h"

#include <QCoreApplication>
#include <QPromise>

namespace verso {

QString TtsDiskCache::_cacheDir()
{
    const QString dir = KnownFolders::applicationData() + QLatin1String("/verso_tts_cache");
    TtsDiskCacheIo::ensureDir(dir);
    return dir;
}

std::optional<QString> TtsDiskCache::getCachedTtsAudioPath(const QString &key)
{
    return TtsDiskCacheIo::getCachedTtsAudioPathImpl(_cacheDir(), key);
}

QFuture<std::optional<QString>> TtsDiskCache::downloadAndCacheTtsAudio(const QString &key,
                                                                      const QString &url)
{
    // A hit returns a ready future, so no request is made for a piece already on disk.
    if (auto cached = getCachedTtsAudioPath(key))
        return QtFuture::makeReadyFuture<std::optional<QString>>(std::move(cached));
    return HttpGet::get(url, kDownloadLimit, verso::limits::kMaxSpeechAudioBytes).then([key](const HttpResponse &response) {
        std::optional<QString> path;
        // A body of 200 bytes or fewer is never stored, which matches the threshold that lookups
        // apply.
        if (response.error.isEmpty() && response.status == 200
            && response.body.size() > TtsDiskCacheIo::kMinAudioBytes) {
            const QString dir = _cacheDir();
            path = TtsDiskCacheIo::storeTtsAudioImpl(dir, key, response.body);
            if (path)
                _trimIfNeeded(dir);
        }
        return path;
    });
}

std::optional<QString> TtsDiskCache::readCachedTtsTimings(const QString &key)
{
    return TtsDiskCacheIo::readCachedTtsTimingsImpl(_cacheDir(), key);
}

void TtsDiskCache::writeCachedTtsTimings(const QString &key, const QString &text)
{
    TtsDiskCacheIo::writeCachedTtsTimingsImpl(_cacheDir(), key, text);
}

void TtsDiskCache::_trimIfNeeded(const QString &dir)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no event loop to post to, so the trim runs inline.
    if (!app) {
        TtsDiskCacheIo::trimIfNeededImpl(dir);
        return;
    }
    QMetaObject::invokeMethod(
        app, [dir] { TtsDiskCacheIo::trimIfNeededImpl(dir); }, Qt::QueuedConnection);
}

} // namespace verso
