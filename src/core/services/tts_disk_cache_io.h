#pragma once
// File-system side of the speech audio cache: naming, thresholds, atomic writes and the
// size trim, all on an explicit folder so they can be exercised on a temporary one.
// Every operation swallows its own failures and reports "nothing" instead.
//
// Files for a key K: K.mp3 (audio), K.tmp.mp3 (audio being written), K.timings.json
// (timings reply body, UTF-8) and K.timings.tmp (timings being written).
#include <QByteArray>
#include <QString>
#include <optional>

namespace verso {

class TtsDiskCacheIo {
public:
    // An audio file counts only when longer than this many bytes; a timings file only
    // when longer than kMinTimingsBytes.
    static constexpr qint64 kMinAudioBytes = 200;
    static constexpr qint64 kMinTimingsBytes = 5;
    // Audio above kTrimAboveBytes (300 MiB) is trimmed, oldest first, down to
    // kTrimToBytes (240 MiB).
    static constexpr qint64 kTrimAboveBytes = 314572800;
    static constexpr qint64 kTrimToBytes = 251658240;

    static QString audioPath(const QString &dir, const QString &key);
    static QString tempAudioPath(const QString &dir, const QString &key);
    static QString timingsPath(const QString &dir, const QString &key);
    static QString tempTimingsPath(const QString &dir, const QString &key);

    // Creates the folder and its parents when missing; false when that fails.
    static bool ensureDir(const QString &dir);

    static std::optional<QString> getCachedTtsAudioPathImpl(const QString &dir, const QString &key);
    // Writes the body to K.tmp.mp3 (flushed to disk), renames it over K.mp3 and returns
    // that path; nothing on any failure.
    static std::optional<QString> storeTtsAudioImpl(const QString &dir, const QString &key,
                                                    const QByteArray &body);
    static std::optional<QString> readCachedTtsTimingsImpl(const QString &dir, const QString &key);
    static void writeCachedTtsTimingsImpl(const QString &dir, const QString &key,
                                          const QString &text);
    // Deletes the oldest audio files (with their timings files) while the folder's
    // ".mp3" files total more than kTrimToBytes, once they total more than kTrimAboveBytes.
    static void trimIfNeededImpl(const QString &dir);
};

} // namespace verso
