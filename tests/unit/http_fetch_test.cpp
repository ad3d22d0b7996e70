#include "core/platform/http_get.h"
#include "core/services/http_fetch.h"
#include "support/await.h"
#include "support/closed_port.h"
#include "support/scripted_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using verso::HttpFetch;
using verso::HttpGet;
using verso::test::ScriptedHttpServer;
using verso::test::await;

namespace {

// Whether a client's network thread ("QNetworkAccessManager thread", cut to 15
// characters by the kernel) is running in this process.
bool networkThreadRunning()
{
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QNetworkAccessM"))
            return true;
    }
    return false;
}

constexpr const char *kExitChildVariable = "VERSO_HTTP_EXIT_CHILD";

// Short limits keep the time-out rows quick; the server's delays exceed them clearly.
const HttpFetch::Limits kShortLimits{std::chrono::milliseconds(2000), std::chrono::milliseconds(400)};

} // namespace

TEST(FetchTextUrl, OutcomeTable)
{
    ScriptedHttpServer server;
    static const char invalidUtf8Bytes[] = "{\"title\":\"\xff\xfe\"}";
    const QByteArray invalidUtf8(invalidUtf8Bytes, sizeof invalidUtf8Bytes - 1);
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
        if (result && c.expected) {
            EXPECT_EQ(*result, *c.expected);
        }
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
    const verso::test::ClosedPort closed;
    const auto result = await(HttpFetch::fetchTextUrlImpl(
        closed.baseUrl() + QStringLiteral("/x"), kShortLimits));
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

// The body limit holds whether the length is announced or not; a body at the limit is read.
TEST(HttpGet, BodyPastTheSizeLimitIsAnError)
{
    constexpr qint64 kLimit = 64 * 1024;
    ScriptedHttpServer server;
    ScriptedHttpServer::Reply endless{200, "x"};
    endless.streamChunk = QByteArray(16 * 1024, 'x');
    endless.streamBytes = -1;
    ScriptedHttpServer::Reply announced{200, "x"};
    announced.announcedLength = qint64(1) << 40;
    announced.streamChunk = "x";
    announced.streamBytes = -1;
    announced.trickleMs = 50;
    server.setReply(QStringLiteral("/endless"), endless);
    server.setReply(QStringLiteral("/announced"), announced);
    server.setReply(QStringLiteral("/over"), {200, QByteArray(kLimit + 1, 'x')});
    server.setReply(QStringLiteral("/at"), {200, QByteArray(kLimit, 'x')});

    const struct {
        const char *path;
        bool read;
    } cases[] = {{"/endless", false}, {"/announced", false}, {"/over", false}, {"/at", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const auto response = await(HttpGet::get(server.baseUrl() + QString::fromUtf8(c.path), 10s, kLimit));
        if (c.read) {
            EXPECT_TRUE(response.ok()) << response.error.toStdString();
            EXPECT_EQ(response.body.size(), kLimit);
            continue;
        }
        EXPECT_EQ(response.status, 0);
        EXPECT_EQ(response.error, QStringLiteral("body larger than 65536 bytes"));
        EXPECT_TRUE(response.body.isEmpty());
    }
}

// Requests still in flight when the process ends must not leave a network thread
// running while the process tears down its static objects. The check needs a process of
// its own that exits normally: the test runs this executable again for just this test,
// and that run leaves requests of both clients waiting on a silent server and looks at
// exit.
TEST(HttpClients, NetworkThreadsStopBeforeTheProcessExits)
{
    if (!qEnvironmentVariableIsEmpty(kExitChildVariable)) {
        ScriptedHttpServer server;
        server.setReply(QStringLiteral("/held"), {200, "late", "text/plain", 60000, 0});
        HttpGet::get(server.baseUrl() + QStringLiteral("/held"), 60s);
        HttpFetch::fetchTextUrlImpl(server.baseUrl() + QStringLiteral("/held"), {60s, 60s});
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount(QStringLiteral("/held")) == 2; }, 20000));
        ASSERT_TRUE(networkThreadRunning());
        // Runs after main() returns, once the application object is gone. A thread told to
        // stop may still be leaving the kernel's task list on a loaded machine; one left
        // running stays.
        std::atexit([] {
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (networkThreadRunning() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(10ms);
            if (networkThreadRunning()) {
                std::fputs("network thread still running at exit\n", stdout);
                std::fflush(stdout);
                _exit(3);
            }
        });
        return;
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kExitChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HttpClients.NetworkThreadsStopBeforeTheProcessExits")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    SCOPED_TRACE(output.toStdString());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test")));
}
