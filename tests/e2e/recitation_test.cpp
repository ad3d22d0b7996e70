// Recitation end to end: the companion service on a free loopback port, the real speech
// cache and the real Qt Multimedia player, driven through the service and through
// "verso-cli speak".
#include "core/services/service_endpoints.h"
#include "core/services/tts/verso_tts_service.h"
#include "platform/qt_audio_player.h"
#include "support/service_process.h"
#include "support/test_paths.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using verso::PoemPlaybackState;
using verso::VersoTtsService;
using verso::test::ServiceProcess;

namespace {

// Twelve characters in two clauses, each ending in full-width punctuation; the cache file names,
// the speak run and the highlight checks all use this one text.
const QString kPoem = QStringLiteral("春眠不觉晓，处处闻啼鸟。");

// Counts "GET /api/tts" entries in the service log; a rise between two recitations means the
// service was asked again rather than a cache answering.
int speechRequests(const ServiceProcess &service)
{
    return int(service.log().count("GET /api/tts"));
}

class RecitationTest : public ::testing::Test {
protected:
    // Each case gets its own home root and service; the home root is set before anything can touch
    // the speech cache, and the base URL override sends every speech request to this service.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("VERSO_HOME_ROOT", home.path().toUtf8());
        ASSERT_TRUE(service.start()) << service.errorString().toStdString();
        ASSERT_TRUE(verso::ServiceEndpoints::setBaseUrlOverride(service.baseUrlText()));
    }
    // Clears the override and the variable so the next case does not reach a stopped service or a
    // deleted home.
    void TearDown() override
    {
        verso::ServiceEndpoints::setBaseUrlOverride(QString());
        qunsetenv("VERSO_HOME_ROOT");
    }

    // Where the cached speech must land: home/appdata/verso_tts_cache/ plus a key computed by the
    // service's own function from language and text, plus the suffix.
    QString cacheFile(const char *suffix) const
    {
        return home.path() + QStringLiteral("/appdata/verso_tts_cache/")
               + VersoTtsService::_diskKeyFor(QStringLiteral("zh-CN"), kPoem) + QLatin1String(suffix);
    }

    QTemporaryDir home;
    ServiceProcess service;
};

// The sequence of states reported and the start offset of each highlight, in arrival order.
struct Recording {
    QList<PoemPlaybackState> states;
    QList<int> highlightStarts;
};

Recording recite(VersoTtsService &tts)
{
    Recording recording;
    // The lambdas capture the local recording by reference, so the connections are tied to this
    // context and end when recite returns, before a later call reuses the same service.
    QObject context;
    QObject::connect(&tts, &VersoTtsService::stateChanged, &context,
                     [&](PoemPlaybackState state) { recording.states.append(state); });
    QObject::connect(&tts, &VersoTtsService::highlightChanged, &context, [&] {
        // An empty highlight, as when it is cleared, adds nothing.
        if (const auto highlight = tts.highlight())
            recording.highlightStarts.append(highlight->start);
    });
    tts.playPoem(QStringLiteral("zh-CN"), kPoem);
    // Waits up to a minute for the last reported state to be idle; a timeout is recorded as a
    // failure but the partial recording is still returned.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !recording.states.isEmpty() && recording.states.last() == PoemPlaybackState::idle; },
        60000));
    return recording;
}

TEST_F(RecitationTest, PoemRecitesThroughTheRealPlayerAndIsCachedForTheNextTime)
{
    // The factory gives the service a real QtAudioPlayer.
    VersoTtsService tts([] { return std::make_unique<verso::QtAudioPlayer>(); }, nullptr);
    const Recording first = recite(tts);
    EXPECT_EQ(first.states, QList<PoemPlaybackState>({PoemPlaybackState::loading,
                                                      PoemPlaybackState::playing,
                                                      PoemPlaybackState::idle}));
    // Highlights start at 0, never move back and end further on, and are cleared once the
    // recitation is idle.
    ASSERT_GE(first.highlightStarts.size(), 2);
    EXPECT_EQ(first.highlightStarts.first(), 0);
    EXPECT_TRUE(std::is_sorted(first.highlightStarts.begin(), first.highlightStarts.end()));
    EXPECT_GT(first.highlightStarts.last(), first.highlightStarts.first());
    EXPECT_FALSE(tts.highlight());
    // The size floors tell real audio and timings on disk from empty or truncated files.
    EXPECT_GT(QFileInfo(cacheFile(".mp3")).size(), 200);
    EXPECT_GT(QFileInfo(cacheFile(".timings.json")).size(), 5);

    // Baseline for the cache checks: a second recitation on the same object and a third on a fresh
    // one must each add no speech request.
    const int requests = speechRequests(service);
    EXPECT_GE(requests, 2); // the audio and its timings
    const Recording second = recite(tts);
    EXPECT_EQ(second.states, first.states);
    EXPECT_EQ(speechRequests(service), requests);

    // A fresh service (empty memory) still finds audio and timings on disk.
    VersoTtsService fresh([] { return std::make_unique<verso::QtAudioPlayer>(); }, nullptr);
    const Recording third = recite(fresh);
    EXPECT_EQ(third.states, first.states);
    EXPECT_EQ(speechRequests(service), requests);
}

TEST_F(RecitationTest, CliSpeakPrintsEveryChangeAndEndsIdle)
{
    QProcess cli;
    // The child gets the test's home root through its environment and the service address through
    // --service-url.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VERSO_HOME_ROOT"), home.path());
    cli.setProcessEnvironment(environment);
    cli.start(verso::test::buildPath(QStringLiteral("verso-cli")),
              {QStringLiteral("speak"), QStringLiteral("--service-url=") + service.baseUrlText(),
               QStringLiteral("--lang"), QStringLiteral("zh-CN"), kPoem});
    ASSERT_TRUE(cli.waitForFinished(90000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

    // Each non-blank stdout line is one JSON object describing a single change.
    QList<QJsonObject> lines;
    for (const QByteArray &line : cli.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    ASSERT_GE(lines.size(), 8);
    // The run must begin with section poem, loading and progress 15, and end with idle, an empty
    // section, progress 0 and a null highlight.
    EXPECT_EQ(lines.first(), QJsonObject({{"section", "poem"}}));
    EXPECT_EQ(lines.at(1), QJsonObject({{"state", "loading"}}));
    EXPECT_EQ(lines.at(2), QJsonObject({{"progress", 15}}));
    const QList<QJsonObject> ending = lines.mid(lines.size() - 4);
    EXPECT_EQ(ending, QList<QJsonObject>({QJsonObject{{"state", "idle"}}, QJsonObject{{"section", ""}},
                                          QJsonObject{{"progress", 0}},
                                          QJsonObject{{"highlight", QJsonValue::Null}}}));
    QList<int> starts;
    // Every highlight spans one character inside one chunk covering the whole poem, 0 to 12;
    // starts never go back and never land on ， or 。.
    for (const QJsonObject &line : lines) {
        const QJsonValue highlight = line.value(QStringLiteral("highlight"));
        if (!highlight.isObject())
            continue;
        const QJsonObject h = highlight.toObject();
        EXPECT_EQ(h.value(QStringLiteral("section")).toString(), QStringLiteral("poem"));
        EXPECT_EQ(h.value(QStringLiteral("chunkStart")).toInt(), 0);
        EXPECT_EQ(h.value(QStringLiteral("chunkEnd")).toInt(), kPoem.size());
        EXPECT_EQ(h.value(QStringLiteral("end")).toInt(), h.value(QStringLiteral("start")).toInt() + 1);
        starts.append(h.value(QStringLiteral("start")).toInt());
    }
    ASSERT_GE(starts.size(), 2);
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
    for (const int start : starts)
        EXPECT_FALSE(VersoTtsService::isHighlightPunctuation(kPoem.at(start)));
}

// Writes the input and closes stdin so commands that read it see the end; expects exit code 0 and
// returns stdout without surrounding whitespace.
QByteArray runCli(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess cli;
    cli.start(verso::test::buildPath(QStringLiteral("verso-cli")), arguments);
    cli.write(input);
    cli.closeWriteChannel();
    EXPECT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    return cli.readAllStandardOutput().trimmed();
}

TEST(RecitationCli, TextRules)
{
    const QString corpus = QStringLiteral("--corpus=") + verso::test::fixturePath(QStringLiteral("corpus_small.json"));
    const QString locales = QStringLiteral("--locales=") + verso::test::fixturePath(QStringLiteral("locales_detection.json"));
    struct Case {
        const char *name;
        QStringList arguments;
        QByteArray input;
        QByteArray expected;
    };
    // Outputs are compared as exact text; e.g. chunks trims "  Moonlight before my bed.\n" to 24
    // characters (end 24), and the spoken title 静夜思，李白。 takes 7 characters, so the first line
    // starts at 7 and the second at 7 + 6 = 13.
    const QList<Case> cases = {
        {"cache key", {QStringLiteral("tts-key"), QStringLiteral("zh-CN"), QStringLiteral("abc")}, {},
         R"({"key":"41707c65fe1348756494d1f772cd47c5"})"},
        {"pieces of a short text on stdin", {QStringLiteral("chunks"), QStringLiteral("--section"), QStringLiteral("translation")},
         "  Moonlight before my bed.\n", R"([{"end":24,"start":0,"text":"Moonlight before my bed."}])"},
        {"blank stdin gives no pieces", {QStringLiteral("chunks"), QStringLiteral("--section"), QStringLiteral("poem")},
         " \n", "[]"},
        {"spoken text", {QStringLiteral("spoken"), QStringLiteral("--poem"), QStringLiteral("fixture-one"),
                         QStringLiteral("--locale"), QStringLiteral("zh-CN"), corpus, locales}, {},
         R"({"lineOffsets":[7,13],"text":"静夜思，李白。床前明月光，疑是地上霜。"})"},
        {"clauses", {QStringLiteral("clauses"), QStringLiteral("--poem"), QStringLiteral("fixture-1"),
                     QStringLiteral("--locale"), QStringLiteral("zh-TW"), corpus, locales}, {},
         R"([{"startOffset":7,"text":"床前明月光，"},{"startOffset":13,"text":"疑是地上霜。"}])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runCli(c.arguments, c.input).toStdString(), c.expected.toStdString());
    }
}

TEST(RecitationCli, BadInputIsRefused)
{
    // Covers blank text, a speak without --lang, an unknown option, a key request without text,
    // chunks without a section, an unknown poem and clauses without a locale.
    const QList<QStringList> cases = {
        {QStringLiteral("speak"), QStringLiteral("--lang"), QStringLiteral("zh-CN"), QStringLiteral("   ")},
        {QStringLiteral("speak"), QStringLiteral("春")},
        {QStringLiteral("speak"), QStringLiteral("--lang"), QStringLiteral("zh-CN"), QStringLiteral("--bogus"),
         QStringLiteral("x"), QStringLiteral("春")},
        {QStringLiteral("tts-key"), QStringLiteral("zh-CN")},
        {QStringLiteral("chunks")},
        {QStringLiteral("spoken"), QStringLiteral("--poem"), QStringLiteral("no-such-poem"),
         QStringLiteral("--locale"), QStringLiteral("zh-CN")},
        {QStringLiteral("clauses"), QStringLiteral("--poem"), QStringLiteral("x")},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        QProcess cli;
        cli.start(verso::test::buildPath(QStringLiteral("verso-cli")), arguments);
        // Closing stdin at once keeps a command that reads input from waiting for it.
        cli.closeWriteChannel();
        ASSERT_TRUE(cli.waitForFinished(30000));
        // Refused input must exit with code 2 and leave stdout empty.
        EXPECT_EQ(cli.exitCode(), 2);
        EXPECT_TRUE(cli.readAllStandardOutput().isEmpty());
    }
}

} // namespace
