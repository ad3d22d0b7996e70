// verso-cli corpus-check and lookup, run as a user would.
#include "support/test_paths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace verso::test;

namespace {

// A local variant of the run result: stdout is kept only as a parsed JSON object, and stderr as
// text for the one-line checks.
struct CliRun {
    int exitCode = -1;
    QJsonObject json;
    QString stderrText;
};

// Waits up to 60 seconds.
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
    // A crash is reported as -1, so it can never pass an expectation of status 2.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Empty or non-JSON stdout gives an empty object, which the failure tests check with isEmpty.
    run.json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    run.stderrText = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Uses EXPECT, not ASSERT, because gtest's ASSERT macros need a void function. The QFile is
// destroyed only after the path has been copied out, which closes and flushes the file before the
// caller passes the path on.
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
    // Without a path the command counts the corpus built into it, so only a positive count is
    // asserted.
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
    // The cases cover an element of the wrong type inside linesSc, a boolean title, an array entry
    // that is not an object, truncated JSON, and a string holding bytes that are not valid UTF-8.
    const struct {
        const char *json;
        const char *mention;
    } cases[] = {
        {R"([{"id": "a", "lines": []}, {"id": "b", "linesSc": ["x", 3]}])", R"(poem 1: key "linesSc")"},
        {R"([{"titleTc": false}])", R"(poem 0: key "titleTc")"},
        {R"([{"id": "a", "lines": []}, 7])", "poem 1"},
        {"[{\"id\": \"a\"", "malformed"},
        {"[{\"id\": \"\xE6\x9C\"}]", "malformed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const CliRun run = runCli(
            {QStringLiteral("corpus-check"), writeFile(dir, "corpus.json", QByteArray(c.json))});
        // A rejected corpus must print no JSON at all and exactly one newline on stderr.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.json.isEmpty());
        EXPECT_EQ(run.stderrText.count(QLatin1Char('\n')), 1) << run.stderrText.toStdString();
        EXPECT_TRUE(run.stderrText.contains(QString::fromUtf8(c.mention)))
            << run.stderrText.toStdString();
    }
    // A path that does not exist also gives status 2.
    const CliRun missing =
        runCli({QStringLiteral("corpus-check"), dir.filePath(QStringLiteral("none.json"))});
    EXPECT_EQ(missing.exitCode, 2);
}

// Files a user (or a script gone wrong) might name: devices, a FIFO, sparse giants, deep
// nesting. Each command exits 2 with one line naming the problem, at once.
TEST(CliHostileFiles, SideFilesThatCannotBeReadExitTwo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // mkfifo is POSIX. Opening a FIFO for reading waits for a writer, so these cases pass only if
    // the command reports it without reading it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // resize extends a file without writing data, so huge sizes cost little disk on filesystems
    // that keep such files sparse.
    const auto sparse = [&dir](const char *name, qint64 size) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return path;
    };
    // 100,000 opening brackets followed by as many closing ones: 200,000 bytes of valid but very
    // deep nesting.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const QString lookup = QStringLiteral("lookup");
    const QString moon = QStringLiteral("月");
    const QString lexicon = QStringLiteral("--lexicon");
    const QString detect = QStringLiteral("detect-locale");
    const QString locales = QStringLiteral("--locales");
    const QString check = QStringLiteral("corpus-check");

    // Each case has a name for the trace, the command line and a substring the single stderr line
    // must contain.
    const struct {
        const char *name;
        QStringList args;
        const char *mention;
    } cases[] = {
        {"lexicon from /dev/urandom", {lookup, moon, lexicon, QStringLiteral("/dev/urandom")},
         "not a regular file"},
        {"lexicon from a FIFO", {lookup, moon, lexicon, fifo}, "not a regular file"},
        {"lexicon of 65 MiB", {lookup, moon, lexicon, sparse("lexicon.json", 65 << 20)}, "larger than"},
        {"lexicon nested 100,000 deep", {lookup, moon, lexicon, writeFile(dir, "deep_lexicon.json", "{\"月\":" + deep + "}")},
         "expected an array of strings"},
        {"locales from /dev/zero", {detect, locales, QStringLiteral("/dev/zero")}, "not a regular file"},
        {"locales from a FIFO", {detect, locales, fifo}, "not a regular file"},
        {"locales of 5 MiB", {detect, locales, sparse("locales.json", 5 << 20)}, "larger than"},
        {"locales nested 100,000 deep", {detect, locales, writeFile(dir, "deep_locales.json", deep)},
         "malformed JSON"},
        {"corpus from /dev/zero", {check, QStringLiteral("/dev/zero")}, "not a regular file"},
        {"corpus from a FIFO", {check, fifo}, "not a regular file"},
        {"corpus of 2 GiB", {check, sparse("corpus.json", qint64(2) << 30)}, "larger than"},
        {"corpus nested 100,000 deep under an unknown key",
         {check, writeFile(dir, "deep_corpus.json", "[{\"id\":\"a\",\"lines\":[],\"x\":" + deep + "}]")},
         R"(poem 0: key "x": malformed JSON)"},
        {"corpus of empty records", {check, writeFile(dir, "empty_records.json", "[{}, {}]")},
         R"(poem 0: no "id")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2) << run.stderrText.toStdString();
        EXPECT_TRUE(run.json.isEmpty());
        // Every hostile file must give exactly one stderr line, like a rejected corpus.
        EXPECT_EQ(run.stderrText.count(QLatin1Char('\n')), 1) << run.stderrText.toStdString();
        EXPECT_TRUE(run.stderrText.contains(QString::fromUtf8(c.mention))) << run.stderrText.toStdString();
    }
}

TEST(CliLookup, PrintsTheAnnotationOrTheEmptyOne)
{
    // Without --lexicon the built-in lexicon answers, and every field of the annotation for 月 is
    // checked.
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
    // Each character maps to five strings, in the order pinyin, bopomofo, jyutping, cangjie and
    // quick, as the expectations for 月 show.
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
        // The definition is empty in every case.
        EXPECT_EQ(run.json.value(u"definition").toString(), QString());
    }

    // A string instead of an array of strings makes the lexicon invalid and exits with status 2.
    const CliRun badLexicon = runCli({QStringLiteral("lookup"), QStringLiteral("日"),
                                      QStringLiteral("--lexicon"),
                                      writeFile(dir, "bad.json", R"({"日": "rì"})")});
    EXPECT_EQ(badLexicon.exitCode, 2);
    // lookup without a character also exits with status 2.
    EXPECT_EQ(runCli({QStringLiteral("lookup")}).exitCode, 2);
}
