// verso-cli search, page-title and daily, run as a user would, on the fixture corpus.
#include "support/cli_process.h"
#include "support/qt_printers.h"
#include "support/test_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace verso::test;

namespace {

// Every command here reads the fixture corpus.
CliRun runOnFixture(QStringList args)
{
    // The corpus option goes after every other argument, including the --locales that withLocales
    // adds.
    args << QStringLiteral("--corpus") << fixturePath(QStringLiteral("home/assets/data/poems_corpus.json"));
    return verso::test::runCli(args);
}

QStringList withLocales(QStringList args)
{
    // Takes the list by value and returns the extended copy, so calls can be nested around a
    // braced list.
    return args << QStringLiteral("--locales") << fixturePath(QStringLiteral("home/assets/i18n/locales_30.json"));
}

} // namespace

TEST(CliSearch, RanksAndFilters)
{
    // Each case pairs arguments with the exact stdout bytes. Comparing bytes pins the key order
    // and the order of equal scores, here p1, p2 and p9 at 35.
    const struct {
        QStringList args;
        const char *expected;
    } cases[] = {
        {{"search", "--query", "明月"},
         R"([{"id":"p5","score":100},{"id":"p4","score":55},{"id":"p1","score":35},{"id":"p2","score":35},{"id":"p9","score":35}])"},
        {{"search", "--query", "明月", "--scope", "title"}, R"([{"id":"p5","score":100}])"},
        {{"search", "--query", "李白", "--scope", "author"}, R"([{"id":"p1","score":80},{"id":"p2","score":80}])"},
        {{"search", "--era", "唐五代", "--theme", "山水田园"},
         R"([{"id":"p3","score":0},{"id":"p7","score":0},{"id":"p9","score":0}])"},
        {{"search", "--query", "月", "--author", "李白", "--emotion", "豪放旷达"}, R"([{"id":"p2","score":85}])"},
        {{"search", "--query", "无此诗"}, "[]"},
    };
    for (const auto &c : cases) {
        // Names the failing case by its argument line, since every case shares one assertion site.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = runOnFixture(c.args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, QByteArray(c.expected));
    }
    // An unknown scope value and an unknown option both exit with status 2.
    EXPECT_EQ(runOnFixture({"search", "--scope", "poems"}).exitCode, 2);
    EXPECT_EQ(runOnFixture({"search", "--bogus", "x"}).exitCode, 2);
}

TEST(CliPageTitle, FollowsTheLocale)
{
    const CliRun zh = runOnFixture(withLocales({"page-title", "--poem", "p1", "--locale", "zh-TW"}));
    EXPECT_EQ(zh.exitCode, 0);
    const QString title = QJsonDocument::fromJson(zh.out).object().value(QStringLiteral("title")).toString();
    // Only the two ends of the title are checked: the poem's title in front and the Traditional
    // reader name at the end.
    EXPECT_TRUE(title.startsWith(QStringLiteral("靜夜思 · "))) << title.toStdString();
    EXPECT_TRUE(title.endsWith(QStringLiteral(" — 墨韻軒"))) << title.toStdString();
    // An unknown poem id and an unknown locale each exit with status 2, even with a valid locale
    // list.
    EXPECT_EQ(runOnFixture(withLocales({"page-title", "--poem", "nope", "--locale", "en"})).exitCode, 2);
    EXPECT_EQ(runOnFixture(withLocales({"page-title", "--poem", "p1", "--locale", "xx"})).exitCode, 2);
}

TEST(CliDaily, PayloadForALocalDate)
{
    // (day of year 1 + 7 × 2024) mod 10 = 9.
    const CliRun run = runOnFixture(withLocales({"daily", "--date", "2024-01-02", "--locale", "en", "--skin", "inkAsh"}));
    EXPECT_EQ(run.exitCode, 0);
    // A prefix match on the raw output also fixes the order of the first three keys.
    EXPECT_TRUE(run.out.startsWith(R"({"id":"p10","slug":"empty-lines","date":"2024-01-02")")) << run.out.constData();
    const QJsonObject payload = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(payload.value(QStringLiteral("skin")).toString(), QStringLiteral("inkAsh"));
    // The skin inkAsh is expected to make the payload dark.
    EXPECT_TRUE(payload.value(QStringLiteral("isDark")).toBool());
    EXPECT_EQ(payload.value(QStringLiteral("pool")).toArray().at(1).toObject().value(QStringLiteral("id")).toString(),
              QStringLiteral("p1"));
    // Month 13 is rejected as a date, and the unknown skin "neon" is rejected as well.
    EXPECT_EQ(runOnFixture(withLocales({"daily", "--date", "2024-13-01"})).exitCode, 2);
    EXPECT_EQ(runOnFixture(withLocales({"daily", "--date", "2024-01-01", "--skin", "neon"})).exitCode, 2);
}
