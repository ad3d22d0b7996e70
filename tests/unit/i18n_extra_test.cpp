/*
 * Tests the I18nExtra lookups through their static functions. t and s resolve interface and
 * settings texts through a chain: the locale's table, then English, then a given fallback or the
 * key. era, form, emotion, theme and source turn Chinese catalogue values into labels,
 * voiceInfoFor picks a speech voice, and buildPageTitle joins the parts of a window title. One
 * test reads the shipped locale list from the source tree and checks every listed locale against
 * the English key sets, so adding a locale or an English key means updating every table.
 */
#include "core/services/i18n_extra.h"
#include "core/models/locale_item.h"
#include "support/test_paths.h"

#include <QFile>
#include <QSet>
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using verso::I18nExtra;

namespace {

// Decodes a UTF-8 literal; every row of the tables below passes through here, so the non-ASCII
// expectations only hold while this source file stays UTF-8.
QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Opens a file by its path in the source tree. A failed open is only a non-fatal failure naming
// the path, and readAll then gives an empty array, so the caller's parse fails visibly instead of
// the test stopping here.
QByteArray readSource(const char *relative)
{
    QFile file(verso::test::sourcePath(QString::fromUtf8(relative)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
    return file.readAll();
}

// Lets key lists be compared without regard to order; a key listed twice collapses, so a duplicate
// would not change the sizes checked below.
QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

// Each row traces the lookup chain. For example, "fr"/"noSuchKey" with "Repli" gives Repli, and
// without a fallback gives the key itself; "xx" has no table, so English is used. The row for
// "zh-hk" shows that a code differing only in case is not matched. The rows with an empty code and
// an empty key pin the edges.
TEST(I18nExtraT, FallsBackToEnglishThenFallbackThenKey)
{
    const struct {
        const char *code;
        const char *key;
        const char *fallback; // nullptr: none given
        const char *expected;
    } cases[] = {
        {"en", "readPoem", nullptr, "Read Poem"},
        {"xx", "readPoem", nullptr, "Read Poem"}, // no table for the locale
        {"sv", "readPoem", nullptr, "Läs dikten"},
        {"pl", "readPoem", nullptr, "Czytaj wiersz"},
        {"zh-CN", "vertical", nullptr, "竖排"},
        {"zh-TW", "vertical", nullptr, "豎排"},
        {"zh-HK", "vertical", nullptr, "豎排"}, // shares the Traditional table
        {"zh-hk", "vertical", nullptr, "Vertical"}, // codes are compared exactly
        {"ja", "skin_inkAsh", nullptr, "墨灰"},
        {"ar", "skin_inkAsh", nullptr, "رماد الحبر"},
        {"ja", "form_现代诗", nullptr, "現代詩"},
        {"fr", "noSuchKey", "Repli", "Repli"},
        {"fr", "noSuchKey", nullptr, "noSuchKey"},
        {"fr", "readPoem", "Repli", "Lire le poème"}, // a fallback never hides a text
        {"", "stop", nullptr, "Stop"},
        {"en", "", nullptr, ""},
    };
    for (const auto &c : cases) {
        // All rows share one EXPECT, so the trace names the row that failed.
        SCOPED_TRACE(std::string(c.code) + " / " + c.key);
        // The nullptr column becomes std::nullopt rather than an empty QString, so the row without
        // a fallback reaches the step that returns the key.
        const std::optional<QString> fallback =
            c.fallback ? std::optional<QString>(q(c.fallback)) : std::nullopt;
        EXPECT_EQ(I18nExtra::t(q(c.code), q(c.key), fallback), q(c.expected));
    }
}

// Every locale of the locale list has a T and an S table with every key of the English
// ones, so no interface text silently falls back to English. A failure lists the gaps.
TEST(I18nExtraTables, EveryListedLocaleHasEveryText)
{
    // Filled by listFromJson only when parsing fails; it is printed by the assertion below.
    QString error;
    // Reads the list from the assets rather than from a fixture, so this test covers whichever
    // locales actually ship.
    const auto locales = verso::LocaleItem::listFromJson(
        readSource("assets/i18n/locales_30.json"), &error);
    ASSERT_TRUE(locales.has_value()) << error.toStdString();
    ASSERT_FALSE(locales->isEmpty());

    const QSet<QString> tEnglish = toSet(I18nExtra::tKeys(QStringLiteral("en")));
    const QSet<QString> sEnglish = toSet(I18nExtra::sKeys(QStringLiteral("en")));
    // The English key counts are pinned. Adding or removing an English key fails here first, as a
    // reminder that every listed locale must follow.
    ASSERT_EQ(tEnglish.size(), 53);
    ASSERT_EQ(sEnglish.size(), 11);
    // Builds at most two report lines for one table: the English keys the locale lacks, and the
    // locale keys English does not have. Both lists are sorted so the message is stable despite
    // QSet's unordered iteration. For example, an S table for "sv" lacking "close" and "settings"
    // gives the single line "S sv lacks close, settings".
    const auto gaps = [](const QString &table, const QString &code, const QSet<QString> &keys,
                         const QSet<QString> &english) {
        QStringList lines;
        QStringList missing(english.begin(), english.end());
        missing.removeIf([&](const QString &key) { return keys.contains(key); });
        missing.sort();
        if (!missing.isEmpty())
            lines << table + QStringLiteral(" ") + code + QStringLiteral(" lacks ") + missing.join(u", ");
        QStringList unknown(keys.begin(), keys.end());
        unknown.removeIf([&](const QString &key) { return english.contains(key); });
        unknown.sort();
        if (!unknown.isEmpty())
            lines << table + QStringLiteral(" ") + code + QStringLiteral(" has unknown ") + unknown.join(u", ");
        return lines;
    };
    QStringList report;
    for (const verso::LocaleItem &locale : *locales) {
        const QString &code = locale.code;
        report << gaps(QStringLiteral("T"), code, toSet(I18nExtra::tKeys(code)), tEnglish);
        report << gaps(QStringLiteral("S"), code, toSet(I18nExtra::sKeys(code)), sEnglish);
        // Having the key is not enough: a text that is empty or only whitespace after trimmed() is
        // reported too.
        for (const QString &key : tEnglish) {
            if (I18nExtra::t(code, key).trimmed().isEmpty())
                report << QStringLiteral("T ") + code + QStringLiteral(" has an empty ") + key;
        }
        for (const QString &key : sEnglish) {
            if (I18nExtra::s(code, key).trimmed().isEmpty())
                report << QStringLiteral("S ") + code + QStringLiteral(" has an empty ") + key;
        }
        // Each listed locale also needs its own voice. hasVoice is false for a code that only gets
        // the zh-CN default, as the voice test shows for "xx".
        if (!I18nExtra::hasVoice(code))
            report << QStringLiteral("voice missing for ") + code;
    }
    // All gaps are gathered before one expectation, so a single run lists every missing text.
    EXPECT_TRUE(report.isEmpty()) << report.join(u'\n').toStdString();
}

// s takes no fallback argument. It looks in the locale's S table, then the English one, then
// returns the key; "xx" has no table and gets English.
TEST(I18nExtraS, SettingsTextsWithEnglishAndKeyFallbacks)
{
    const struct {
        const char *code;
        const char *key;
        const char *expected;
    } cases[] = {
        {"zh-CN", "settings", "设置"},
        {"zh-HK", "settings", "設定"},
        {"ko", "close", "완료"},
        {"fr", "modeDark", "Sombre"},
        {"de", "poemVoiceLabel", "Stimme für Originalgedicht"},
        {"ru", "close", "Готово"},
        {"ar", "settings", "الإعدادات"},
        {"xx", "close", "Done"}, // no S table
        {"ja", "unknownKey", "unknownKey"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " / " + c.key);
        EXPECT_EQ(I18nExtra::s(q(c.code), q(c.key)), q(c.expected));
    }
    // The same count of 11 is pinned in the table test above.
    const QSet<QString> english = toSet(I18nExtra::sKeys(QStringLiteral("en")));
    EXPECT_EQ(english.size(), 11);
    // sLocales names the codes that have an S table. Each must carry exactly the English key set,
    // with no key missing and none extra.
    for (const QString &code : I18nExtra::sLocales()) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(toSet(I18nExtra::sKeys(code)), english); // every S table is complete
    }
}

// era and form map a Chinese catalogue value to a label through the locale's table, then English,
// then the value unchanged. For example, era "汉" under "en" comes back as it is, while "xx" has no
// table and gets the English "Qin & Han".
TEST(I18nExtraLabels, EraAndFormFallBackToEnglishThenTheValue)
{
    const struct {
        const char *code;
        const char *kind; // "era" or "form"
        const char *value;
        const char *expected;
    } cases[] = {
        {"xx", "era", "秦汉", "Qin & Han"}, // no table: English
        {"ar", "era", "秦汉", "تشين وهان"},
        {"de", "era", "宋金", "Song und Jin"},
        {"fr", "era", "秦汉", "Qin-Han"},
        {"zh-TW", "era", "近现代", "近現代"},
        {"en", "era", "全部", "All"},
        {"en", "era", "汉", "汉"},
        {"es", "form", "唐诗", "Poesía Tang"},
        {"es", "form", "古诗", "Verso clásico"},
        {"de", "form", "宋词", "Song-Ci"},
        {"zh-CN", "form", "宋词", "宋词"},
        {"en", "form", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " / " + c.kind + " / " + c.value);
        // The kind column picks the function; string_view compares the contents, not the pointers.
        const QString label = std::string_view(c.kind) == "era"
                                  ? I18nExtra::era(q(c.code), q(c.value))
                                  : I18nExtra::form(q(c.code), q(c.value));
        EXPECT_EQ(label, q(c.expected));
    }
    // A value without a key is shown unchanged everywhere, tables or not.
    QStringList codes = I18nExtra::tLocales();
    // Adds "sv" and the empty code to the locales that have T tables. None of them has an entry
    // for these two values, so both pass through unchanged.
    codes << QStringLiteral("sv") << QString();
    for (const QString &code : codes) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(I18nExtra::form(code, q("散曲")), q("散曲"));
        EXPECT_EQ(I18nExtra::era(code, q("上古")), q("上古"));
    }
}

// emotion and theme give English labels for non-Chinese codes, while Chinese codes, including the
// bare "zh", keep the value. The two tables differ: a value that emotion translates comes back
// unchanged from theme, and the other way round. An unknown value passes through both.
TEST(I18nExtraLabels, EmotionAndThemeAreEnglishOutsideChinese)
{
    const struct {
        const char *code;
        const char *value;
        const char *emotion;
        const char *theme;
    } cases[] = {
        {"ja", "豪放旷达", "Heroic & Free-Spirited", "豪放旷达"},
        {"zh-TW", "豪放旷达", "豪放旷达", "豪放旷达"},
        {"zh", "明快喜悦", "明快喜悦", "明快喜悦"},
        {"ar", "山水田园", "山水田园", "Nature & Pastoral"},
        {"de", "节令时序", "节令时序", "Seasons & Festivals"},
        {"zh-CN", "边塞征战", "边塞征战", "边塞征战"},
        {"en", "未知", "未知", "未知"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " / " + c.value);
        EXPECT_EQ(I18nExtra::emotion(q(c.code), q(c.value)), q(c.emotion));
        EXPECT_EQ(I18nExtra::theme(q(c.code), q(c.value)), q(c.theme));
    }
}

// source rewrites the known fragments inside a longer string, leaving separators, brackets and
// unknown text in place. A locale pass comes first, then an English pass for fragments the locale
// lacks, as the vi and sv rows show. Chinese codes leave the text as it is, and zh-HK does not
// convert it to Traditional.
TEST(I18nExtraLabels, SourceReplacesFragmentsPieceByPiece)
{
    const struct {
        const char *code;
        const char *source;
        const char *expected;
    } cases[] = {
        {"zh-CN", "唐诗三百首", "唐诗三百首"},
        {"zh-HK", "诗经·小雅", "诗经·小雅"},
        {"fr", "唐诗三百首", "300 Tang Poems"},
        {"en", "唐诗三百首 / 全唐诗", "300 Tang Poems / Complete Tang Poems"},
        {"vi", "诗经·小雅", "Book of Songs · Minor Odes"}, // vi lacks it: English pass
        {"vi", "全唐诗", "Toàn Đường Thi"},
        {"de", "全宋词·公版典籍", "Vollständige Song-Ci·Gemeinfreie Klassiker"},
        {"ja", "纳兰性德诗集", "納蘭性徳詞集"},
        // Japanese renders these as themselves; the English pass must leave them.
        {"ja", "楚辞", "楚辞"},
        {"ja", "全元曲", "全元曲"},
        {"en", "楚辞", "Chu Ci (Songs of Chu)"},
        {"sv", "某人文集（全唐诗）", "某人文集（Complete Tang Poems）"},
        {"en", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " / " + c.source);
        EXPECT_EQ(I18nExtra::source(q(c.code), q(c.source)), q(c.expected));
    }
}

// Known codes map to their own neural voice. Unknown, empty and differently cased codes such as
// "EN" all get the zh-CN voice, so this lookup is case-sensitive.
TEST(I18nExtraVoices, EachLocaleHasItsVoiceAndOthersGetZhCn)
{
    const struct {
        const char *code;
        const char *voiceId;
    } cases[] = {
        {"zh-CN", "zh-CN-XiaoxiaoNeural"},  {"zh-TW", "zh-TW-HsiaoChenNeural"},
        {"zh-HK", "zh-HK-HiuMaanNeural"},   {"ja", "ja-JP-NanamiNeural"},
        {"no", "nb-NO-PernilleNeural"},     {"tl", "fil-PH-BlessicaNeural"},
        {"cs", "cs-CZ-VlastaNeural"},       {"pt", "pt-BR-FranciscaNeural"},
        {"xx", "zh-CN-XiaoxiaoNeural"},     {"", "zh-CN-XiaoxiaoNeural"},
        {"EN", "zh-CN-XiaoxiaoNeural"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(I18nExtra::voiceInfoFor(q(c.code)).voiceId, q(c.voiceId));
    }
    // The whole "en" record is compared as one value: display name, sample sentence and voice id.
    EXPECT_EQ(I18nExtra::voiceInfoFor(QStringLiteral("en")),
              (verso::VoiceInfo{QStringLiteral("Jenny · English (US)"),
                                QStringLiteral("In spring slumber, unaware of the dawn."),
                                QStringLiteral("en-US-JennyNeural")}));
    const QStringList codes = I18nExtra::voiceLocales();
    // There are 34 voice codes, and the set keeping the same size proves none is repeated.
    EXPECT_EQ(codes.size(), 34);
    EXPECT_EQ(toSet(codes).size(), codes.size());
    for (const QString &code : codes) {
        SCOPED_TRACE(code.toStdString());
        const auto voice = I18nExtra::voiceInfoFor(code);
        EXPECT_TRUE(I18nExtra::hasVoice(code));
        EXPECT_FALSE(voice.name.isEmpty());
        EXPECT_FALSE(voice.sample.isEmpty());
        EXPECT_TRUE(voice.voiceId.endsWith(u"Neural"));
    }
    // hasVoice tells a real entry from the zh-CN default, even though voiceInfoFor("xx") still
    // returns a voice.
    EXPECT_FALSE(I18nExtra::hasVoice(QStringLiteral("xx")));
}

// The title is built as title · era · author · form — app name. Era and form go through the
// locale's labels: for "en", "唐五代" becomes Tang and "唐诗" becomes Tang Poetry, and zh-HK writes
// "宋词" in Traditional. The author is never translated, and unknown values stay as they are. Empty
// parts still keep every separator, as the last row shows.
TEST(I18nExtraPageTitle, JoinsTitleEraAuthorFormAndAppName)
{
    const struct {
        const char *appName, *author, *era, *form, *code, *title, *expected;
    } cases[] = {
        {"Verso", "李白", "唐五代", "唐诗", "en", "静夜思", "静夜思 · Tang · 李白 · Tang Poetry — Verso"},
        {"墨韵轩", "李白", "唐五代", "唐诗", "zh-CN", "静夜思", "静夜思 · 唐五代 · 李白 · 唐诗 — 墨韵轩"},
        {"墨韻軒", "蘇軾", "宋金", "宋词", "zh-HK", "水調歌頭", "水調歌頭 · 宋金 · 蘇軾 · 宋詞 — 墨韻軒"},
        {"Verso", "Li Bai", "秦汉", "汉乐府", "fr", "T", "T · Qin-Han · Li Bai · Yuefu des Han — Verso"},
        {"Verso", "佚名", "上古", "散曲", "de", "无题", "无题 · 上古 · 佚名 · 散曲 — Verso"},
        {"", "", "", "", "en", "", " ·  ·  ·  — "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " / " + c.title);
        EXPECT_EQ(I18nExtra::buildPageTitle(q(c.appName), q(c.author), q(c.era), q(c.form),
                                            q(c.code), q(c.title)),
                  q(c.expected));
    }
}
