/*
 * Implements the cache's file layer on a folder given by the caller, with fixed file names derived
 * from each key. Every write goes to a temporary name, is flushed (and fsynced on Unix) and is
 * then renamed over the final name. Reads accept a file only when it is above a minimum size.
 * Failures are logged under "verso.tts.cache" or become an empty result. The trim sums the sizes
 * of the ".mp3" files. Only when that sum passes the upper bound does it delete the oldest files
 * until the sum falls to the lower bound.
 */
#include "core/services/tts_disk_cache_io.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcTtsCache, "verso.tts.cache")

namespace verso {

namespace {

// Writes `bytes` to `path`, pushing them to the disk before the file is renamed so a
// crash can't leave a final name pointing at a partial file.
bool writeFlushed(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write or failed flush returns false, and the callers then skip the rename, so the
    // final name is left untouched.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
#ifdef Q_OS_UNIX
    // fsync pushes the data to the device rather than leaving it in system buffers. On other
    // platforms only Qt's flush is done.
    if (::fsync(file.handle()) != 0)
        return false;
#endif
    // Closing can still raise an error, so the file's error state is checked after close().
    file.close();
    return file.error() == QFileDevice::NoError;
}

// Replaces `to` if it exists (QFile::rename refuses to).
bool renameOver(const QString &from, const QString &to)
{
    std::error_code error;
    // The error_code overload reports failure through `error` instead of throwing.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    return !error;
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    // Gives -1 for a missing path or a directory, so any "> kMinAudioBytes" test rejects both.
    return info.isFile() ? info.size() : -1;
}

} // namespace

QString TtsDiskCacheIo::audioPath(const QString &dir, const QString &key)
{
    return dir + QLatin1Char('/') + key + QLatin1String(".mp3");
}

QString TtsDiskCacheIo::tempAudioPath(const QString &dir, const QString &key)
{
    return dir + QLatin1Char('/') + key + QLatin1String(".tmp.mp3");
}

QString TtsDiskCacheIo::timingsPath(const QString &dir, const QString &key)
{
    return dir + QLatin1Char('/') + key + QLatin1String(".timings.json");
}

QString TtsDiskCacheIo::tempTimingsPath(const QString &dir, const QString &key)
{
    return dir + QLatin1Char('/') + key + QLatin1String(".timings.tmp");
}

bool TtsDiskCacheIo::ensureDir(const QString &dir)
{
    // An empty name is refused outright, and an existing directory short-circuits before mkpath is
    // tried.
    return !dir.isEmpty() && (QFileInfo(dir).isDir() || QDir().mkpath(dir));
}

std::optional<QString> TtsDiskCacheIo::getCachedTtsAudioPathImpl(const QString &dir,
                                                                 const QString &key)
{
    if (!ensureDir(dir))
        return std::nullopt;
    const QString path = audioPath(dir, key);
    // A 200-byte file is a miss and a 201-byte file is a hit.
    if (fileSize(path) > kMinAudioBytes)
        return path;
    return std::nullopt;
}

std::optional<QString> TtsDiskCacheIo::storeTtsAudioImpl(const QString &dir, const QString &key,
                                                         const QByteArray &body)
{
    if (!ensureDir(dir))
        return std::nullopt;
    const QString temp = tempAudioPath(dir, key);
    const QString path = audioPath(dir, key);
    if (!writeFlushed(temp, body) || !renameOver(temp, path)) {
        qCDebug(lcTtsCache) << "could not store audio" << path;
        return std::nullopt;
    }
    return path;
}

std::optional<QString> TtsDiskCacheIo::readCachedTtsTimingsImpl(const QString &dir,
                                                                const QString &key)
{
    if (!ensureDir(dir))
        return std::nullopt;
    QFile file(timingsPath(dir, key));
    // Size is checked before opening, so a file of 5 bytes or fewer is a miss without being read.
    if (!file.exists() || file.size() <= kMinTimingsBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

void TtsDiskCacheIo::writeCachedTtsTimingsImpl(const QString &dir, const QString &key,
                                               const QString &text)
{
    if (!ensureDir(dir))
        return;
    const QString temp = tempTimingsPath(dir, key);
    // The final timings file is replaced only after the temporary copy is completely written.
    if (!writeFlushed(temp, text.toUtf8()) || !renameOver(temp, timingsPath(dir, key)))
        qCDebug(lcTtsCache) << "could not store timings for" << key;
}

void TtsDiskCacheIo::trimIfNeededImpl(const QString &dir)
{
    // Lengths only: statuses are read once a trim is known to be needed.
    QDir folder(dir);
    // Hidden and system entries are listed too, so they count toward the total.
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    QStringList audio;
    qint64 total = 0;
    for (const QFileInfo &entry : entries) {
        // Any name ending in ".mp3" counts, including a K.tmp.mp3 left by an interrupted write.
        if (!entry.fileName().endsWith(QLatin1String(".mp3")))
            continue;
        total += entry.size();
        audio.append(entry.filePath());
    }
    // At exactly 300 MiB nothing is deleted. At 301 MiB the oldest files go until the total is at
    // most 240 MiB, which removes at least 61 MiB.
    if (total <= kTrimAboveBytes)
        return;

    struct Status {
        QString path;
        QDateTime modified;
        qint64 size = 0;
    };
    std::vector<Status> statuses;
    statuses.reserve(size_t(audio.size()));
    for (const QString &path : audio) {
        const QFileInfo info(path);
        // Files that disappeared since the listing are left out of the order.
        if (info.exists())
            statuses.push_back({path, info.lastModified(), info.size()});
    }
    // stable_sort keeps the listing order among files with equal modification times.
    std::stable_sort(statuses.begin(), statuses.end(), [](const Status &a, const Status &b) {
        return a.modified < b.modified;
    });

    for (const Status &status : statuses) {
        // Deletion stops as soon as the running total is at most kTrimToBytes.
        if (!(double(total) > double(kTrimToBytes)))
            break;
        QFile::remove(status.path);
        // The timings file belongs to the audio file of the same key. Only the file name
        // is rewritten, so a folder name containing ".mp3" can't redirect the delete.
        const QFileInfo info(status.path);
        QString name = info.fileName();
        // The first ".mp3" in the name is replaced, so "K.mp3" becomes "K.timings.json".
        name.replace(name.indexOf(QLatin1String(".mp3")), 4, QLatin1String(".timings.json"));
        const QString timings = info.path() + QLatin1Char('/') + name;
        if (QFileInfo::exists(timings))
            QFile::remove(timings);
        // The size recorded in the status is subtracted from the running total.
        total -= status.size;
    }
}

} // namespace verso
