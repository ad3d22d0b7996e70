/*
 * Tests TtsDiskCache and TtsDiskCacheIo against a private home folder and a loopback HTTP server
 * whose replies the fixture scripts. The cache folder sits under the root named by VERSO_HOME_ROOT
 * and is created by the first _cacheDir call. Audio counts as cached only above 200 bytes and
 * timings only above 5 bytes, and neither write leaves a temporary file behind. A download fetches
 * and stores the body, or yields nothing for an unusable reply, and afterwards starts a trim that
 * deletes the oldest audio and its timings once the audio total passes 300 MiB.
 */
#include "core/services/tts_disk_cache.h"
#include "core/services/tts_disk_cache_io.h"
#include "support/holding_http_server.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using verso::TtsDiskCache;
using verso::TtsDiskCacheIo;
using verso::test::HoldingHttpServer;

namespace {

// Has 32 characters, the same length as the keys that makeSparseAudio builds.
const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The cache under a private application data folder, and a loopback server that answers
// every path with the scripted status and body.
class TtsDiskCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_home.isValid());
        // Set before any cache call, because the tests expect the cache folder under this root;
        // TearDown clears it again.
        qputenv("VERSO_HOME_ROOT", _home.path().toUtf8());
        ASSERT_TRUE(_server.listen());
        // The handler reads status and body when each request arrives, so a test can change them
        // between downloads.
        _server.setHandler([this](const QString &, const QUrlQuery &) {
            return HoldingHttpServer::Response{status, body};
        });
        dir = _home.path() + QStringLiteral("/appdata/verso_tts_cache");
    }
    void TearDown() override { qunsetenv("VERSO_HOME_ROOT"); }

    // Waits up to 10 s while processing events so the request and server can make progress, and
    // returns nullopt if the future has still not finished.
    std::optional<QString> download(const QString &key)
    {
        auto future = TtsDiskCache::downloadAndCacheTtsAudio(key, _server.baseUrl() + QStringLiteral("/api/tts?text=x"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        return future.isFinished() ? future.result() : std::nullopt;
    }

    int status = 200;
    QByteArray body = QByteArray(300, 'A');
    QString dir;
    HoldingHttpServer _server;

private:
    QTemporaryDir _home;
};

TEST_F(TtsDiskCacheTest, FolderIsCreatedUnderApplicationData)
{
    // Nothing exists before the first _cacheDir call, which both returns the path and creates the
    // folder.
    EXPECT_FALSE(QFileInfo(dir).exists());
    EXPECT_EQ(TtsDiskCache::_cacheDir(), dir);
    EXPECT_TRUE(QFileInfo(dir).isDir());
}

TEST_F(TtsDiskCacheTest, AudioCountsOnlyAbove200Bytes)
{
    EXPECT_FALSE(TtsDiskCache::getCachedTtsAudioPath(kKey));
    // Exactly 200 bytes is not a hit. 201 bytes is, and the path returned is the key with an .mp3
    // suffix inside the folder.
    writeFile(TtsDiskCacheIo::audioPath(TtsDiskCache::_cacheDir(), kKey), QByteArray(200, 'x'));
    EXPECT_FALSE(TtsDiskCache::getCachedTtsAudioPath(kKey));
    writeFile(TtsDiskCacheIo::audioPath(dir, kKey), QByteArray(201, 'x'));
    EXPECT_EQ(TtsDiskCache::getCachedTtsAudioPath(kKey), dir + QLatin1Char('/') + kKey + QStringLiteral(".mp3"));
}

TEST_F(TtsDiskCacheTest, DownloadStoresTheBodyUnderItsKey)
{
    // The body is 403 bytes, past the 200-byte threshold.
    body = QByteArray("ID3") + QByteArray(400, '\x7f');
    const auto path = download(kKey);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, TtsDiskCacheIo::audioPath(dir, kKey));
    EXPECT_EQ(readFile(*path), body);
    EXPECT_FALSE(QFileInfo::exists(TtsDiskCacheIo::tempAudioPath(dir, kKey)));
    // Cached now: no second request.
    EXPECT_EQ(download(kKey), path);
    EXPECT_EQ(_server.requestCount(QStringLiteral("/api/tts")), 1);
}

TEST_F(TtsDiskCacheTest, UnusableRepliesYieldNothingAndStoreNothing)
{
    struct Case {
        const char *name;
        int status;
        int size;
    };
    // The first two bodies are at or under 200 bytes, while the 404 and 500 replies carry bodies
    // long enough to count. A bad status and a short body are therefore each rejected on their
    // own.
    const Case cases[] = {
        {"status 200 with a 150-byte body", 200, 150},
        {"status 200 with exactly 200 bytes", 200, 200},
        {"status 404 with a long body", 404, 500},
        {"status 500", 500, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        status = c.status;
        body = QByteArray(c.size, 'A');
        EXPECT_FALSE(download(kKey));
        EXPECT_FALSE(QFileInfo::exists(TtsDiskCacheIo::audioPath(dir, kKey)));
    }
}

TEST_F(TtsDiskCacheTest, UnreachableServiceYieldsNothing)
{
    // The address is expected to refuse the connection, and the future must still finish, with no
    // path.
    auto future = TtsDiskCache::downloadAndCacheTtsAudio(kKey, QStringLiteral("http://127.0.0.1:1/api/tts"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    EXPECT_FALSE(future.result());
}

TEST_F(TtsDiskCacheTest, ShortCachedFileIsDownloadedAgainAndReplaced)
{
    TtsDiskCache::_cacheDir();
    // 120 bytes is under the threshold, so the download goes to the server instead of returning
    // this file.
    writeFile(TtsDiskCacheIo::audioPath(dir, kKey), QByteArray(120, 'o'));
    // A temporary file left by an interrupted write is simply overwritten.
    writeFile(TtsDiskCacheIo::tempAudioPath(dir, kKey), QByteArray(9000, 't'));
    const auto path = download(kKey);
    ASSERT_TRUE(path);
    EXPECT_EQ(_server.requestCount(QStringLiteral("/api/tts")), 1);
    EXPECT_EQ(readFile(*path), body);
    EXPECT_FALSE(QFileInfo::exists(TtsDiskCacheIo::tempAudioPath(dir, kKey)));
}

TEST_F(TtsDiskCacheTest, TimingsRoundTripAndReplacement)
{
    EXPECT_FALSE(TtsDiskCache::readCachedTtsTimings(kKey));
    TtsDiskCache::writeCachedTtsTimings(kKey, QStringLiteral(R"({"timings":[{"s":"春"}]})"));
    EXPECT_EQ(TtsDiskCache::readCachedTtsTimings(kKey), QStringLiteral(R"({"timings":[{"s":"春"}]})"));
    TtsDiskCache::writeCachedTtsTimings(kKey, QStringLiteral(R"({"timings":[]})"));
    EXPECT_EQ(TtsDiskCache::readCachedTtsTimings(kKey), QStringLiteral(R"({"timings":[]})"));
    EXPECT_FALSE(QFileInfo::exists(TtsDiskCacheIo::tempTimingsPath(dir, kKey)));
    // Stored as UTF-8.
    EXPECT_EQ(readFile(TtsDiskCacheIo::timingsPath(dir, kKey)), QByteArray(R"({"timings":[]})"));
}

TEST_F(TtsDiskCacheTest, TimingsCountOnlyAbove5Bytes)
{
    TtsDiskCache::_cacheDir();
    // Five bytes does not count, while the six-byte file below is returned exactly as stored.
    writeFile(TtsDiskCacheIo::timingsPath(dir, kKey), "{}   ");
    EXPECT_FALSE(TtsDiskCache::readCachedTtsTimings(kKey));
    writeFile(TtsDiskCacheIo::timingsPath(dir, kKey), "{}    ");
    EXPECT_EQ(TtsDiskCache::readCachedTtsTimings(kKey), QStringLiteral("{}    "));
}

// Audio files of the given sizes (sparse, so no real disk is used), each a minute older
// than the next, the first the oldest; every file has a timings file.
QStringList makeSparseAudio(const QString &dir, const QList<qint64> &sizes)
{
    QStringList keys;
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // Each key is the index padded with zeros to 32 digits. File times start a day back and
        // add 60 s per index, so index 0 is the oldest.
        const QString key = QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0'));
        QFile audio(TtsDiskCacheIo::audioPath(dir, key));
        EXPECT_TRUE(audio.open(QIODevice::ReadWrite));
        EXPECT_TRUE(audio.resize(sizes[i]));
        EXPECT_TRUE(audio.setFileTime(base.addSecs(60 * i), QFileDevice::FileModificationTime));
        audio.close();
        TtsDiskCacheIo::writeCachedTtsTimingsImpl(dir, key, QStringLiteral(R"({"timings":[]})"));
        keys.append(key);
    }
    return keys;
}

qint64 audioTotal(const QString &dir)
{
    qint64 total = 0;
    for (const QFileInfo &info : QDir(dir).entryInfoList({QStringLiteral("*.mp3")}, QDir::Files))
        total += info.size();
    return total;
}

constexpr qint64 MiB = 1024 * 1024;

// Trimming starts above 300 MiB and stops at 240 MiB or less. After eight deletions, 301 − 56 =
// 245 MiB is still above 240, so a ninth file goes too.
TEST_F(TtsDiskCacheTest, TrimDeletesOldestAudioAndTheirTimingsDownTo240MiB)
{
    TtsDiskCache::_cacheDir();
    // 301 MiB in 43 files of 7 MiB.
    QList<qint64> sizes(43, 7 * MiB);
    const QStringList keys = makeSparseAudio(dir, sizes);
    ASSERT_EQ(audioTotal(dir), 301 * MiB);

    TtsDiskCacheIo::trimIfNeededImpl(dir);

    // 301 - 9 * 7 = 238 MiB: nine files go, the oldest nine.
    EXPECT_EQ(audioTotal(dir), 238 * MiB);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        const bool kept = i >= 9;
        EXPECT_EQ(QFileInfo::exists(TtsDiskCacheIo::audioPath(dir, keys[i])), kept);
        EXPECT_EQ(QFileInfo::exists(TtsDiskCacheIo::timingsPath(dir, keys[i])), kept);
    }
}

// 300 MiB is not above the limit, so nothing is deleted.
TEST_F(TtsDiskCacheTest, TrimLeavesExactly300MiBAlone)
{
    TtsDiskCache::_cacheDir();
    makeSparseAudio(dir, {150 * MiB, 150 * MiB});
    TtsDiskCacheIo::trimIfNeededImpl(dir);
    EXPECT_EQ(audioTotal(dir), 300 * MiB);
}

TEST_F(TtsDiskCacheTest, TrimCountsTemporaryAudioButNotTimings)
{
    TtsDiskCache::_cacheDir();
    const QStringList keys = makeSparseAudio(dir, {100 * MiB, 100 * MiB});
    // Timings never count, however large.
    QFile bigTimings(TtsDiskCacheIo::timingsPath(dir, keys[1]));
    ASSERT_TRUE(bigTimings.open(QIODevice::ReadWrite));
    ASSERT_TRUE(bigTimings.resize(500 * MiB));
    bigTimings.close();
    // The audio totals 200 MiB, under the limit, so the 500 MiB timings file triggers no deletion.
    TtsDiskCacheIo::trimIfNeededImpl(dir);
    EXPECT_EQ(audioTotal(dir), 200 * MiB);

    // A leftover temporary file does, and is the newest here.
    QFile temp(TtsDiskCacheIo::tempAudioPath(dir, kKey));
    ASSERT_TRUE(temp.open(QIODevice::ReadWrite));
    ASSERT_TRUE(temp.resize(101 * MiB + 1));
    temp.close();
    // Now 200 MiB plus 101 MiB + 1 byte is above 300 MiB. Deleting the oldest file, keys[0],
    // leaves 201 MiB + 1 byte, under 240, so keys[1] and the newer temporary file stay.
    TtsDiskCacheIo::trimIfNeededImpl(dir);
    EXPECT_FALSE(QFileInfo::exists(TtsDiskCacheIo::audioPath(dir, keys[0])));
    EXPECT_TRUE(QFileInfo::exists(TtsDiskCacheIo::audioPath(dir, keys[1])));
    EXPECT_TRUE(QFileInfo::exists(TtsDiskCacheIo::tempAudioPath(dir, kKey)));
}

TEST_F(TtsDiskCacheTest, DownloadStartsATrim)
{
    TtsDiskCache::_cacheDir();
    const QStringList keys = makeSparseAudio(dir, {301 * MiB});
    // The 301 MiB file plus the new 300-byte download is above the limit. The old file is the
    // oldest, so it goes with its timings, while the new audio stays.
    ASSERT_TRUE(download(kKey));
    // The trim runs after the download has answered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(TtsDiskCacheIo::audioPath(dir, keys[0])); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(TtsDiskCacheIo::timingsPath(dir, keys[0])));
    EXPECT_TRUE(QFileInfo::exists(TtsDiskCacheIo::audioPath(dir, kKey)));
}

} // namespace
