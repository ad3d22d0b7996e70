// The reader started through `verso` talks to the service named by --service-url=: once
// loading is over it makes its silent corpus update check there.
#include "support/scripted_http_server.h"
#include "support/test_paths.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using verso::test::ScriptedHttpServer;

TEST(RunnerStartup, SilentCorpusCheckGoesToTheServiceUrlArgument)
{
    ScriptedHttpServer server;
    server.setReply(QStringLiteral("/api/corpus/manifest"), {503, "{}"});
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    QProcess verso;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VERSO_HOME_ROOT"), home.path());
    environment.insert(QStringLiteral("VERSO_SCREENSHOT"), home.filePath(QStringLiteral("shot.png")));
    environment.remove(QStringLiteral("VERSO_SERVICE_URL"));
    environment.remove(QStringLiteral("VERSO_DATA_DIR"));
    verso.setProcessEnvironment(environment);
    verso.start(verso::test::buildPath(QStringLiteral("verso")),
                {QStringLiteral("--service-url=") + server.baseUrl()});
    ASSERT_TRUE(verso.waitForStarted());

    // The server runs on this thread's event loop: wait for the request, not for time.
    QSignalSpy finished(&verso, &QProcess::finished);
    while (server.requestCount(QStringLiteral("/api/corpus/manifest")) == 0
           && verso.state() != QProcess::NotRunning)
        finished.wait(200);
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/corpus/manifest")), 1);
    if (verso.state() != QProcess::NotRunning && !finished.wait(30000))
        verso.kill();
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/corpus/poems.json")), 0);
}
