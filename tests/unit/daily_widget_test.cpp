// The daily pick, the payload and the quiet send on "verso/widget"; deep-link parsing.
#include "core/platform/method_channel.h"
#include "core/services/daily_widget_service.h"
#include "core/services/deep_links.h"
#include "core/services/prefs_service.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace verso;

namespace {
// Builds `count` poems whose id is the index as decimal text and whose slug is "s" plus the index.
// Each gets five one-character lines, so picks can be checked by id and line caps by count.
PoemList numberedPoems(int count)
{
    PoemList poems;
    for (int i = 0; i < count; ++i) {
        Poem p;
        p.id = QString::number(i);
        p.slug = QStringLiteral("s%1").arg(i);
        p.titleSc = QStringLiteral("题%1").arg(i);
        p.linesSc = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五")};
        poems.append(p);
    }
    return poems;
}
} // namespace

TEST(DailyWidget, PickAdvancesOneADayAndSevenAYear)
{
    // With 300 poems, the id expected on 1 January is (7 * year) % 300. For example, 2024 gives
    // 14168 % 300 = 68, and each later day, or each step of the second argument, adds one.
    const PoemList poems = numberedPoems(300);
    for (int year : {2023, 2024, 2025}) {
        SCOPED_TRACE(year);
        const QDateTime jan1(QDate(year, 1, 1), QTime(0, 0));
        // The second argument is an offset added to the day count. Offset 1 on 1 January gives the
        // same id as offset 0 on 2 January.
        EXPECT_EQ(DailyWidgetService::pickDailyPoem(poems, 0, jan1).id, QString::number((7 * year) % 300));
        // 23:59 on 2 January still counts as the second day, so the time of day does not move the
        // pick.
        EXPECT_EQ(DailyWidgetService::pickDailyPoem(poems, 0, QDateTime(QDate(year, 1, 2), QTime(23, 59))).id,
                  QString::number((7 * year + 1) % 300));
        EXPECT_EQ(DailyWidgetService::pickDailyPoem(poems, 1, jan1).id, QString::number((7 * year + 1) % 300));
    }
    // 31 December to 1 January jumps by the year's step.
    EXPECT_EQ(DailyWidgetService::pickDailyPoem(poems, 1, QDateTime(QDate(2024, 12, 31), QTime(12, 0))).id,
              QString::number((7 * 2025) % 300));
}

TEST(DailyWidget, PayloadMembersTruncationAndColours)
{
    // Three poems make the seven-day pool cycle through ids 2, 0 and 1, which checks both the
    // daily step and the wrap.
    PoemList poems = numberedPoems(3);
    // Poem 1 keeps a single line, to see the excerpt and the line list when there is no second
    // line.
    poems[1].linesSc = {QStringLiteral("独一行")};
    // 91 units is over the limit and 90 is not: poem 0 is expected to be cut, and poem 2 to arrive
    // whole.
    poems[0].translations.insert(QStringLiteral("en"), QString(91, QLatin1Char('x')));
    poems[2].translations.insert(QStringLiteral("en"), QString(90, QLatin1Char('y')));
    LocaleItem en;
    en.code = QStringLiteral("en");
    en.appName = QStringLiteral("Verso");
    // 2024-01-01: (0 + 7 * 2024) % 3 == 2.
    const QString text = DailyWidgetService::buildPayload(poems, en, VersoSkin::celadonScroll,
                                                          QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
    // The text is parsed for member lookups, but checked raw as well, because the raw comparisons
    // also pin down the order of the members.
    const QJsonObject payload = QJsonDocument::fromJson(text.toUtf8()).object();
    // The comparison is on the raw string, so id, slug, date and title must come first and in this
    // order.
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\"id\":\"2\",\"slug\":\"s2\",\"date\":\"2024-01-01\",\"title\"")));
    // The 90-unit translation is kept uncut, lang comes from the locale code, and celadonScroll is
    // expected to report isDark true.
    EXPECT_TRUE(text.contains(QStringLiteral("\"translation\":\"") + QString(90, QLatin1Char('y')) + QStringLiteral("\",\"lang\":\"en\",\"appName\":\"Verso\",\"skin\":\"celadonScroll\",\"isDark\":true,\"bgHex\"")));
    // The first poem has five lines but the payload carries four. The excerpt joins only the first
    // two with a newline.
    EXPECT_EQ(payload.value(QStringLiteral("lines")).toArray().size(), 4);
    EXPECT_EQ(payload.value(QStringLiteral("excerpt")).toString(), QStringLiteral("一\n二"));
    const QJsonArray pool = payload.value(QStringLiteral("pool")).toArray();
    // One pool entry per day, from the given date through the sixth day after it.
    ASSERT_EQ(pool.size(), 7);
    QStringList dates, ids;
    for (const QJsonValue &v : pool) {
        dates << v.toObject().value(QStringLiteral("date")).toString();
        ids << v.toObject().value(QStringLiteral("id")).toString();
    }
    EXPECT_EQ(dates.first(), QStringLiteral("2024-01-01"));
    EXPECT_EQ(dates.last(), QStringLiteral("2024-01-07"));
    // Day k of the pool picks (2 + k) % 3: 2, 0, 1, 2, 0, 1, 2.
    EXPECT_EQ(ids, (QStringList{"2", "0", "1", "2", "0", "1", "2"}));
    // Pool entry 1 is 2 January, which picks poem 0, the one with the 91-unit translation.
    const QJsonObject first = pool.at(1).toObject();
    // The 91 units are cut to 88 and an ellipsis is added, 89 units in all.
    EXPECT_EQ(first.value(QStringLiteral("translation")).toString(), QString(88, QLatin1Char('x')) + QStringLiteral("…"));
    // Pool entry 2 picks poem 1, whose one line is both its whole excerpt and its only line.
    const QJsonObject single = pool.at(2).toObject();
    EXPECT_EQ(single.value(QStringLiteral("excerpt")).toString(), QStringLiteral("独一行"));
    EXPECT_EQ(single.value(QStringLiteral("lines")).toArray().size(), 1);
    // Muted colour written without its alpha.
    const VersoPalette &palette = paletteFor(VersoSkin::celadonScroll);
    // The expected text masks the colour to its low 24 bits, pads it to six hex digits and
    // upper-cases it.
    EXPECT_EQ(payload.value(QStringLiteral("mutedHex")).toString(),
              QStringLiteral("#%1").arg(palette.mutedText & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper());
    // The top byte 0xB8 is dropped, and the lower three bytes 01, 0A, 0F give "#010A0F".
    EXPECT_EQ(DailyWidgetService::_colorToHex(0xB8010A0Fu), QStringLiteral("#010A0F"));
    // With no poems there is nothing to pick, and the payload is an empty string rather than a
    // JSON object.
    EXPECT_TRUE(DailyWidgetService::buildPayload({}, en, VersoSkin::ricePaper, QDateTime::currentDateTime()).isEmpty());
}

TEST(DailyWidget, TruncationNeverSplitsACharacter)
{
    LocaleItem en;
    en.code = QStringLiteral("en");
    const QString wide = QString::fromUtf8("\xF0\xA0\xAE\xB7"); // one character, two code units
    const struct {
        const char *name;
        QString translation;
        QString kept;
    } cases[] = {
        {"pair ends at 88", QString(86, QLatin1Char('x')) + wide + QString(5, QLatin1Char('x')),
         QString(86, QLatin1Char('x')) + wide + QStringLiteral("…")},
        {"pair straddles 88", QString(87, QLatin1Char('x')) + wide + QString(5, QLatin1Char('x')),
         QString(87, QLatin1Char('x')) + QStringLiteral("…")},
        {"90 units with a pair kept whole", QString(88, QLatin1Char('x')) + wide,
         QString(88, QLatin1Char('x')) + wide},
    };
    // Case 1: 86 units of x put the pair at units 86 and 87, so the pair ends at the 88 cut and
    // stays. Case 2: the pair would sit at units 87 and 88, across the cut, so it is dropped
    // whole. Case 3: exactly 90 units is within the limit and is not cut.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Poem poem = numberedPoems(1).first();
        poem.translations.insert(QStringLiteral("en"), c.translation);
        // Only one poem is serialised here, so the translation rule is checked without the pool
        // around it.
        const QString text = DailyWidgetService::_serializePoem(poem, en, QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
        // The text survives a round trip through UTF-8 unchanged.
        EXPECT_EQ(QString::fromUtf8(text.toUtf8()), text);
        // The parsed translation must equal the kept text exactly, ellipsis included.
        EXPECT_EQ(QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("translation")).toString(), c.kept);
    }
}

TEST(DailyWidget, SyncStoresThePayloadAndSendsItQuietly)
{
    // Prefs go to a temporary file, so the stored payload can be read back without touching the
    // normal store.
    QTemporaryDir home;
    LocalPrefs::setStorePath(home.filePath(QStringLiteral("prefs.sqlite")));
    // No handler is registered yet, so the first sync goes out with nobody to answer it.
    BinaryMessenger messenger;
    const PoemList poems = numberedPoems(5);
    const QDateTime now(QDate(2024, 5, 1), QTime(7, 0));
    // No peer: the payload is stored and nothing fails.
    DailyWidgetService::syncDailyWidget(poems, LocaleItem(), VersoSkin::ricePaper, now, &messenger);
    // The stored text must be byte-for-byte what buildPayload returns for the same poems, locale,
    // skin and time.
    EXPECT_EQ(LocalPrefs::getText(LocalPrefs::kDailyWidgetPayload),
              std::optional<QString>(DailyWidgetService::buildPayload(poems, LocaleItem(), VersoSkin::ricePaper, now)));
    // The call without a peer is answered "not implemented" and the sync swallows it: a
    // probe sent after it comes back once it has been answered.
    bool probed = false;
    messenger.send(QStringLiteral("verso.test/probe"), QByteArray(),
                   [&probed](const std::optional<QByteArray> &) { probed = true; });
    // qWaitFor runs the event loop for up to 5000 ms, which lets queued replies be delivered.
    EXPECT_TRUE(QTest::qWaitFor([&probed] { return probed; }, 5000));
    // With a peer the same text arrives as {"payload": text}.
    QStringList received;
    // The handler records the method name and the first seven characters of the "payload"
    // argument, enough to see that a JSON object was sent.
    MethodChannel(QStringLiteral("verso/widget"), &messenger).setMethodCallHandler([&](const MethodCall &call) {
        received << call.method + QLatin1Char(' ') + call.arguments.toMap().value(QStringLiteral("payload")).toString().left(7);
        // Answering with success completes the call, so no error reaches the sync.
        return MethodReply::success();
    });
    DailyWidgetService::syncDailyWidget(poems, LocaleItem(), VersoSkin::ricePaper, now, &messenger);
    EXPECT_TRUE(QTest::qWaitFor([&received] { return !received.isEmpty(); }, 5000));
    // Exactly one call arrives, named "updateWidget", and its payload begins with `{"id":"`, which
    // is exactly seven characters.
    EXPECT_EQ(received, QStringList{QStringLiteral("updateWidget {\"id\":\"")});
    // The store path is reset, so later tests do not write into the temporary directory, which is
    // removed when this test ends.
    LocalPrefs::setStorePath(QString());
}

TEST(DeepLinks, ExtractSlug)
{
    // The cases expected here: surrounding spaces are trimmed and segments after the slug are
    // ignored. Three slashes, no slashes and an extra "open" segment are all accepted. A bare word
    // is returned as the slug, links of any other form come back unchanged, and blank, empty or
    // absent input gives nullopt.
    const struct {
        std::optional<QString> raw;
        std::optional<QString> slug;
    } cases[] = {
        {QStringLiteral("verso://poem/jing-ye-si"), QStringLiteral("jing-ye-si")},
        {QStringLiteral("  verso://poem/jing-ye-si/extra  "), QStringLiteral("jing-ye-si")},
        {QStringLiteral("verso:///poem/jing-ye-si"), QStringLiteral("jing-ye-si")},
        {QStringLiteral("verso:poem/jing-ye-si"), QStringLiteral("jing-ye-si")},
        {QStringLiteral("verso://open/poem/jing-ye-si"), QStringLiteral("jing-ye-si")},
        {QStringLiteral("jing-ye-si"), QStringLiteral("jing-ye-si")},
        {QStringLiteral("verso://poem"), QStringLiteral("verso://poem")},
        {QStringLiteral("verso://other/x"), QStringLiteral("verso://other/x")},
        {QStringLiteral("https://example.org/poem/x"), QStringLiteral("https://example.org/poem/x")},
        {QStringLiteral("   "), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(DeepLinks::_extractSlug(c.raw), c.slug);
    }
    // The option is passed over and the link's slug is returned.
    EXPECT_EQ(DeepLinks::slugFromArguments({QStringLiteral("--service-url=x"), QStringLiteral("verso://poem/a")}),
              std::optional<QString>(QStringLiteral("a")));
    // With only an option there is no slug, even though a bare word given to _extractSlug comes
    // back as itself.
    EXPECT_EQ(DeepLinks::slugFromArguments({QStringLiteral("--flag")}), std::nullopt);
}

TEST(DeepLinks, InitialRoute)
{
    using Route = std::pair<std::optional<QString>, std::optional<QString>>;
    // A path with no "app" segment yields neither a language nor a slug.
    EXPECT_EQ(DeepLinks::parseInitialWebAppRoute(QUrl(QStringLiteral("file:///home/u/verso/"))), Route());
    // An "app" segment with nothing after it also yields an empty route.
    EXPECT_EQ(DeepLinks::parseInitialWebAppRoute(QUrl(QStringLiteral("file:///x/app/"))), Route());
    // The first segment after "app" is read as the language.
    EXPECT_EQ(DeepLinks::parseInitialWebAppRoute(QUrl(QStringLiteral("file:///x/app/en"))),
              Route(QStringLiteral("en"), std::nullopt));
    // The empty segment from "//" is skipped, the next two segments give the language and the
    // slug, and "more" is ignored.
    EXPECT_EQ(DeepLinks::parseInitialWebAppRoute(QUrl(QStringLiteral("https://h/app//zh-TW/jing-ye-si/more"))),
              Route(QStringLiteral("zh-TW"), QStringLiteral("jing-ye-si")));
    // The language comes from the "lang" query item, and a URL without one gives nullopt.
    EXPECT_EQ(DeepLinks::baseLanguageParameter(QUrl(QStringLiteral("https://h/?lang=fr"))),
              std::optional<QString>(QStringLiteral("fr")));
    EXPECT_EQ(DeepLinks::baseLanguageParameter(QUrl(QStringLiteral("https://h/"))), std::nullopt);
}

// A desktop reader has no start address: the working directory, even one with a folder
// named "app", is not one.
TEST(DeepLinks, TheWorkingDirectoryIsNoStartAddress)
{
    QTemporaryDir folder;
    // A folder layout like app/ar/jing-ye-si would parse as ("ar", "jing-ye-si") if the working
    // directory were read as a start address.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("app/ar/jing-ye-si")));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.filePath(QStringLiteral("app/ar/jing-ye-si"))));
    const QUrl base = DeepLinks::applicationBaseAddress();
    const auto route = DeepLinks::parseInitialWebAppRoute();
    // The old directory is restored before the checks, so the tests after this one run from where
    // they started.
    QDir::setCurrent(previous);
    EXPECT_TRUE(base.isEmpty());
    EXPECT_EQ(route, (std::pair<std::optional<QString>, std::optional<QString>>()));
    EXPECT_EQ(DeepLinks::baseLanguageParameter(base), std::nullopt);
}
