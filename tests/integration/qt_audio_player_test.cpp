/*
 * Exercises the Qt-backed audio player on a 600 ms fixture tone, played from a file and streamed
 * from a local HTTP server. Each player call takes a completion callback, which Outcome records.
 * Duration, position, completion and errors arrive as signals that QSignalSpy watches. The tests
 * cover starting, playback rate, failing to start, stop, replay, pause and resume, and a second
 * play call overriding a pending one. Every wait spins the event loop for up to 20 s, so the
 * player's asynchronous work runs while the test waits.
 */
#include "platform/qt_audio_player.h"
#include "support/holding_http_server.h"
#include "support/test_paths.h"

#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using verso::QtAudioPlayer;
using verso::test::HoldingHttpServer;

namespace {

// Collects one completion callback.
struct Outcome {
    // Empty until the callback runs. The callback captures this, so each Outcome must outlive the
    // call it was handed to.
    std::optional<bool> ok;
    verso::AudioPlayer::Completion callback()
    {
        return [this](bool value) { ok = value; };
    }
    bool wait() { return QTest::qWaitFor([this] { return ok.has_value(); }, 20000); }
};

// Waits until `spy` has seen `count` signals in all. QSignalSpy::wait() only counts a
// signal that comes after the call; a short tone can end in the same turn of the event
// loop that reports its start.
bool reaches(const QSignalSpy &spy, int count)
{
    return QTest::qWaitFor([&] { return spy.count() >= count; }, 20000);
}

// Resolved once, at static initialisation, from the fixture folder.
const QString kTone = verso::test::fixturePath(QStringLiteral("tone_600ms.mp3"));

// The real player on a 600 ms tone: it starts, reports the length and rising positions,
// and ends once, also without a sound card.
TEST(QtAudioPlayer, PlaysALocalFileToTheEnd)
{
    QtAudioPlayer player;
    QSignalSpy durations(&player, &verso::AudioPlayer::durationChanged);
    QSignalSpy positions(&player, &verso::AudioPlayer::positionChanged);
    QSignalSpy completed(&player, &verso::AudioPlayer::completed);
    QSignalSpy errors(&player, &verso::AudioPlayer::errorOccurred);
    Outcome started;
    player.playFile(kTone, started.callback());
    ASSERT_TRUE(started.wait());
    EXPECT_TRUE(*started.ok);
    ASSERT_TRUE(reaches(completed, 1));
    EXPECT_EQ(completed.count(), 1);
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_FALSE(durations.isEmpty());
    // Durations are in milliseconds: 400 is a loose lower bound for the 600 ms tone.
    EXPECT_GT(durations.last().at(0).toLongLong(), 400);
    ASSERT_GE(positions.count(), 2);
    // Starts below any real position, so a first report of 0 passes; after that, no report may go
    // back in time.
    qint64 previous = -1;
    for (const auto &report : positions) {
        EXPECT_GE(report.at(0).toLongLong(), previous);
        previous = report.at(0).toLongLong();
    }
}

// The recitation speed goes to the media player and stays for later sources; positions
// are still the tone's own time, which the highlight's word timings are in.
TEST(QtAudioPlayer, PlaysAtTheSpeechRateInMediaTime)
{
    // One slower and one faster rate, each set before any source, so the rate must survive
    // playFile and the end of playback.
    for (double rate : {0.75, 1.5}) {
        SCOPED_TRACE(rate);
        QtAudioPlayer player;
        player.setPlaybackRate(rate);
        auto *media = player.findChild<QMediaPlayer *>();
        ASSERT_NE(media, nullptr);
        EXPECT_EQ(media->playbackRate(), rate);
        QSignalSpy positions(&player, &verso::AudioPlayer::positionChanged);
        QSignalSpy completed(&player, &verso::AudioPlayer::completed);
        Outcome started;
        player.playFile(kTone, started.callback());
        ASSERT_TRUE(started.wait());
        EXPECT_TRUE(*started.ok);
        ASSERT_TRUE(reaches(completed, 1));
        EXPECT_EQ(media->playbackRate(), rate);
        ASSERT_FALSE(positions.isEmpty());
        // At 0.75 the tone takes about 800 ms of wall time (600 / 0.75). The last position must
        // still stay within 700, which shows positions are in media time.
        EXPECT_LE(positions.last().at(0).toLongLong(), 700);
    }
}

TEST(QtAudioPlayer, UnplayableSourcesFailToStart)
{
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.mp3"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 3000 bytes of one repeated byte, which is not valid audio. With the missing path, this gives
    // two ways to fail.
    file.write(QByteArray(3000, '\x5a'));
    file.close();
    for (const QString &path : {junk, dir.filePath(QStringLiteral("missing.mp3"))}) {
        SCOPED_TRACE(path.toStdString());
        QtAudioPlayer player;
        QSignalSpy errors(&player, &verso::AudioPlayer::errorOccurred);
        Outcome started;
        player.playFile(path, started.callback());
        ASSERT_TRUE(started.wait());
        // A failed start shows only as false in the callback; errorOccurred must stay silent.
        EXPECT_FALSE(*started.ok);
        EXPECT_TRUE(errors.isEmpty());
    }
}

TEST(QtAudioPlayer, StreamsAUrl)
{
    QFile tone(kTone);
    ASSERT_TRUE(tone.open(QIODevice::ReadOnly));
    const QByteArray bytes = tone.readAll();
    HoldingHttpServer server;
    ASSERT_TRUE(server.listen());
    // Every request gets the whole tone with an audio content type, whatever the path and query.
    server.setHandler([&](const QString &, const QUrlQuery &) {
        return HoldingHttpServer::Response{200, bytes, "audio/mpeg"};
    });
    QtAudioPlayer player;
    QSignalSpy completed(&player, &verso::AudioPlayer::completed);
    Outcome started;
    player.playUrl(QUrl(server.baseUrl() + QStringLiteral("/api/tts?lang=zh-CN&text=a")), started.callback());
    ASSERT_TRUE(started.wait());
    EXPECT_TRUE(*started.ok);
    EXPECT_TRUE(reaches(completed, 1));
}

TEST(QtAudioPlayer, StopEndsPlayingWithoutACompletion)
{
    QtAudioPlayer player;
    QSignalSpy completed(&player, &verso::AudioPlayer::completed);
    Outcome started;
    player.playFile(kTone, started.callback());
    ASSERT_TRUE(started.wait());
    ASSERT_TRUE(*started.ok);
    Outcome stopped;
    // stop reports through its own callback, and the tone must not then report completed.
    player.stop(stopped.callback());
    ASSERT_TRUE(stopped.wait());
    EXPECT_TRUE(*stopped.ok);
    // Longer than the tone: an end would have been reported by now.
    EXPECT_FALSE(completed.wait(1500));
}

// Three plays of one path: stopped, then run out, then run out again. Only the two that ran out
// report completed, so the count is 2, not 3.
TEST(QtAudioPlayer, PlaysTheSameFileAgainAfterStopAndAfterTheEnd)
{
    QtAudioPlayer player;
    QSignalSpy completed(&player, &verso::AudioPlayer::completed);
    Outcome first;
    player.playFile(kTone, first.callback());
    ASSERT_TRUE(first.wait());
    Outcome stopped;
    player.stop(stopped.callback());
    ASSERT_TRUE(stopped.wait());
    Outcome second;
    player.playFile(kTone, second.callback());
    ASSERT_TRUE(second.wait());
    EXPECT_TRUE(*second.ok);
    ASSERT_TRUE(reaches(completed, 1));
    Outcome third;
    player.playFile(kTone, third.callback());
    ASSERT_TRUE(third.wait());
    EXPECT_TRUE(*third.ok);
    ASSERT_TRUE(reaches(completed, 2));
    EXPECT_EQ(completed.count(), 2);
}

TEST(QtAudioPlayer, PauseAndResumeStillReachTheEnd)
{
    QtAudioPlayer player;
    QSignalSpy completed(&player, &verso::AudioPlayer::completed);
    Outcome started;
    player.playFile(kTone, started.callback());
    ASSERT_TRUE(started.wait());
    Outcome paused;
    // Paused right after the start is confirmed; resuming must still reach completed.
    player.pause(paused.callback());
    ASSERT_TRUE(paused.wait());
    EXPECT_TRUE(*paused.ok);
    Outcome resumed;
    player.resume(resumed.callback());
    ASSERT_TRUE(resumed.wait());
    EXPECT_TRUE(*resumed.ok);
    EXPECT_TRUE(reaches(completed, 1));
}

// The second playFile comes before the first has started. The first callback gets false, the
// second true, and only one completion is reported.
TEST(QtAudioPlayer, ANewSourceCancelsAPendingStart)
{
    QtAudioPlayer player;
    QSignalSpy completed(&player, &verso::AudioPlayer::completed);
    Outcome first;
    Outcome second;
    player.playFile(kTone, first.callback());
    player.playFile(kTone, second.callback());
    ASSERT_TRUE(first.wait());
    EXPECT_FALSE(*first.ok);
    ASSERT_TRUE(second.wait());
    EXPECT_TRUE(*second.ok);
    ASSERT_TRUE(reaches(completed, 1));
    EXPECT_EQ(completed.count(), 1);
}

} // namespace
