/*
 * Tests for CorpusOtaService, which checks a remote manifest, downloads a poem corpus when needed,
 * caches it on disk and records the adopted version in LocalPrefs. Each test runs against a
 * ScriptedHttpServer that answers the manifest and poems.json paths, with the home root, prefs
 * store and endpoint base URL redirected into a fresh temporary directory by the fixture.
 * Table-driven cases cover when a download happens and what version is reported, how failed or
 * hostile replies end in an error result that leaves the previous cache and saved version in
 * place, and how the cache file is written and read back.
 */
#include "core/services/corpus_ota_service.h"
#include "core/services/prefs_service.h"
#include "core/services/service_endpoints.h"
#include "support/await.h"
#include "support/closed_port.h"
#include "support/scripted_http_server.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using verso::CorpusOtaResult;
using verso::CorpusOtaService;
using verso::LocalPrefs;
using verso::test::ScriptedHttpServer;
using verso::test::await;

namespace {

// A valid corpus of `count` poems, comfortably over the 1000-byte floor.
QByteArray corpusOf(int count)
{
    QByteArray json = "[";
    for (int i = 0; i < count; ++i) {
        // Every record except the first is preceded by a comma, so the array stays valid JSON.
        if (i)
            json += ',';
        // Ids and slugs run "ota-0", "ota-1", and so on; LoadCachedPoems relies on the first id
        // being "ota-0".
        json += "{\"id\":\"ota-" + QByteArray::number(i) + "\",\"slug\":\"ota-" + QByteArray::number(i)
                + "\",\"titleSc\":\"新诗" + QByteArray::number(i)
                + "\",\"linesSc\":[\"床前明月光，疑是地上霜。\",\"举头望明月，低头思故乡。\"],"
                  "\"authorSc\":\"李白\",\"dynastySc\":\"唐\"}";
    }
    json += "]";
    // Trailing spaces are valid JSON whitespace and lift even corpusOf(1) past 1200 bytes, above
    // the download floor.
    while (json.size() < 1200)
        json += ' ';
    return json;
}

// Preference key holding the adopted corpus version; tests write it to set the starting state and
// read it to check what the service saved.
const QString kVersionKey = QStringLiteral("verso_corpus_ota_version");

class CorpusOta : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed temporary directory aborts the test before any path points into it.
        ASSERT_TRUE(home.isValid());
        // The home root is set before the service computes any file path, so the cache file lands
        // in this test's temporary directory.
        qputenv("VERSO_HOME_ROOT", home.path().toUtf8());
        LocalPrefs::setStorePath(home.filePath(QStringLiteral("prefs.sqlite")));
        // Every service request goes to the local scripted server instead of the real endpoints.
        verso::ServiceEndpoints::setBaseUrlOverride(server.baseUrl());
        // Short limits keep timeout cases fast; the manifest delayed by 1500 ms in
        // FailuresLeaveTheCacheAlone must fail under them. SetUp runs before every test, so a test
        // that calls setLimits itself changes them only for its own run.
        CorpusOtaService::setLimits({400ms, 5000ms});
    }
    void TearDown() override
    {
        // Clearing both overrides keeps later tests from inheriting this test's server URL or
        // prefs store.
        verso::ServiceEndpoints::setBaseUrlOverride(QString());
        LocalPrefs::setStorePath(QString());
    }

    void serveManifest(const QByteArray &body, int status = 200)
    {
        server.setReply(QStringLiteral("/api/corpus/manifest"), {status, body});
    }
    void serveCorpus(const QByteArray &body, int status = 200)
    {
        server.setReply(QStringLiteral("/api/corpus/poems.json"), {status, body});
    }
    // The server keeps counting across one test, so callers compare a before/after difference
    // rather than the absolute count.
    int downloads() const { return server.requestCount(QStringLiteral("/api/corpus/poems.json")); }
    bool cacheExists() const { return QFile::exists(CorpusOtaService::_otaFile()); }

    QTemporaryDir home;
    ScriptedHttpServer server;
};

} // namespace

TEST_F(CorpusOta, DecisionTable)
{
    // Columns: the saved version ("" means the key is absent), the manifest body, the count passed
    // as the current corpus size, the force flag, then the expectations. For example, saved "v1"
    // with a manifest lacking a version downloads and reports "ota" but keeps "v1" saved, while a
    // first run with no version and matching counts reports "bundled" and saves nothing.
    const struct {
        const char *name;
        QString saved;
        QByteArray manifest;
        qsizetype currentCount;
        bool force;
        bool expectDownload;
        bool expectUpdated;
        QString expectVersion;
        QString expectSavedAfter;
    } cases[] = {
        {"first run, counts agree: adopt without download", "", R"({"version":"v1","count":3})", 3, false,
         false, false, "v1", "v1"},
        {"first run, counts differ: download", "", R"({"version":"v1","count":5})", 3, false, true, true,
         "v1", "v1"},
        {"saved equals remote: up to date", "v1", R"({"version":"v1","count":3})", 3, false, false, false,
         "v1", "v1"},
        {"saved differs: download", "v1", R"({"version":"v2","count":3})", 3, false, true, true, "v2", "v2"},
        {"no remote version with a saved one: download", "v1", R"({"count":3})", 3, false, true, true, "ota",
         "v1"},
        {"forced while up to date: download", "v1", R"({"version":"v1","count":3})", 3, true, true, true,
         "v1", "v1"},
        {"first run, no version, counts agree", "", R"({"count":3})", 3, false, false, false, "bundled", ""},
        {"missing count means the current count", "", R"({"version":"v9"})", 3, false, false, false, "v9",
         "v9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with no cache file and no saved version, so earlier rows cannot affect
        // it.
        QFile::remove(CorpusOtaService::_otaFile());
        LocalPrefs::remove(kVersionKey);
        // An empty saved value leaves the key absent rather than storing an empty string.
        if (!c.saved.isEmpty())
            LocalPrefs::setText(kVersionKey, c.saved);
        serveManifest(c.manifest);
        // The download always holds 5 poems, which differs from every row's current count of 3, so
        // an adopted download is recognisable by its size.
        serveCorpus(corpusOf(5));
        const int before = downloads();

        const CorpusOtaResult result = await(CorpusOtaService::checkAndUpdate(c.currentCount, c.force));
        // Exactly one request to poems.json when a download is expected, none otherwise.
        EXPECT_EQ(downloads() - before, c.expectDownload ? 1 : 0);
        EXPECT_EQ(result.updated, c.expectUpdated);
        EXPECT_EQ(result.version, c.expectVersion);
        EXPECT_FALSE(result.error.has_value());
        // Poems are returned only when the result reports an update.
        EXPECT_EQ(result.poems.has_value(), c.expectUpdated);
        if (result.poems) {
            EXPECT_EQ(result.poems->size(), 5);
        }
        // value_or maps an absent key to "" so it compares with the empty expectation.
        EXPECT_EQ(LocalPrefs::getText(kVersionKey).value_or(QString()), c.expectSavedAfter);
        // The cache file is written only when a download is adopted.
        EXPECT_EQ(cacheExists(), c.expectUpdated);
    }
}

TEST_F(CorpusOta, FailuresLeaveTheCacheAlone)
{
    const QByteArray good = corpusOf(2);
    QByteArray wrongType = corpusOf(2);
    // The second poem's title becomes a number, so only one field of one record has the wrong
    // type.
    wrongType.replace("\"titleSc\":\"新诗1\"", "\"titleSc\":17");
    QByteArray invalidUtf8 = corpusOf(2);
    // The bytes 0xff 0xfe are never valid in UTF-8, so decoding must fail.
    invalidUtf8.replace("新诗1", "\xff\xfe");
    QByteArray emptyArray = "[]";
    // Padding the empty array past the size floor makes the row fail for having no poems, not for
    // being too short.
    emptyArray.append(QByteArray(1200, ' '));

    // The version column differs by failure: an HTTP error status or a bad download reports the
    // saved "v0", while a slow or malformed manifest reports "bundled". The empty-array row ends
    // with no error at all but still no update.
    const struct {
        const char *name;
        ScriptedHttpServer::Reply manifest;
        ScriptedHttpServer::Reply corpus;
        QString expectVersion;
        std::optional<QString> expectError; // exact text, or "*" for any
    } cases[] = {
        {"manifest status", {500, "{}"}, {200, good}, "v0", QStringLiteral("HTTP 500")},
        {"manifest too slow", {200, R"({"version":"v2"})", "application/json", 1500}, {200, good}, "bundled",
         QStringLiteral("*")},
        {"manifest not an object", {200, "[1,2]"}, {200, good}, "bundled", QStringLiteral("*")},
        {"manifest version of the wrong type", {200, R"({"version":7})"}, {200, good}, "bundled",
         QStringLiteral("*")},
        {"manifest count beyond any integer", {200, R"({"version":"v2","count":1e300})"}, {200, good}, "bundled",
         QStringLiteral("*")},
        {"999 bytes with status 200", {200, R"({"version":"v2"})"}, {200, QByteArray(999, ' ')}, "v0",
         QStringLiteral("Download HTTP 200")},
        {"download status", {200, R"({"version":"v2"})"}, {404, good}, "v0", QStringLiteral("Download HTTP 404")},
        {"parses to no poems", {200, R"({"version":"v2"})"}, {200, emptyArray}, "v0", std::nullopt},
        {"one wrong type", {200, R"({"version":"v2"})"}, {200, wrongType}, "bundled", QStringLiteral("*")},
        {"invalid UTF-8", {200, R"({"version":"v2"})"}, {200, invalidUtf8}, "bundled", QStringLiteral("*")},
    };
    const QByteArray previousCache = corpusOf(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The one-poem cache and "v0" are rewritten every row so each row checks for untouched
        // state from the same starting point.
        ASSERT_TRUE(CorpusOtaService::writeCachedCorpusJsonImpl(previousCache));
        LocalPrefs::setText(kVersionKey, QStringLiteral("v0"));
        server.setReply(QStringLiteral("/api/corpus/manifest"), c.manifest);
        server.setReply(QStringLiteral("/api/corpus/poems.json"), c.corpus);

        // Saved "v0" against a remote "v2" would normally trigger a download, so each failure is
        // reached on the download path when the manifest is good.
        const CorpusOtaResult result = await(CorpusOtaService::checkAndUpdate(1, false));
        EXPECT_FALSE(result.updated);
        EXPECT_FALSE(result.poems.has_value());
        EXPECT_EQ(result.version, c.expectVersion);
        ASSERT_EQ(result.error.has_value(), c.expectError.has_value());
        // "*" accepts any error text; only exact strings are compared.
        if (c.expectError && *c.expectError != QLatin1String("*")) {
            EXPECT_EQ(*result.error, *c.expectError);
        }
        // Failure must leave both the cached bytes and the saved version exactly as they were.
        EXPECT_EQ(CorpusOtaService::readCachedCorpusJsonImpl().value_or(QByteArray()), previousCache);
        EXPECT_EQ(LocalPrefs::getText(kVersionKey).value_or(QString()), QStringLiteral("v0"));
    }
}

TEST_F(CorpusOta, ConnectionRefusedIsAFailureResult)
{
    // A port with no listener makes the request fail at connection time.
    const verso::test::ClosedPort closed;
    verso::ServiceEndpoints::setBaseUrlOverride(closed.baseUrl());
    // Even a forced check ends in an error result reporting "bundled" rather than hanging or
    // throwing.
    const CorpusOtaResult result = await(CorpusOtaService::checkAndUpdate(3, true));
    EXPECT_FALSE(result.updated);
    EXPECT_EQ(result.version, QStringLiteral("bundled"));
    EXPECT_TRUE(result.error.has_value());
}

TEST_F(CorpusOta, CacheFileFloorAndRoundTrip)
{
    // The floor is counted in characters, not bytes: 100 CJK characters are 300 UTF-8 bytes yet
    // are still refused, and 101 of either kind are accepted.
    const struct {
        const char *name;
        QByteArray text;
        bool accepted;
    } cases[] = {
        {"100 ASCII characters", QByteArray(100, 'x'), false},
        {"101 ASCII characters", QByteArray(101, 'x'), true},
        {"100 CJK characters (300 bytes)", QString(100, QChar(0x6708)).toUtf8(), false},
        {"101 CJK characters", QString(101, QChar(0x6708)).toUtf8(), true},
        {"empty", QByteArray(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Writing succeeds even for text that the reader will refuse; the floor is applied only
        // when reading.
        ASSERT_TRUE(CorpusOtaService::writeCachedCorpusJsonImpl(c.text));
        // No ".tmp" file may remain next to the cache once a write returns.
        EXPECT_FALSE(QFile::exists(CorpusOtaService::_otaFile() + QStringLiteral(".tmp")));
        const auto read = CorpusOtaService::readCachedCorpusJsonImpl();
        EXPECT_EQ(read.has_value(), c.accepted);
        if (read) {
            EXPECT_EQ(*read, c.text);
        }
    }
    // With the file gone, the reader reports no cache at all.
    QFile::remove(CorpusOtaService::_otaFile());
    EXPECT_FALSE(CorpusOtaService::readCachedCorpusJsonImpl().has_value());
}

TEST_F(CorpusOta, LoadCachedPoems)
{
    // A fresh home has no cache file, so nothing is loaded.
    EXPECT_FALSE(await(CorpusOtaService::loadCachedPoems()).has_value());

    ASSERT_TRUE(CorpusOtaService::writeCachedCorpusJsonImpl(corpusOf(4)));
    const auto poems = await(CorpusOtaService::loadCachedPoems());
    ASSERT_TRUE(poems.has_value());
    EXPECT_EQ(poems->size(), 4);
    // Poems come back in file order.
    EXPECT_EQ(poems->first().id, QStringLiteral("ota-0"));

    QByteArray broken = corpusOf(4);
    // Chopping from the last ']' drops the closing bracket and the padding, leaving truncated JSON
    // that is still well over the floor.
    broken.chop(broken.size() - broken.lastIndexOf(']'));
    ASSERT_TRUE(CorpusOtaService::writeCachedCorpusJsonImpl(broken));
    EXPECT_FALSE(await(CorpusOtaService::loadCachedPoems()).has_value());
}

TEST_F(CorpusOta, SavedVersionDefaultsToBundled)
{
    // With the key absent, the saved version reads as "bundled".
    LocalPrefs::remove(kVersionKey);
    EXPECT_EQ(await(CorpusOtaService::getSavedVersion()), QStringLiteral("bundled"));
    LocalPrefs::setText(kVersionKey, QStringLiteral("abc"));
    EXPECT_EQ(await(CorpusOtaService::getSavedVersion()), QStringLiteral("abc"));
}

// A server that answers the download with hostile bodies: each check ends with an error
// result in bounded time and memory, and the previous cache and version stay.
TEST_F(CorpusOta, HostileDownloadsEndInAnErrorResult)
{
    // 256 KiB is 262144 bytes, the figure that appears in the expected error texts.
    constexpr qint64 kCap = 256 * 1024;
    // Going by the expected errors, 4096 bytes bounds the manifest body and kCap bounds the
    // download.
    CorpusOtaService::setLimits({2000ms, 3000ms, 4096, kCap});
    // 100000 nested brackets sit under a key the reader does not know, so the nesting depth itself
    // must be refused.
    const QByteArray deep = "[{\"id\":\"a\",\"linesSc\":[],\"x\":" + QByteArray(100000, '[')
                            + QByteArray(100000, ']') + "}]";
    QByteArray manyLines = "[{\"id\":\"a\",\"linesSc\":[";
    // 2001 lines is one more than the 2000-line limit named in the expected error.
    for (int i = 0; i < 2001; ++i)
        manyLines += (i ? ",\"" : "\"") + QByteArray("月") + '"';
    manyLines += "]}]";

    ScriptedHttpServer::Reply endless{200, "["};
    endless.streamChunk = QByteArray(64 * 1024, ' ');
    // A streamBytes of -1 streams chunks with no end after the opening "[".
    endless.streamBytes = -1;
    ScriptedHttpServer::Reply lyingLength{200, "["};
    // A Content-Length of 2^40 bytes, far past the cap, while the body itself streams slowly.
    lyingLength.announcedLength = qint64(1) << 40;
    lyingLength.streamChunk = QByteArray(1024, ' ');
    lyingLength.streamBytes = -1;
    lyingLength.trickleMs = 50;
    ScriptedHttpServer::Reply trickle{200, "["};
    trickle.streamChunk = " ";
    trickle.streamBytes = -1;
    // One space every 20 ms never reaches the size cap, so only the time limit can stop it.
    trickle.trickleMs = 20;
    ScriptedHttpServer::Reply justOver{200, QByteArray(kCap + 1, ' ')};
    // An unterminated string followed by endless 'a' chunks, so the manifest cap is hit before any
    // download.
    ScriptedHttpServer::Reply endlessManifest{200, "{\"version\":\"v2\",\"x\":\""};
    endlessManifest.streamChunk = QByteArray(16 * 1024, 'a');
    endlessManifest.streamBytes = -1;

    const ScriptedHttpServer::Reply manifest{200, R"({"version":"v2"})"};
    const struct {
        const char *name;
        ScriptedHttpServer::Reply manifest;
        ScriptedHttpServer::Reply corpus;
        QString expectError;
    } cases[] = {
        {"endless body", manifest, endless, QStringLiteral("body larger than 262144 bytes")},
        {"announced length past the cap", manifest, lyingLength,
         QStringLiteral("body larger than 262144 bytes")},
        {"one byte past the cap", manifest, justOver, QStringLiteral("body larger than 262144 bytes")},
        {"slow body", manifest, trickle, QStringLiteral("time limit exceeded")},
        {"endless manifest", endlessManifest, {200, corpusOf(2)},
         QStringLiteral("body larger than 4096 bytes")},
        {"deep nesting", manifest, {200, deep}, QStringLiteral("*")},
        {"too many lines", manifest, {200, manyLines},
         QStringLiteral("poem 0: key \"linesSc\": more than 2000 lines")},
    };
    const QByteArray previousCache = corpusOf(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CorpusOtaService::writeCachedCorpusJsonImpl(previousCache));
        LocalPrefs::setText(kVersionKey, QStringLiteral("v0"));
        server.setReply(QStringLiteral("/api/corpus/manifest"), c.manifest);
        server.setReply(QStringLiteral("/api/corpus/poems.json"), c.corpus);

        // A forced check ensures the download is attempted for every row.
        const CorpusOtaResult result = await(CorpusOtaService::checkAndUpdate(1, true));
        EXPECT_FALSE(result.updated);
        EXPECT_FALSE(result.poems.has_value());
        // Every hostile row reports "bundled", unlike the saved "v0" reported for plain HTTP
        // errors.
        EXPECT_EQ(result.version, QStringLiteral("bundled"));
        ASSERT_TRUE(result.error.has_value());
        if (c.expectError != QLatin1String("*")) {
            EXPECT_EQ(*result.error, c.expectError);
        }
        EXPECT_EQ(CorpusOtaService::readCachedCorpusJsonImpl().value_or(QByteArray()), previousCache);
        EXPECT_EQ(LocalPrefs::getText(kVersionKey).value_or(QString()), QStringLiteral("v0"));
    }
    // The endless streams stopped near the cap: the client took the cap plus its read-ahead
    // and what the sockets held, megabytes, not the gigabytes of a 30-second flood.
    EXPECT_LT(server.bytesSent(), qint64(256) << 20);
}

// A cached corpus the reader refuses (deep nesting, records without id or lines) is
// ignored, as if there were none.
TEST_F(CorpusOta, RefusedCacheIsIgnored)
{
    // Padding lifts the short records past the cache file's 100-character floor, so they are
    // refused for their content and not for their length.
    const QByteArray padding(200, ' ');
    const struct {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"deep nesting under an unknown key",
         "[{\"id\":\"a\",\"linesSc\":[],\"x\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}]"},
        {"records without id or lines", "[{},{}]" + padding},
        {"a record without lines", "[{\"id\":\"a\"}]" + padding},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each refused text is still written successfully.
        ASSERT_TRUE(CorpusOtaService::writeCachedCorpusJsonImpl(c.text));
        // A refused cache loads as no poems at all.
        EXPECT_FALSE(await(CorpusOtaService::loadCachedPoems()).has_value());
    }
}
