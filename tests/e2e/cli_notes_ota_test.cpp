// verso-cli notes and ota-check, run as a user would against a local service.
#include "support/cli_process.h"
#include "support/qt_printers.h"
#include "support/scripted_http_server.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace verso::test;

namespace {

// verso-cli waits on its own event loop; the scripted server needs this one to run, so
// the command runs asynchronously here.
CliRun runAgainst(const ScriptedHttpServer &server, const QTemporaryDir &home, QStringList args)
{
    // The child inherits this process's environment, but its home root is the temporary dir, so
    // runs that share `home` also share the CLI's saved state.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VERSO_HOME_ROOT"), home.path());
    // Any inherited service URL is dropped so that only the --service-url flag appended below
    // decides where the CLI connects.
    environment.remove(QStringLiteral("VERSO_SERVICE_URL"));
    args << QStringLiteral("--service-url=") + server.baseUrl();
    QProcess process;
    process.setProcessEnvironment(environment);
    // The spy is attached before start() so the finished signal cannot be missed; finished.wait()
    // spins this thread's event loop, and that lets the in-process server answer while the CLI
    // blocks.
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(buildPath(QStringLiteral("verso-cli")), args);
    EXPECT_TRUE(finished.wait(60000));
    // A crash or kill reports -1 rather than an exit code; stdout is trimmed so it can be compared
    // byte for byte with JSON literals.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().trimmed(), process.readAllStandardError()};
}

// Builds a JSON array of `count` poems with ids c0, c1, ...; for example, count 2 gives
// [{"id":"c0",...},{"id":"c1",...}].
QByteArray corpusOf(int count)
{
    QByteArray json = "[";
    for (int i = 0; i < count; ++i)
        json += (i ? "," : "") + QByteArray("{\"id\":\"c") + QByteArray::number(i)
                + "\",\"titleSc\":\"诗\",\"linesSc\":[\"春眠不觉晓，处处闻啼鸟。\"]}";
    json += "]";
    // The padding comes after the closing bracket, so the body is longer but still parses as the
    // same array.
    return json + QByteArray(1200, ' ');
}

} // namespace

TEST(CliOtaCheck, ReportsAndKeepsItsStateBetweenRuns)
{
    ScriptedHttpServer server;
    QTemporaryDir home;
    // The manifest advertises version v3 with 4 poems, and poems.json below serves exactly 4.
    server.setReply(QStringLiteral("/api/corpus/manifest"), {200, R"({"version":"v3","count":4})"});
    server.setReply(QStringLiteral("/api/corpus/poems.json"), {200, corpusOf(4)});

    // The first run claims 2 poems against the manifest's 4, so it downloads and reports the new
    // count 4.
    const CliRun first = runAgainst(server, home, {QStringLiteral("ota-check"), QStringLiteral("--count"), QStringLiteral("2")});
    ASSERT_EQ(first.exitCode, 0) << first.err.constData();
    EXPECT_EQ(first.out, QByteArray(R"({"count":4,"error":null,"updated":true,"version":"v3"})"));

    // The saved version and count now match the manifest: nothing to download.
    const CliRun second = runAgainst(server, home, {QStringLiteral("ota-check"), QStringLiteral("--count"), QStringLiteral("4")});
    // When nothing is downloaded, count is null and version still reports the saved v3.
    EXPECT_EQ(second.out, QByteArray(R"({"count":null,"error":null,"updated":false,"version":"v3"})"));
    // poems.json was fetched once over both runs, which shows the second run made no download.
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/corpus/poems.json")), 1);

    // --force downloads even though the saved version and count match the manifest.
    const CliRun forced = runAgainst(server, home,
                                     {QStringLiteral("ota-check"), QStringLiteral("--count"), QStringLiteral("4"), QStringLiteral("--force")});
    EXPECT_EQ(forced.out, QByteArray(R"({"count":4,"error":null,"updated":true,"version":"v3"})"));

    // A failing manifest puts the HTTP status into error and still reports the saved version v3.
    server.setReply(QStringLiteral("/api/corpus/manifest"), {500, "{}"});
    const CliRun failing = runAgainst(server, home, {QStringLiteral("ota-check"), QStringLiteral("--count"), QStringLiteral("4")});
    EXPECT_EQ(failing.out, QByteArray(R"({"count":null,"error":"HTTP 500","updated":false,"version":"v3"})"));

    // A missing --count, a non-numeric count and an unknown option each exit with 2.
    for (const QStringList &bad : {QStringList{"ota-check"}, QStringList{"ota-check", "--count", "x"},
                                   QStringList{"ota-check", "--count", "1", "--bogus"}}) {
        SCOPED_TRACE(bad.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(runAgainst(server, home, bad).exitCode, 2);
    }
}

TEST(CliNotes, PrintsNotesOrNull)
{
    ScriptedHttpServer server;
    QTemporaryDir home;
    // Only lang=en gets a 200 with notes; any other language gets a 404.
    server.setHandler(QStringLiteral("/api/poem-notes"), [](const QString &, const QUrlQuery &query) {
        if (query.queryItemValue(QStringLiteral("lang")) == QLatin1String("en"))
            return ScriptedHttpServer::Reply{200, R"({"translation":"Spring sleep","notes":7})"};
        return ScriptedHttpServer::Reply{404, "{}"};
    });
    // The first poem of the built-in corpus.
    const CliRun en = runAgainst(server, home, {QStringLiteral("notes"), QStringLiteral("--poem"),
                                                QString(), QStringLiteral("--lang"), QStringLiteral("en")});
    EXPECT_EQ(en.exitCode, 2); // an empty --poem is bad input

    // runCli runs without the scripted server; the first search result's id names a poem that the
    // built-in corpus surely holds.
    const CliRun search = runCli({QStringLiteral("search")});
    const QByteArray firstId = QJsonDocument::fromJson(search.out).array().first().toObject().value(QStringLiteral("id")).toString().toUtf8();
    ASSERT_FALSE(firstId.isEmpty());
    const CliRun found = runAgainst(server, home, {QStringLiteral("notes"), QStringLiteral("--poem"),
                                                   QString::fromUtf8(firstId), QStringLiteral("--lang"), QStringLiteral("en")});
    ASSERT_EQ(found.exitCode, 0) << found.err.constData();
    const QJsonObject notes = found.json();
    EXPECT_EQ(notes.value(QStringLiteral("translation")).toString(), QStringLiteral("Spring sleep"));
    // The service sent notes as the number 7, but the CLI prints it as the string "7".
    EXPECT_EQ(notes.value(QStringLiteral("notes")).toString(), QStringLiteral("7"));
    // The object has 8 keys, so the CLI prints more fields than the two the service returned.
    EXPECT_EQ(notes.size(), 8);

    // With lang fr the server answers 404, and the command treats that as no notes: "null" on
    // stdout with exit 0, not an error.
    const CliRun none = runAgainst(server, home, {QStringLiteral("notes"), QStringLiteral("--poem"),
                                                  QString::fromUtf8(firstId), QStringLiteral("--lang"), QStringLiteral("fr")});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, QByteArray("null"));

    // The language is en, which the server would answer, so exit 2 here comes from the poem id
    // missing from the corpus.
    EXPECT_EQ(runAgainst(server, home, {QStringLiteral("notes"), QStringLiteral("--poem"), QStringLiteral("no-such-poem"),
                                        QStringLiteral("--lang"), QStringLiteral("en")}).exitCode, 2);
}
