// verso-cli detect-locale and text, run as a user would.
#include "support/cli_process.h"
#include "support/qt_printers.h"
#include "support/test_paths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace verso::test;

namespace {

QStringList withLocales(QStringList args)
{
    // The detection fixture replaces the locale list; UsesTheShippedLocaleList runs without this
    // to reach the built-in one.
    args << QStringLiteral("--locales") << fixturePath(QStringLiteral("locales_detection.json"));
    return args;
}

} // namespace

TEST(CliDetectLocale, ChoosesLikeTheReaderAtStartUp)
{
    // code is the locale the command detects; active is the one it would actually use, which
    // differs for a routed slug ("jp" to "ja") and for a code missing from the list ("sv" to the
    // first entry, "zh-CN"). The cases cover a skipped unknown system tag, region mapping (zh_MO
    // to zh-HK), the legacy tag iw_IL, a saved choice beating the system one, "auto" deferring to
    // the system, and POSIX forms such as pt_BR.UTF-8.
    const struct {
        QStringList args;
        const char *code;
        const char *active;
    } cases[] = {
        {{"--system", "xx-YY,de-AT"}, "de", "de"},
        {{"--system", "zh-Hant-TW"}, "zh-TW", "zh-TW"},
        {{"--system", "zh_MO,en"}, "zh-HK", "zh-HK"},
        {{"--system", "iw_IL"}, "he", "he"},
        {{"--system", "ja-JP", "--saved", "en"}, "en", "en"},
        {{"--system", "ja-JP", "--saved", "auto"}, "ja", "ja"},
        {{"--system", "ja-JP", "--route", "jp"}, "jp", "ja"}, // a routed slug
        {{"--system", "ko", "--current", "ko_KR"}, "en", "en"},
        {{"--current", "pt_BR.UTF-8"}, "pt", "pt"},
        {{"--route", "sv"}, "sv", "zh-CN"}, // not in the list: the first entry
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun run = runCli(withLocales(QStringList{"detect-locale"} << c.args));
        // ASSERT_EQ inside the loop returns from the whole test, so a nonzero status skips the
        // remaining cases instead of parsing empty output.
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.json().value(u"code").toString(), QString::fromUtf8(c.code));
        EXPECT_EQ(run.json().value(u"active").toString(), QString::fromUtf8(c.active));
    }
}

TEST(CliDetectLocale, UsesTheShippedLocaleList)
{
    const struct {
        QStringList args;
        const char *code;
    } cases[] = {
        {{"--system", "nb_NO.UTF-8"}, "no"},
        {{"--system", "fil-PH,en"}, "tl"},
        {{"--system", "ur-PK"}, "ur"},
        {{"--system", "sw-KE", "--current", "C"}, "en"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // Expected code and active are equal for every case in this list.
        const CliRun run = runCli(QStringList{"detect-locale"} << c.args);
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.json().value(u"code").toString(), QString::fromUtf8(c.code));
        EXPECT_EQ(run.json().value(u"active").toString(), QString::fromUtf8(c.code));
    }
}

TEST(CliText, PrintsBuiltInTextsAndLabels)
{
    // The first argument names the table: t and s for texts, then era, form, emotion, theme,
    // source and voice labels. The expectations show that an unknown locale gives English, a
    // missing key returns --fallback, and some labels (form in German, theme in zh-TW) come back
    // unchanged in Chinese.
    const struct {
        QStringList args;
        const char *text;
    } cases[] = {
        {{"t", "xx", "readPoem"}, "Read Poem"},
        {{"t", "sv", "readPoem"}, "Läs dikten"},
        {{"t", "zh-HK", "vertical"}, "豎排"},
        {{"t", "fr", "nope", "--fallback", "Repli"}, "Repli"},
        {{"s", "ko", "settings"}, "설정"},
        {{"era", "fr", "秦汉"}, "Qin-Han"},
        {{"form", "de", "散曲"}, "散曲"},
        {{"emotion", "ja", "豪放旷达"}, "Heroic & Free-Spirited"},
        {{"theme", "zh-TW", "山水田园"}, "山水田园"},
        {{"source", "vi", "诗经·小雅"}, "Book of Songs · Minor Odes"},
        {{"voice", "xx", "-"}, "晓晓 · 普通话温柔女声"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun run = runCli(QStringList{"text"} << c.args);
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.json().value(u"text").toString(), QString::fromUtf8(c.text));
    }
    // With the locale fixture, zh-TW has its own navDaily entry, so its text replaces the
    // fallback.
    const CliRun ui = runCli(withLocales({"text", "ui", "zh-TW", "navDaily", "--fallback", "精读"}));
    EXPECT_EQ(ui.json().value(u"text").toString(), QStringLiteral("精讀"));
    // zh-HK has no navDaily entry in the fixture, so the fallback is returned as given, not
    // converted.
    const CliRun missing = runCli(withLocales({"text", "ui", "zh-HK", "navDaily", "--fallback", "精读"}));
    EXPECT_EQ(missing.json().value(u"text").toString(), QStringLiteral("精读"));
}

TEST(CliText, BadInputExitsWithStatusTwo)
{
    // In order: an unknown table, a missing key, an unknown option, an unreadable locales file, a
    // locale absent from the given list, a missing locales file and an unknown option after a
    // valid one.
    const QStringList cases[] = {
        {"text", "colour", "en", "x"},
        {"text", "t", "en"},
        {"text", "t", "en", "x", "--bogus", "1"},
        {"text", "ui", "en", "x", "--locales", "/no/such/file.json"},
        {"text", "ui", "xx", "navDaily", "--locales", fixturePath("locales_detection.json")},
        {"detect-locale", "--locales", fixturePath("no_such_file.json")},
        {"detect-locale", "--locales", fixturePath("locales_detection.json"), "--frobnicate"},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        EXPECT_EQ(runCli(args).exitCode, 2);
    }
}
