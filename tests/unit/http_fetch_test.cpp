#include "core/platform/http_get.h"
#include "core/services/http_fetch.h"
#include "support/await.h"
#include "support/scripted_http_server.h"

#include <QFutureWatcher>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using verso::HttpFetch;
using verso::HttpGet;
using verso::test::ScriptedHttpServer;
using verso::test::await;

namespace {

// Short limits keep the time-out rows quick; the server's delays exceed them clearly.
const HttpFetch::Limits kShortLimits{std::chrono::milliseconds(2000), std::chrono::milliseconds(400)};

} // namespace

TEST(FetchTextUrl, OutcomeTable)
{
    ScriptedHttpServer server;
    const QByteArray invalidUtf8("{\"title\":\"\xff\xfe\"}", 16);
    const struct {
        const char *name;
        ScriptedHttpServer::Reply reply;
        std::optional<QString> expected;
    } cases[] = {
        {"ok", {200, R"({"a":"月"})"}, QStringLiteral(R"({"a":"月"})")},
        {"not found", {404, "{}"}, std::nullopt},
        {"server error", {500, "oops"}, std::nullopt},
        {"invalid utf-8", {200, invalidUtf8}, std::nullopt},
        {"empty body", {200, ""}, QString()},
        {"head after the limit", {200, "{}", "application/json", 1500}, std::nullopt},
        // The body has no limit: a head in time followed by a slow body still arrives.
        {"slow body", {200, "{\"slow\":1}", "application/json", 0, 1200}, QStringLiteral("{\"slow\":1}")},
        {"dropped connection", {200, "", "", 0, 0, true}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/") + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        server.setReply(path, c.reply);
        const auto result = await(HttpFetch::fetchTextUrlImpl(server.baseUrl() + path, kShortLimits));
        EXPECT_EQ(result.has_value(), c.expected.has_value());
        if (result && c.expected)
            EXPECT_EQ(*result, *c.expected);
    }
}

TEST(FetchTextUrl, SendsAcceptHeader)
{
    ScriptedHttpServer server;
    server.setReply(QStringLiteral("/x"), {200, "{}"});
    await(HttpFetch::fetchTextUrlImpl(server.baseUrl() + QStringLiteral("/x"), kShortLimits));
    EXPECT_EQ(server.lastAccept(QStringLiteral("/x")), QByteArray("application/json"));
}

TEST(FetchTextUrl, ConnectionRefusedYieldsNothing)
{
    quint16 closedPort;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    const auto result = await(HttpFetch::fetchTextUrlImpl(
        QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort), kShortLimits));
    EXPECT_FALSE(result.has_value());
}

TEST(HttpGet, StatusBodyAndTimeLimit)
{
    ScriptedHttpServer server;
    server.setReply(QStringLiteral("/ok"), {200, "hello"});
    server.setReply(QStringLiteral("/missing"), {404, "nope"});
    server.setReply(QStringLiteral("/slow"), {200, "late", "text/plain", 0, 1500});

    const auto ok = await(HttpGet::get(server.baseUrl() + QStringLiteral("/ok"), 5s));
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.body, QByteArray("hello"));

    const auto missing = await(HttpGet::get(server.baseUrl() + QStringLiteral("/missing"), 5s));
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.error.isEmpty());
    EXPECT_FALSE(missing.ok());

    // The limit covers the whole exchange, body included.
    const auto slow = await(HttpGet::get(server.baseUrl() + QStringLiteral("/slow"), 400ms));
    EXPECT_FALSE(slow.ok());
    EXPECT_EQ(slow.status, 0);
    EXPECT_FALSE(slow.error.isEmpty());
}
