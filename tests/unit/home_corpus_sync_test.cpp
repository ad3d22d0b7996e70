// The main screen's corpus update check: messages, the replaced corpus, one check at a time.
#include "core/services/corpus_ota_service.h"
#include "core/services/prefs_service.h"
#include "core/services/service_endpoints.h"
#include "core/state/home_state.h"
#include "support/scripted_http_server.h"
#include "support/qt_printers.h"
#include "support/test_paths.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using verso::HomeState;
using verso::LocalPrefs;
using verso::test::ScriptedHttpServer;

namespace {

// Builds a JSON array of count poem records whose ids and slugs run "cloud-0", "cloud-1" and so
// on, each with one line of text. It then pads the body with trailing spaces to at least 1500
// bytes. corpusOf(3) gives three records and a 1500-byte body, unless the records alone are
// longer.
QByteArray corpusOf(int count)
{
    QByteArray json = "[";
    for (int i = 0; i < count; ++i) {
        // A comma goes before every record except the first, so the array stays valid JSON for any
        // count; zero gives "[]".
        if (i)
            json += ',';
        json += "{\"id\":\"cloud-" + QByteArray::number(i) + "\",\"slug\":\"cloud-" + QByteArray::number(i)
                + "\",\"titleSc\":\"云端新诗" + QByteArray::number(i)
                + "\",\"linesSc\":[\"春眠不觉晓，处处闻啼鸟。\"],\"authorSc\":\"孟浩然\",\"dynastySc\":\"唐\"}";
    }
    json += "]";
    // Spaces after the closing bracket are JSON whitespace, so the padding changes the body's size
    // but not what it parses to.
    while (json.size() < 1500)
        json += ' ';
    return json;
}

class HomeCorpusSync : public ::testing::Test {
protected:
    // Each test gets its own temporary home and preference file and reads the assets of the home
    // fixture. Every service request goes to the scripted server, and the same two update limits
    // are set for every test in this fixture.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("VERSO_DATA_DIR", verso::test::fixturePath(QStringLiteral("home")).toUtf8());
        qputenv("VERSO_HOME_ROOT", home.path().toUtf8());
        LocalPrefs::setStorePath(home.filePath(QStringLiteral("prefs.sqlite")));
        verso::ServiceEndpoints::setBaseUrlOverride(server.baseUrl());
        verso::CorpusOtaService::setLimits({std::chrono::milliseconds(3000), std::chrono::milliseconds(5000)});
    }
    // Clearing the override and the store path keeps later suites away from this server, which
    // dies with the fixture, and from the deleted temporary preference file.
    void TearDown() override
    {
        verso::ServiceEndpoints::setBaseUrlOverride(QString());
        LocalPrefs::setStorePath(QString());
    }

    // A loaded screen in the given locale.
    std::unique_ptr<HomeState> loadedState(const QString &localeCode)
    {
        // The locale is saved before the state is built, so the load reads it and the check's
        // messages come out in that language.
        LocalPrefs::saveLocaleCode(localeCode);
        auto state = std::make_unique<HomeState>();
        QSignalSpy loaded(state.get(), &HomeState::loadingFinished);
        state->_loadData();
        // The load may announce itself before _loadData returns, so the wait happens only when the
        // spy has seen nothing yet.
        if (loaded.isEmpty()) {
            EXPECT_TRUE(loaded.wait(20000));
        }
        EXPECT_FALSE(state->loading());
        return state;
    }

    // Runs one check and waits for its result.
    void check(HomeState &state, bool silent)
    {
        // The spy exists before the call, so a change emitted at once is counted. The loop keeps
        // waiting until corpusSyncing turns false, since one check can emit more than one change.
        QSignalSpy changed(&state, &HomeState::changed);
        state._checkCorpusOta(silent);
        while (state.corpusSyncing())
            ASSERT_TRUE(changed.wait(20000));
    }

    QTemporaryDir home;
    ScriptedHttpServer server;
};

} // namespace

TEST_F(HomeCorpusSync, MessagesByOutcomeAndLocale)
{
    // Each case loads a fresh state, scripts the manifest reply and a 404 for the corpus download,
    // runs one check and compares the message. A manifest with a new version but a failing
    // download gives the same text as an unreachable service. zh-TW shows the same Simplified text
    // as zh-CN.
    const struct {
        const char *name;
        const char *locale;
        bool silent;
        ScriptedHttpServer::Reply manifest;
        QString expectMessage; // "" = left as it was (none)
    } cases[] = {
        {"offline, zh", "zh-CN", false, {503, "{}"}, QStringLiteral("检查失败，当前使用本地词库")},
        {"offline, en", "en", false, {503, "{}"}, QStringLiteral("Offline — using local corpus")},
        {"offline, silent", "en", true, {503, "{}"}, QString()},
        {"download rejected, zh-TW", "zh-TW", false, {200, R"({"version":"v2"})"},
         QStringLiteral("检查失败，当前使用本地词库")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto state = loadedState(QString::fromLatin1(c.locale));
        server.setReply(QStringLiteral("/api/corpus/manifest"), c.manifest);
        server.setReply(QStringLiteral("/api/corpus/poems.json"), {404, ""});
        check(*state, c.silent);
        EXPECT_FALSE(state->corpusSyncing());
        // value_or maps an absent message to the empty string, which is how the silent case's
        // expectation of no message is written.
        EXPECT_EQ(state->corpusSyncMessage().value_or(QString()), c.expectMessage);
    }
}

TEST_F(HomeCorpusSync, UpToDateReportsTheCurrentCount)
{
    auto state = loadedState(QStringLiteral("en"));
    const qsizetype count = state->poems().size();
    // The saved version equals the manifest's, so the corpus counts as current and the message
    // reports the loaded poem count.
    LocalPrefs::setText(LocalPrefs::kCorpusOtaVersion, QStringLiteral("v1"));
    server.setReply(QStringLiteral("/api/corpus/manifest"),
                    {200, QStringLiteral(R"({"version":"v1","count":%1})").arg(count).toUtf8()});
    // Not silent means forced: the download happens, but an empty corpus changes nothing.
    QByteArray empty = "[]";
    // Like corpusOf, the empty array is padded with spaces; it parses to no poems, so the forced
    // download leaves the corpus, its size and the version v1 in place.
    empty.append(QByteArray(1200, ' '));
    server.setReply(QStringLiteral("/api/corpus/poems.json"), {200, empty});
    check(*state, false);
    EXPECT_EQ(state->corpusSyncMessage().value_or(QString()),
              QStringLiteral("✓ Up to date (%1 poems)").arg(count));
    EXPECT_EQ(state->corpusVersion(), QStringLiteral("v1"));
    EXPECT_EQ(state->poems().size(), count);
}

TEST_F(HomeCorpusSync, NewCorpusReplacesPoemsAndIndex)
{
    auto state = loadedState(QStringLiteral("zh-CN"));
    server.setReply(QStringLiteral("/api/corpus/manifest"), {200, R"({"version":"v7","count":3})"});
    server.setReply(QStringLiteral("/api/corpus/poems.json"), {200, corpusOf(3)});
    // A silent check that finds a new version still replaces the corpus and reports success;
    // silence only hides failures, as the offline case shows.
    check(*state, true);
    EXPECT_EQ(state->poems().size(), 3);
    EXPECT_EQ(state->corpusVersion(), QStringLiteral("v7"));
    EXPECT_EQ(state->corpusSyncMessage().value_or(QString()), QStringLiteral("✓ 已同步最新云端诗词库（3 篇）"));
    // The search index is rebuilt over the three new poems, and the current poem moves into the
    // new corpus.
    EXPECT_EQ(state->searchIndex().size(), 3);
    ASSERT_NE(state->currentPoem(), nullptr);
    EXPECT_EQ(state->currentPoem()->id.left(6), QStringLiteral("cloud-"));
}

TEST_F(HomeCorpusSync, PressWhileTheSilentCheckRunsDoesNothing)
{
    auto state = loadedState(QStringLiteral("en"));
    // The manifest reply carries a fourth value, 300, which keeps this check in progress while the
    // second call arrives.
    server.setReply(QStringLiteral("/api/corpus/manifest"), {503, "{}", "application/json", 300});
    QSignalSpy changed(state.get(), &HomeState::changed);
    state->_checkCorpusOta(true);
    EXPECT_TRUE(state->corpusSyncing());
    EXPECT_EQ(changed.size(), 0); // silent: no rebuild yet
    // A forced check pressed while the silent one runs is ignored: it emits no change, and the
    // server sees a single manifest request.
    state->_checkCorpusOta(false);
    EXPECT_EQ(changed.size(), 0);
    while (state->corpusSyncing())
        ASSERT_TRUE(changed.wait(20000));
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/corpus/manifest")), 1);
    // The silent check fails on the 503 and so leaves no message at all.
    EXPECT_FALSE(state->corpusSyncMessage().has_value());
}
