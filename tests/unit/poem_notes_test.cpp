/*
 * Tests PoemNotesService and PoemNotesResult: how the eight result fields convert to and from
 * JSON, how section headings are looked up by locale code, and how a fetch is answered from
 * memory, then the LocalPrefs store, then the network. The PoemNotes fixture gives each test its
 * own prefs file, clears the service's in-memory state with resetForTesting, and points the
 * service base URL at a local ScriptedHttpServer. TearDown undoes the URL override and the store
 * path. Tests count requests on kPath to show whether a fetch went to the network or was answered
 * locally.
 */
#include "core/services/http_fetch.h"
#include "core/services/poem_notes_service.h"
#include "core/services/prefs_service.h"
#include "core/services/service_endpoints.h"
#include "support/await.h"
#include "support/closed_port.h"
#include "support/scripted_http_server.h"

#include <QFutureWatcher>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using verso::LocalPrefs;
using verso::PoemNotesResult;
using verso::PoemNotesService;
using verso::test::ScriptedHttpServer;
using verso::test::await;

namespace {

// The server scripts replies on this path, and requests() counts calls to it.
const QString kPath = QStringLiteral("/api/poem-notes");

// If the text is not a JSON object, this returns an empty object, so a damaged input reads as "no
// keys".
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

class PoemNotes : public ::testing::Test {
protected:
    // The service's state is static. Resetting it and using a fresh temporary prefs file keeps
    // entries cached or stored by one test from answering another test's fetch.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        storePath = home.filePath(QStringLiteral("prefs.sqlite"));
        LocalPrefs::setStorePath(storePath);
        PoemNotesService::resetForTesting();
        verso::ServiceEndpoints::setBaseUrlOverride(server.baseUrl());
        verso::HttpFetch::setDefaultLimits({std::chrono::milliseconds(2000), std::chrono::milliseconds(2000)});
    }
    void TearDown() override
    {
        // Clearing these prevents later suites from reaching this fixture's server, which is
        // destroyed with the fixture, or its temporary store.
        verso::ServiceEndpoints::setBaseUrlOverride(QString());
        LocalPrefs::setStorePath(QString());
    }

    // Replaces the handler on each call. headDelayMs holds the reply back, which keeps a request
    // in flight while a second caller arrives.
    void serve(int status, const QByteArray &body, int headDelayMs = 0)
    {
        server.setHandler(kPath, [=, this](const QString &, const QUrlQuery &query) {
            // The slug is fully decoded, so a slug with a space and a slash, such as "jing ye/si",
            // compares equal to what the caller passed.
            lastSlug = query.queryItemValue(QStringLiteral("slug"), QUrl::FullyDecoded);
            return ScriptedHttpServer::Reply{status, body, "application/json", headDelayMs};
        });
    }
    int requests() const { return server.requestCount(kPath); }

    QTemporaryDir home;
    QString storePath;
    ScriptedHttpServer server;
    QString lastSlug;
};

// "notes" is the number 3 here, so a fetch of this reply yields the text "3".
const QByteArray kGoodReply =
    R"({"title":"静夜思","author":"李白","translation":"Moonlight before my bed","appreciation":"A homesick night.","notes":3,"hasExternal":true})";

} // namespace

// The expected fields are in the order title, author, theme, emotion, translation, appreciation,
// notes, hasExternal. A non-string value keeps its JSON text, and hasExternal is set only by the
// boolean true.
TEST(PoemNotesResultJson, ValuesBecomeText)
{
    const struct {
        const char *name;
        const char *json;
        PoemNotesResult expected;
    } cases[] = {
        {"all keys", R"({"title":"T","author":"A","theme":"th","emotion":"em","translation":"tr","appreciation":"ap","notes":"n","hasExternal":true})",
         {"T", "A", "th", "em", "tr", "ap", "n", true}},
        {"absent and null keys are empty", R"({"title":null})", {}},
        {"numbers keep their text form", R"({"notes":3,"title":2.5,"author":-1})",
         {"2.5", "-1", "", "", "", "", "3", false}},
        {"numbers beyond any integer print in full", R"({"notes":7.1e307})",
         {"", "", "", "", "", "", "7.0999999999999996e+307", false}},
        {"other values keep their text form", R"({"notes":[1,"a"],"theme":{"k":true},"emotion":false})",
         {"", "", R"({"k":true})", "false", "", "", R"([1,"a"])", false}},
        {"hasExternal only for literal true", R"({"hasExternal":"true"})", {}},
        {"hasExternal 1 is not true", R"({"hasExternal":1})", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PoemNotesResult::fromJson(parse(c.json)), c.expected);
    }
}

// toJson writes every key even for a default result, so a stored copy always has the full shape.
TEST(PoemNotesResultJson, RoundTripWritesAllEightKeys)
{
    const PoemNotesResult result{"T", "A", "th", "em", "tr", "ap", "n", true};
    const QJsonObject json = result.toJson();
    EXPECT_EQ(json.size(), 8);
    EXPECT_EQ(PoemNotesResult::fromJson(json), result);
    EXPECT_EQ(PoemNotesResult{}.toJson().size(), 8);
}

// The code match is exact and case-sensitive: "ZH-CN", "" and unknown codes all get the English
// headings.
TEST(PoemNotesHeadings, TableAndEnglishFallback)
{
    const struct {
        const char *code;
        const char *notes;
        const char *appreciation;
    } cases[] = {
        {"zh-CN", "字词注释", "深度赏析"},
        {"zh-HK", "字詞註釋", "深度賞析"},
        {"en", "Annotations & Notes", "Literary Appreciation"},
        {"fa", "یادداشت\u200Cها", "نقد و تحلیل ادبی"},
        {"cs", "Poznámky a slovníček", "Literární rozbor"},
        {"xx", "Annotations & Notes", "Literary Appreciation"},
        {"", "Annotations & Notes", "Literary Appreciation"},
        {"ZH-CN", "Annotations & Notes", "Literary Appreciation"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(PoemNotesService::notesTitleFor(QString::fromUtf8(c.code)), QString::fromUtf8(c.notes));
        EXPECT_EQ(PoemNotesService::appreciationTitleFor(QString::fromUtf8(c.code)),
                  QString::fromUtf8(c.appreciation));
    }
}

// With a 200 ms delay, the first fetch is still pending when the second starts. The second call
// joins it, so both get the same result from one request.
TEST_F(PoemNotes, ConcurrentRequestsShareOneFetch)
{
    serve(200, kGoodReply, 200);
    auto first = PoemNotesService::fetchNotes(QStringLiteral("jing-ye-si"), QStringLiteral("en"));
    auto second = PoemNotesService::fetchNotes(QStringLiteral("jing-ye-si"), QStringLiteral("en"));
    const auto a = await(first);
    const auto b = await(second);
    ASSERT_TRUE(a.has_value());
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->notes, QStringLiteral("3"));
    EXPECT_EQ(requests(), 1);

    // Later calls and getCachedSync answer from memory.
    EXPECT_TRUE(await(PoemNotesService::fetchNotes(QStringLiteral("jing-ye-si"), QStringLiteral("en"))));
    EXPECT_EQ(requests(), 1);
    EXPECT_EQ(PoemNotesService::getCachedSync(QStringLiteral("jing-ye-si"), QStringLiteral("en")), a);
    // Entries are keyed by slug and locale, so the same slug in "fr" is not cached.
    EXPECT_FALSE(PoemNotesService::getCachedSync(QStringLiteral("jing-ye-si"), QStringLiteral("fr")));
}

// A reply counts as unusable if it is malformed, is not a JSON object, has a non-200 status, or
// has neither translation nor appreciation. It is cached nowhere, so each later call goes to the
// network again: two calls make two requests.
TEST_F(PoemNotes, UnusableRepliesYieldNothingAndAskAgain)
{
    const struct {
        const char *name;
        int status;
        QByteArray body;
    } cases[] = {
        {"no translation and no appreciation", 200, R"({"title":"静夜思","notes":"x"})"},
        {"404", 404, kGoodReply},
        {"invalid UTF-8", 200, QByteArray("{\"translation\":\"\xff\"}")},
        {"not an object", 200, "[1]"},
        {"malformed JSON", 200, "{\"translation\":"},
        {"empty body", 200, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.status, c.body);
        const int before = requests();
        EXPECT_FALSE(await(PoemNotesService::fetchNotes(QStringLiteral("p"), QStringLiteral("en"))));
        EXPECT_FALSE(await(PoemNotesService::fetchNotes(QStringLiteral("p"), QStringLiteral("en"))));
        EXPECT_EQ(requests() - before, 2);
        EXPECT_FALSE(PoemNotesService::getCachedSync(QStringLiteral("p"), QStringLiteral("en")));
        EXPECT_FALSE(LocalPrefs::getText(PoemNotesService::storeKey(QStringLiteral("p|en"))).has_value());
    }
}

// resetForTesting clears memory but leaves the prefs file, so the second fetch is answered from
// the stored copy and the request count stays 1.
TEST_F(PoemNotes, RestartAnswersFromTheStoredCopy)
{
    serve(200, kGoodReply);
    const auto fetched = await(PoemNotesService::fetchNotes(QStringLiteral("jing ye/si"), QStringLiteral("zh-CN")));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(lastSlug, QStringLiteral("jing ye/si"));

    PoemNotesService::resetForTesting(); // as after a restart
    EXPECT_FALSE(PoemNotesService::getCachedSync(QStringLiteral("jing ye/si"), QStringLiteral("zh-CN")));
    const auto again = await(PoemNotesService::fetchNotes(QStringLiteral("jing ye/si"), QStringLiteral("zh-CN")));
    EXPECT_EQ(again, fetched);
    EXPECT_EQ(requests(), 1);
    EXPECT_TRUE(PoemNotesService::getCachedSync(QStringLiteral("jing ye/si"), QStringLiteral("zh-CN")));
}

// A stored value that is not a JSON object does not count as a hit. The fetch makes one request
// and overwrites the stored value with the new result.
TEST_F(PoemNotes, DamagedCopyIsIgnoredAndReplaced)
{
    const QString key = PoemNotesService::storeKey(QStringLiteral("p|en"));
    for (const char *damaged : {"{not json", "[1,2]", "\"text\""}) {
        SCOPED_TRACE(damaged);
        PoemNotesService::resetForTesting();
        LocalPrefs::setText(key, QString::fromUtf8(damaged));
        serve(200, kGoodReply);
        const int before = requests();
        const auto result = await(PoemNotesService::fetchNotes(QStringLiteral("p"), QStringLiteral("en")));
        ASSERT_TRUE(result);
        EXPECT_EQ(requests() - before, 1);
        const auto stored = LocalPrefs::getText(key);
        ASSERT_TRUE(stored);
        EXPECT_EQ(PoemNotesResult::fromJson(QJsonDocument::fromJson(stored->toUtf8()).object()), *result);
    }
}

// Nothing listens on the closed port, so the fetch fails to connect and resolves to an empty
// optional.
TEST_F(PoemNotes, UnreachableServiceYieldsNothing)
{
    const verso::test::ClosedPort closed;
    verso::ServiceEndpoints::setBaseUrlOverride(closed.baseUrl());
    EXPECT_FALSE(await(PoemNotesService::fetchNotes(QStringLiteral("p"), QStringLiteral("en"))));
}

// The memory map is bounded: past its limit the least recently used entry goes, and a
// later fetch finds it again in the store, not on the network.
TEST_F(PoemNotes, MemoryKeepsTheMostRecentlyUsedEntries)
{
    serve(200, R"({"translation": "from the network"})");
    // Entries p0 to p(limit) are stored, which is one more than memory holds.
    const int limit = int(PoemNotesService::kMemoryCacheEntries);
    const auto slug = [](int i) { return QStringLiteral("p%1").arg(i); };
    // Stored copies reach memory through a fetch without the network.
    for (int i = 0; i <= limit; ++i)
        LocalPrefs::setText(PoemNotesService::storeKey(PoemNotesService::requestKey(slug(i), QStringLiteral("en"))),
                            QStringLiteral(R"({"translation": "t%1"})").arg(i));
    // Fetching p0 to p(limit-1) fills memory exactly to its limit from the store.
    for (int i = 0; i < limit; ++i)
        ASSERT_TRUE(await(PoemNotesService::fetchNotes(slug(i), QStringLiteral("en"))).has_value());
    // Reading p0 makes it the most recent; p1 is now the least recently used.
    ASSERT_TRUE(PoemNotesService::getCachedSync(slug(0), QStringLiteral("en")).has_value());
    // Adding p(limit) goes one past the limit and evicts p1, which is now the least recently used
    // entry.
    ASSERT_TRUE(await(PoemNotesService::fetchNotes(slug(limit), QStringLiteral("en"))).has_value());

    EXPECT_TRUE(PoemNotesService::getCachedSync(slug(0), QStringLiteral("en")).has_value());
    EXPECT_FALSE(PoemNotesService::getCachedSync(slug(1), QStringLiteral("en")).has_value());
    EXPECT_TRUE(PoemNotesService::getCachedSync(slug(2), QStringLiteral("en")).has_value());
    EXPECT_TRUE(PoemNotesService::getCachedSync(slug(limit), QStringLiteral("en")).has_value());

    const auto again = await(PoemNotesService::fetchNotes(slug(1), QStringLiteral("en")));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->translation, QStringLiteral("t1"));
    // The handler would answer "from the network". Getting "t1" with zero requests proves the
    // evicted entry came back from the store.
    EXPECT_EQ(requests(), 0);
}
