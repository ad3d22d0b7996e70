/*
 * Drives the speech service end to end against a loopback server and a scripted player, and checks
 * the log of state, section, progress and highlight changes that each recitation produces. The
 * fixture points the service's home folder and endpoint base at per-test values. It scripts the
 * server's answers through the failing, held and timings members. It builds each player through a
 * factory, and the player pointer always holds the latest one. Tests move time by hand: ticks come
 * from the manual ticker, and position, duration, completion and error reports come from the
 * scripted player, so the test orders every step while waitFor keeps the event loop running.
 */
#include "core/services/service_endpoints.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/services/tts_disk_cache_io.h"
#include "support/manual_ticker.h"
#include "support/scripted_audio_player.h"
#include "support/holding_http_server.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using verso::KaraokeHighlight;
using verso::PoemPlaybackState;
using verso::VersoTtsService;
using verso::test::ManualTickerSource;
using verso::test::ScriptedAudioPlayer;
using verso::test::HoldingHttpServer;

namespace {

// Language tag every service test speaks in. It is also part of each cache file's key, so
// cacheFile must be given the same tag.
const QString kZh = QStringLiteral("zh-CN");
// Log of a fresh one-piece playPoem: the poem section, loading from 15, then playing at 100
// because one of one pieces is done, then a highlight of the first character. The 0-1 spans only
// fit a single-character text such as the "春" the tests play after it.
const QStringList kOnePieceStart = {"section=poem", "state=loading", "progress=15", "state=playing",
                                    "progress=100", "highlight=poem:0-1:0-1"};

bool waitFor(const std::function<bool()> &condition)
{
    // qWaitFor processes events between checks, so queued replies and signals land while waiting.
    // It gives up after ten seconds and returns false, which each caller turns into a failed
    // assertion.
    return QTest::qWaitFor(condition, 10000);
}

// A service with a scripted player and a hand-driven ticker, talking to a loopback
// speech service whose answers each test scripts. Every change of an observable value
// is logged as one line.
class TtsServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_home.isValid());
        // The service resolves its cache folder from this variable (see cacheDir), so each test
        // writes under its own temporary folder and starts with an empty cache.
        qputenv("VERSO_HOME_ROOT", _home.path().toUtf8());
        ASSERT_TRUE(server.listen());
        // Points every service URL at the loopback server; TearDown clears it again.
        ASSERT_TRUE(verso::ServiceEndpoints::setBaseUrlOverride(server.baseUrl()));
        // Answers by path and by the decoded text parameter. Failing texts get a 500 from the
        // audio path. Held texts get their 300 bytes only when the test releases them. The timings
        // path answers only for texts with an entry, and anything else gets a 404.
        server.setHandler([this](const QString &path, const QUrlQuery &query) {
            const QString text = query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
            if (path == QLatin1String("/api/tts")) {
                if (failing.contains(text))
                    return HoldingHttpServer::Response{500, "failed"};
                return HoldingHttpServer::Response{200, QByteArray(300, 'A'), "audio/mpeg",
                                                    held.contains(text)};
            }
            if (path == QLatin1String("/api/tts-timings") && timings.contains(text))
                return HoldingHttpServer::Response{200, timings.value(text).toUtf8(), "application/json"};
            return HoldingHttpServer::Response{404, "none"};
        });
        service = makeService();
    }

    void TearDown() override
    {
        // The service goes first, while the server and the home folder are still alive. Clearing
        // the override and the variable afterwards keeps them out of tests that do not use this
        // fixture.
        service.reset();
        verso::ServiceEndpoints::setBaseUrlOverride(QString());
        qunsetenv("VERSO_HOME_ROOT");
    }

    std::unique_ptr<VersoTtsService> makeService()
    {
        // The service calls this factory whenever it wants a player and owns what it returns. Each
        // call replaces the raw player pointer, which stays null until the first call.
        auto created = std::make_unique<VersoTtsService>(
            [this] {
                auto p = std::make_unique<ScriptedAudioPlayer>();
                player = p.get();
                return p;
            },
            &ticker);
        VersoTtsService *s = created.get();
        // Each observable gets its own log line, in the order the signals fire, so tests can
        // compare whole sequences.
        QObject::connect(s, &VersoTtsService::stateChanged, s, [this](PoemPlaybackState state) {
            log.append(QStringLiteral("state=") + verso::stateName(state));
        });
        QObject::connect(s, &VersoTtsService::sectionChanged, s, [this](const QString &section) {
            log.append(QStringLiteral("section=") + section);
        });
        QObject::connect(s, &VersoTtsService::progressChanged, s, [this](int progress) {
            log.append(QStringLiteral("progress=%1").arg(progress));
        });
        // Logged as section:chunkStart-chunkEnd:start-end, where the chunk is the spoken piece and
        // start-end are the lit characters. For example, translation:2-222:2-3 is the first
        // character of the piece spanning 2 to 222.
        QObject::connect(s, &VersoTtsService::highlightChanged, s, [this, s] {
            const auto h = s->highlight();
            log.append(h ? QStringLiteral("highlight=%1:%2-%3:%4-%5")
                               .arg(h->section).arg(h->chunkStart).arg(h->chunkEnd).arg(h->start).arg(h->end)
                         : QStringLiteral("highlight=null"));
        });
        return created;
    }

    // The folder the service caches into, derived from the home root set in SetUp.
    QString cacheDir() const { return _home.path() + QStringLiteral("/appdata/verso_tts_cache"); }

    // Path of one cached file for a text: the audio by default, or the word timings when the
    // suffix is ".timings.json".
    QString cacheFile(const QString &lang, const QString &text, const char *suffix = ".mp3") const
    {
        return _home.path() + QStringLiteral("/appdata/verso_tts_cache/")
               + VersoTtsService::_diskKeyFor(lang, text) + QLatin1String(suffix);
    }

    bool waitForState(PoemPlaybackState state)
    {
        return waitFor([&] { return service->state() == state; });
    }

    // Starts a one-piece recitation of `text` and waits until it plays. A step that an
    // earlier call left queued, or that ignored its session, runs before this one does
    // (the player answers in order), so what it wrongly did shows in the log and calls.
    void playUntilPlaying(const QString &text)
    {
        service->playPoem(kZh, text);
        ASSERT_TRUE(waitFor([&] { return service->state() == PoemPlaybackState::playing; }));
    }

    // Returns the lines so far and empties the log, so each check covers only what happened since
    // the previous one.
    QStringList takeLog() { return std::exchange(log, {}); }

    HoldingHttpServer server;
    ManualTickerSource ticker;
    ScriptedAudioPlayer *player = nullptr;
    std::unique_ptr<VersoTtsService> service;
    QStringList log;
    QStringList failing;
    QStringList held;
    QHash<QString, QString> timings;

private:
    QTemporaryDir _home;
};

TEST_F(TtsServiceTest, ThreePiecesWalkTheStateTableAndPrefetch)
{
    // Pieces: "甲。" (0, 2), 220 × "乙" (2, 222), 80 × "乙" (222, 302).
    const QString text = QStringLiteral("甲。") + QStringLiteral("乙").repeated(300);
    const QString second = QStringLiteral("乙").repeated(220);
    const QString third = QStringLiteral("乙").repeated(80);
    // speak splits the text into three pieces, and each piece that plays adds its share of
    // progress. The first piece therefore logs 33 once it plays, after loading began at 15.
    service->speak(text, QStringLiteral("translation"), kZh);
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    EXPECT_EQ(takeLog(), QStringList({"section=translation", "state=loading", "progress=15",
                                      "state=playing", "progress=33",
                                      "highlight=translation:0-2:0-1"}));
    // The service stops the player before each new recitation, then plays the piece from its cache
    // file rather than streaming it.
    EXPECT_EQ(player->calls, QStringList({"stop", "playFile:" + cacheFile(kZh, QStringLiteral("甲。"))}));
    // The next piece is fetched while this one plays.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(cacheFile(kZh, second)); }));

    // Completing piece 1 starts piece 2 from the file prefetched above. Its loading progress
    // begins at its share, 2 of 3 = 67. Playing it also means 67, so no further progress line is
    // logged.
    player->reportCompleted();
    ASSERT_TRUE(waitFor([&] { return log.contains(QStringLiteral("state=playing")); }));
    EXPECT_EQ(takeLog(), QStringList({"state=loading", "progress=67", "state=playing",
                                      "highlight=translation:2-222:2-3"}));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(cacheFile(kZh, third)); }));

    player->reportCompleted();
    ASSERT_TRUE(waitFor([&] { return log.contains(QStringLiteral("state=playing")); }));
    // A later piece's loading progress starts at its own share, clamped to 92.
    EXPECT_EQ(takeLog(), QStringList({"state=loading", "progress=92", "state=playing",
                                      "progress=100", "highlight=translation:222-302:222-223"}));

    // Completing the last piece ends the session, and every value returns to its idle default.
    player->reportCompleted();
    ASSERT_TRUE(waitForState(PoemPlaybackState::idle));
    EXPECT_EQ(takeLog(), QStringList({"state=idle", "section=", "progress=0", "highlight=null"}));
    EXPECT_EQ(service->section(), QString());
    EXPECT_EQ(service->progress(), 0);
    EXPECT_FALSE(service->highlight());
    // Each piece's audio was downloaded exactly once.
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/tts")), 3);
}

TEST_F(TtsServiceTest, BlankTextDoesNothing)
{
    // Whitespace-only text is rejected before any signal, download or player creation, so the
    // factory is never called and player stays null.
    service->speak(QStringLiteral(" \n\t "), QStringLiteral("poem"), kZh);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(service->state(), PoemPlaybackState::idle);

    // The next recitation starts from a clean slate: the blank one left nothing behind.
    playUntilPlaying(QStringLiteral("春"));
    EXPECT_EQ(takeLog(), kOnePieceStart);
    EXPECT_EQ(player->calls, QStringList({"stop", "playFile:" + cacheFile(kZh, QStringLiteral("春"))}));
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/tts")), 1);
}

TEST_F(TtsServiceTest, LoadingProgressCreepsTo92UntilPlaying)
{
    const QString text = QStringLiteral("春眠不觉晓");
    // Holding the reply keeps the piece loading, so its progress can be stepped tick by tick.
    held.append(text);
    service->playPoem(kZh, text);
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(service->state(), PoemPlaybackState::loading);
    EXPECT_EQ(service->section(), QStringLiteral("poem"));
    EXPECT_EQ(ticker.lastInterval(), std::chrono::milliseconds(220));
    QList<int> seen{service->progress()};
    // Each 220 ms tick adds 7. Eleven ticks take 15 to 92, and the last two ticks show that
    // progress stays there until the piece plays.
    for (int i = 0; i < 13; ++i) {
        ticker.tick();
        seen.append(service->progress());
    }
    EXPECT_EQ(seen, QList<int>({15, 22, 29, 36, 43, 50, 57, 64, 71, 78, 85, 92, 92, 92}));

    server.releaseHeld();
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    EXPECT_EQ(service->progress(), 100);
    // Playing stops the ticker, so a stray tick can no longer move progress off 100.
    EXPECT_EQ(ticker.liveCount(), 0);
    ticker.tick();
    EXPECT_EQ(service->progress(), 100);
}

TEST_F(TtsServiceTest, PauseDuringLoadingThenThePieceStartsPlaying)
{
    const QString text = QStringLiteral("春眠不觉晓");
    held.append(text);
    service->playPoem(kZh, text);
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    // Pausing while loading still reaches the player and stops the creeping ticker, which freezes
    // progress where it was.
    service->pause();
    ASSERT_TRUE(waitForState(PoemPlaybackState::paused));
    EXPECT_TRUE(player->calls.contains(QStringLiteral("pause")));
    EXPECT_EQ(ticker.liveCount(), 0);
    const int progress = service->progress();
    ticker.tick();
    EXPECT_EQ(service->progress(), progress);

    // The download landing after the pause still starts the piece: the pause does not end the
    // session.
    server.releaseHeld();
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
}

TEST_F(TtsServiceTest, PauseAndResumeWhilePlaying)
{
    service->playPoem(kZh, QStringLiteral("春眠不觉晓"));
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    const qsizetype before = player->calls.size();
    // Resume without a pause does nothing; the pause after it is the player's next call.
    service->resume();
    EXPECT_EQ(service->state(), PoemPlaybackState::playing);
    service->pause();
    ASSERT_TRUE(waitForState(PoemPlaybackState::paused));
    // A second pause while paused is ignored; the resume after it is the next call.
    service->pause();
    EXPECT_EQ(service->state(), PoemPlaybackState::paused);
    service->resume();
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    // Only two calls reached the player after playback started, so the redundant resume and pause
    // never touched it.
    EXPECT_EQ(player->calls.mid(before), QStringList({"pause", "resume"}));
}

TEST_F(TtsServiceTest, ResumeWhenIdleDoesNothing)
{
    // With no session, resume and pause change nothing and create no player.
    service->resume();
    service->pause();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(service->state(), PoemPlaybackState::idle);
    playUntilPlaying(QStringLiteral("春"));
    EXPECT_EQ(takeLog(), kOnePieceStart);
    EXPECT_FALSE(player->calls.contains(QStringLiteral("pause")));
    EXPECT_FALSE(player->calls.contains(QStringLiteral("resume")));
}

TEST_F(TtsServiceTest, StopMidPieceResetsEverythingAndIgnoresLateReports)
{
    service->playPoem(kZh, QStringLiteral("春眠不觉晓，处处闻啼鸟。"));
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    // A known duration lets the position move the highlight, which gives stop a non-null highlight
    // to clear.
    player->reportDuration(1000);
    player->reportPosition(500);
    ASSERT_TRUE(service->highlight());
    takeLog();

    service->stop();
    ASSERT_TRUE(waitForState(PoemPlaybackState::idle));
    EXPECT_EQ(takeLog(), QStringList({"state=idle", "section=", "progress=0", "highlight=null"}));
    EXPECT_EQ(player->calls.last(), QStringLiteral("stop"));

    // Reports that were still on their way change nothing, now or when the next
    // recitation starts.
    const qsizetype before = player->calls.size();
    // The scripted player still delivers these after stop. They belong to the stopped session and
    // must reach none of the values.
    player->reportPosition(700);
    player->reportCompleted();
    EXPECT_TRUE(log.isEmpty());
    playUntilPlaying(QStringLiteral("春"));
    EXPECT_EQ(takeLog(), kOnePieceStart);
    EXPECT_EQ(player->calls.mid(before), QStringList({"stop", "playFile:" + cacheFile(kZh, QStringLiteral("春"))}));
}

TEST_F(TtsServiceTest, SecondSpeakWhileFirstIsLoadingKeepsTheFirstOutOfPlay)
{
    const QString first = QStringLiteral("春眠不觉晓");
    const QString second = QStringLiteral("处处闻啼鸟");
    held.append(first);
    service->playPoem(kZh, first);
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));

    // speak replaces the held session at once. The second text is not held, so it plays while the
    // first download still waits.
    service->speak(second, QStringLiteral("char"), kZh);
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    EXPECT_EQ(service->section(), QStringLiteral("char"));
    takeLog();

    // The first session's download still completes into the cache...
    server.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(cacheFile(kZh, first)); }));
    // ...but nothing of it is played and none of its steps touch the values: the second
    // recitation plays to its end undisturbed.
    player->reportCompleted();
    ASSERT_TRUE(waitForState(PoemPlaybackState::idle));
    // There are two stops, one per started session, and a single playFile: the first text's cached
    // file never reached the player.
    EXPECT_EQ(player->calls, QStringList({"stop", "stop", "playFile:" + cacheFile(kZh, second)}));
    EXPECT_EQ(takeLog(), QStringList({"state=idle", "section=", "progress=0", "highlight=null"}));
}

TEST_F(TtsServiceTest, StopWhileLoadingPlaysNothingLater)
{
    const QString text = QStringLiteral("春眠不觉晓");
    held.append(text);
    service->playPoem(kZh, text);
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    service->stop();
    ASSERT_TRUE(waitForState(PoemPlaybackState::idle));
    server.releaseHeld();
    // Waiting for the file makes sure the released reply has been handled before the next
    // recitation starts.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(cacheFile(kZh, text)); }));
    takeLog();
    playUntilPlaying(QStringLiteral("春"));
    EXPECT_EQ(takeLog(), kOnePieceStart);
    // Only one play call was ever made, so the stopped session's audio never reached the player.
    EXPECT_EQ(player->count(QStringLiteral("play")), 1);
    EXPECT_EQ(player->calls.last(), "playFile:" + cacheFile(kZh, QStringLiteral("春")));
}

TEST_F(TtsServiceTest, PieceWhoseDownloadFailsIsStreamedThenSkipped)
{
    // Pieces: "坏。" (0, 2) fails to download and to stream; 200 × "乙" (2, 202) plays.
    const QString text = QStringLiteral("坏。") + QStringLiteral("乙").repeated(200);
    // The server answers 500 for this piece, so nothing is cached for it and the service turns to
    // the streaming URL for the same text.
    failing.append(QStringLiteral("坏。"));
    service->speak(text, QStringLiteral("appreciation"), kZh);
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    // There is exactly one stream attempt, for the failed piece. The second piece then plays with
    // progress 100, its own share of two pieces.
    EXPECT_EQ(player->count(QStringLiteral("playUrl:")), 1);
    EXPECT_TRUE(player->calls.contains(QStringLiteral("playUrl:") + VersoTtsService::_neuralTtsUrl(QStringLiteral("坏。"), kZh)));
    EXPECT_EQ(service->highlight()->chunkStart, 2);
    EXPECT_EQ(service->progress(), 100);
    EXPECT_FALSE(QFileInfo::exists(cacheFile(kZh, QStringLiteral("坏。"))));

    player->reportCompleted();
    ASSERT_TRUE(waitForState(PoemPlaybackState::idle));
}

TEST_F(TtsServiceTest, OnlyPieceFailingEndsTheSession)
{
    failing.append(QStringLiteral("坏"));
    // With no other piece to try, the failure ends the session as if it had finished.
    service->speak(QStringLiteral("坏"), QStringLiteral("char"), kZh);
    ASSERT_TRUE(waitFor([&] { return log.contains(QStringLiteral("state=idle")); }));
    EXPECT_EQ(service->section(), QString());
    EXPECT_EQ(service->progress(), 0);
}

TEST_F(TtsServiceTest, PlaybackErrorAfterStartSkipsToTheNextPiece)
{
    const QString text = QStringLiteral("甲。") + QStringLiteral("乙").repeated(200);
    service->speak(text, QStringLiteral("translation"), kZh);
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    // An error during play moves on the way a completion does: the first error starts piece 2
    // (chunkStart 2), and the second error, on the last piece, ends the session.
    player->reportError();
    ASSERT_TRUE(waitFor([&] { return service->highlight() && service->highlight()->chunkStart == 2; }));
    player->reportError();
    ASSERT_TRUE(waitForState(PoemPlaybackState::idle));
}

TEST_F(TtsServiceTest, PositionReportsWalkTheHighlightForwardWithoutTimings)
{
    const QString text = QStringLiteral("春眠不觉晓，处处闻啼鸟。");
    service->playPoem(kZh, text);
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    // No position counts before a duration is known.
    player->reportPosition(600);
    EXPECT_EQ(service->highlight()->start, 0);

    player->reportDuration(1200);
    takeLog();
    QList<int> starts;
    QObject::connect(service.get(), &VersoTtsService::highlightChanged, service.get(),
                     [&] { starts.append(service->highlight()->start); });
    // Twelve characters over 1200 ms, with each 20 ms step reported twice so that a duplicate
    // cannot add an entry. Index 0 is missing because it was already lit when play began, and 5
    // and 11 are the two punctuation marks.
    for (int p = 0; p <= 1200; p += 20) {
        player->reportPosition(p);
        player->reportPosition(p); // a repeated position publishes nothing new
    }
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
    EXPECT_EQ(std::adjacent_find(starts.begin(), starts.end()), starts.end());
    // Every character but the punctuation is lit, in order.
    EXPECT_EQ(starts, QList<int>({1, 2, 3, 4, 6, 7, 8, 9, 10}));
}

// The speech rate reaches the player of every piece, clamped to 0.75..1.5; positions stay
// in the piece's own time, so the highlight walks the same characters at every rate.
TEST_F(TtsServiceTest, SpeechRateReachesThePlayerAndTheHighlightKeepsStep)
{
    const QString text = QStringLiteral("春眠不觉晓，处处闻啼鸟。");
    QList<QList<int>> walks;
    for (double rate : {0.75, 1.0, 1.5}) {
        SCOPED_TRACE(rate);
        // Set before playPoem so that the new piece's player gets the rate from its start.
        service->setSpeechRate(rate);
        service->playPoem(kZh, text);
        ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
        ASSERT_FALSE(player->rates.isEmpty());
        EXPECT_EQ(player->rates.last(), rate);
        // The same 1200 ms duration is used at every rate. Positions are in piece time, not wall
        // time, so the walks must match.
        player->reportDuration(1200);
        QList<int> starts;
        const QMetaObject::Connection c = QObject::connect(service.get(), &VersoTtsService::highlightChanged,
                                                           service.get(), [&] { starts.append(service->highlight()->start); });
        for (int p = 0; p <= 1200; p += 20)
            player->reportPosition(p);
        // The lambda holds a reference to starts, which goes out of scope with this iteration, so
        // it must be cut off here.
        QObject::disconnect(c);
        walks.append(starts);
        service->stop();
        ASSERT_TRUE(waitForState(PoemPlaybackState::idle));
    }
    EXPECT_EQ(walks.at(0), walks.at(1));
    EXPECT_EQ(walks.at(2), walks.at(1));
    // NaN lies in no range and falls back to the normal rate 1.0. A value of 1.25 is inside the
    // range and passes unchanged.
    const std::pair<double, double> clamps[] = {{3.0, 1.5}, {0.1, 0.75}, {std::nan(""), 1.0}, {1.25, 1.25}};
    for (const auto &[asked, applied] : clamps) {
        service->setSpeechRate(asked);
        EXPECT_EQ(service->speechRate(), applied);
        EXPECT_EQ(player->rates.last(), applied); // at once, not only for the next piece
    }
}

TEST_F(TtsServiceTest, WordTimingsDriveTheHighlightAndAreCached)
{
    const QString text = QStringLiteral("春眠不觉晓，处处闻啼鸟。");
    timings.insert(text, QStringLiteral(R"({"timings":[{"t":0,"d":500,"s":"春眠不觉晓"},)"
                                        R"({"t":600,"d":500,"s":"处处闻啼鸟"}]})"));
    // The audio waits until the timings have landed, so the piece starts with its words
    // known and asks for them once; a second request still on its way would be counted
    // against the cached runs below.
    held.append(text);
    service->playPoem(kZh, text);
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(cacheFile(kZh, text, ".timings.json")); }));
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    // Emptying held before releasing means a later request for the same text would be answered at
    // once.
    held.clear();
    server.releaseHeld();
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    player->reportDuration(1200);
    // 135 ms into the 500 ms second word: its second of five characters.
    player->reportPosition(700);
    EXPECT_EQ(service->highlight()->start, 7);
    EXPECT_EQ(service->highlight()->end, 8);
    player->reportCompleted();
    ASSERT_TRUE(waitForState(PoemPlaybackState::idle));
    // Recorded after the first run, so the later runs can be shown to add no timing requests.
    const int timingRequests = server.requestCount(QStringLiteral("/api/tts-timings"));

    // Again on the same service: memory. On a fresh service: the disk. No network.
    service->playPoem(kZh, text);
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    player->reportDuration(1200);
    player->reportPosition(700);
    EXPECT_EQ(service->highlight()->start, 7);
    service->stop();
    ASSERT_TRUE(waitForState(PoemPlaybackState::idle));

    // A fresh service has an empty memory cache, so this run must read both the timings and the
    // audio from the files written above.
    service = makeService();
    service->playPoem(kZh, text);
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    player->reportDuration(1200);
    // 100 ms into the first 500 ms word of five characters lands on its second character, index 1.
    player->reportPosition(100);
    EXPECT_EQ(service->highlight()->start, 1);
    player->reportPosition(700);
    EXPECT_EQ(service->highlight()->start, 7);
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/tts-timings")), timingRequests);
    // One audio download serves all three recitations.
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/tts")), 1);
}

TEST_F(TtsServiceTest, WithTimingsPositionsCountBeforeTheDurationIsKnown)
{
    const QString text = QStringLiteral("春眠不觉晓");
    timings.insert(text, QStringLiteral(R"({"timings":[{"t":0,"d":100,"s":"春"},{"t":100,"d":100,"s":"眠"}]})"));
    service->playPoem(kZh, text);
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    // Until the timings land a position without a duration moves nothing; once they have,
    // 120 ms is inside the second word.
    ASSERT_TRUE(waitFor([&] {
        player->reportPosition(120);
        return service->highlight() && service->highlight()->start == 1;
    }));
    EXPECT_TRUE(QFileInfo::exists(cacheFile(kZh, text, ".timings.json")));
}

TEST_F(TtsServiceTest, UnusableTimingsOnDiskAreFetchedAgainAndReplaced)
{
    const QString text = QStringLiteral("春眠");
    const QString good = QStringLiteral(R"({"timings":[{"t":0,"d":400,"s":"春眠"}]})");
    timings.insert(text, good);
    // A well-formed JSON file that is not an object holding timings counts as unusable, so the
    // service must fetch the timings again.
    verso::TtsDiskCacheIo::writeCachedTtsTimingsImpl(
        cacheDir(), VersoTtsService::_diskKeyFor(kZh, text), QStringLiteral("[1,2,3]"));
    service->playPoem(kZh, text);
    ASSERT_TRUE(waitForState(PoemPlaybackState::playing));
    // Polls until the disk file holds exactly the server's body, which proves the bad file was
    // overwritten.
    ASSERT_TRUE(waitFor([&] {
        QFile file(cacheFile(kZh, text, ".timings.json"));
        return file.open(QIODevice::ReadOnly) && file.readAll() == good.toUtf8();
    }));
}

} // namespace
