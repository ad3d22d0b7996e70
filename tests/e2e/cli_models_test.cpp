// verso-cli corpus-check and lookup, run as a user would.
#include "support/test_paths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace verso::test;

namespace {

struct CliRun {
    int exitCode = -1;
    QJsonObject json;
    QString stderrText;
};

CliRun runCli(const QStringList &args)
{
    // A private runtime folder keeps Qt's own start-up warnings off stderr.
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(buildPath(QStringLiteral("verso-cli")), args);
    process.waitForFinished(60000);
    CliRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    run.stderrText = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(CliCorpusCheck, CountsTheBuiltInAndAGivenCorpus)
{
    const CliRun builtIn = runCli({QStringLiteral("corpus-check")});
    ASSERT_EQ(builtIn.exitCode, 0) << builtIn.stderrText.toStdString();
    EXPECT_GT(builtIn.json.value(u"count").toInt(), 0);

    const CliRun fixture = runCli(
        {QStringLiteral("corpus-check"), fixturePath(QStringLiteral("corpus_small.json"))});
    ASSERT_EQ(fixture.exitCode, 0);
    EXPECT_EQ(fixture.json.value(u"count").toInt(), 3);
}

TEST(CliCorpusCheck, RejectedCorpusExitsTwoWithOneLineNamingElementAndKey)
{
    QTemporaryDir dir;
    const struct {
        const char *json;
        const char *mention;
    } cases[] = {
        {R"([{"id": "a"}, {"id": "b", "linesSc": ["x", 3]}])", R"(poem 1: key "linesSc")"},
        {R"([{"titleTc": false}])", R"(poem 0: key "titleTc")"},
        {R"([{"id": "a"}, 7])", "poem 1"},
        {"[{\"id\": \"a\"", "malformed"},
        {"[{\"id\": \"\xE6\x9C\"}]", "malformed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const CliRun run = runCli(
            {QStringLiteral("corpus-check"), writeFile(dir, "corpus.json", QByteArray(c.json))});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.json.isEmpty());
        EXPECT_EQ(run.stderrText.count(QLatin1Char('\n')), 1) << run.stderrText.toStdString();
        EXPECT_TRUE(run.stderrText.contains(QString::fromUtf8(c.mention)))
            << run.stderrText.toStdString();
    }
    const CliRun missing =
        runCli({QStringLiteral("corpus-check"), dir.filePath(QStringLiteral("none.json"))});
    EXPECT_EQ(missing.exitCode, 2);
}

TEST(CliLookup, PrintsTheAnnotationOrTheEmptyOne)
{
    const CliRun moon = runCli({QStringLiteral("lookup"), QStringLiteral("月")});
    ASSERT_EQ(moon.exitCode, 0) << moon.stderrText.toStdString();
    EXPECT_EQ(moon.json.value(u"char").toString(), QStringLiteral("月"));
    EXPECT_EQ(moon.json.value(u"pinyin").toString(), QStringLiteral("yuè"));
    EXPECT_EQ(moon.json.value(u"bopomofo").toString(), QStringLiteral("ㄩㄝˋ"));
    EXPECT_EQ(moon.json.value(u"jyutping").toString(), QStringLiteral("jyut6"));
    EXPECT_EQ(moon.json.value(u"cangjie").toString(), QStringLiteral("B"));
    EXPECT_EQ(moon.json.value(u"quick").toString(), QStringLiteral("B"));
    EXPECT_TRUE(moon.json.value(u"isAnnotated").toBool());

    QTemporaryDir dir;
    const QString lexicon = writeFile(dir, "lexicon.json", R"({
        "日": ["rì", "ㄖˋ", "jat6", "A", "A"], "霜": ["", "", "", "MBDBU", "MU"]})");
    const struct {
        const char *character;
        const char *cangjie;
        bool annotated;
    } cases[] = {{"日", "A", true}, {"霜", "MBDBU", false}, {"月", "", false}, {"，", "", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.character);
        const CliRun run = runCli({QStringLiteral("lookup"), QString::fromUtf8(c.character),
                                   QStringLiteral("--lexicon"), lexicon});
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.json.value(u"char").toString(), QString::fromUtf8(c.character));
        EXPECT_EQ(run.json.value(u"cangjie").toString(), QString::fromUtf8(c.cangjie));
        EXPECT_EQ(run.json.value(u"isAnnotated").toBool(), c.annotated);
        EXPECT_EQ(run.json.value(u"definition").toString(), QString());
    }

    const CliRun badLexicon = runCli({QStringLiteral("lookup"), QStringLiteral("日"),
                                      QStringLiteral("--lexicon"),
                                      writeFile(dir, "bad.json", R"({"日": "rì"})")});
    EXPECT_EQ(badLexicon.exitCode, 2);
    EXPECT_EQ(runCli({QStringLiteral("lookup")}).exitCode, 2);
}
