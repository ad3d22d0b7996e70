/*
 * Tests how the UI locale code is chosen. languageTagFor turns a platform locale string into a BCP
 * 47 tag, and matchTag maps a tag onto a list of supported codes. detectLocaleCode picks from the
 * route, then the saved choice, then the platform locales. The index helpers find the list entry
 * to mark as active, and planLocaleSwitch describes what choosing a locale changes. The last test
 * runs the overloads that take LocaleItem lists, using a fixture file.
 */
#include "core/services/locale_detection.h"

#include "core/platform/platform_appearance.h"

#include "support/qt_printers.h"
#include "support/test_paths.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace verso;

namespace {

// The shape of the shipped list: Chinese first, then the others, with "tl" and "he".
const QStringList kCodes = {"zh-CN", "zh-TW", "zh-HK", "en", "ja", "ko", "vi", "es", "fr",
                            "de",    "pt",    "it",    "ru", "ar", "th", "ms", "id", "my",
                            "hi",    "tr",    "nl",    "pl", "bn", "ur", "fa", "sv", "da",
                            "fi",    "no",    "el",    "uk", "he", "tl", "cs"};

// nullptr in the tables means absent and becomes nullopt. An empty string stays a present empty
// value, so skipping an empty input is tested apart from a missing one.
std::optional<QString> opt(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// Builds a QStringList from UTF-8 literals for the table rows.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

} // namespace

// Underscores become hyphens and each subtag gets its usual case, so zh-hant-tw becomes
// zh-Hant-TW. Deprecated language and region codes are replaced. Any encoding after '.', a
// modifier after '@', extensions after a singleton and variants are dropped, and spaces are
// trimmed. POSIX names, private-use tags and non-alphabetic input give an empty string.
TEST(LocaleDetection, LanguageTagFromPlatformLocale)
{
    const struct {
        const char *platform;
        const char *tag;
    } cases[] = {
        {"en-US", "en-US"},
        {"zh_TW.UTF-8", "zh-TW"},
        {"zh-hant-tw", "zh-Hant-TW"},
        {"zh-Hans", "zh-Hans"},
        {"iw_IL", "he-IL"},   // deprecated language subtags
        {"in-ID", "id-ID"},
        {"ji", "yi"},
        {"mo-MD", "ro-MD"},
        {"en-BU", "en-MM"},   // deprecated region subtag
        {"de-DD", "de-DE"},
        {"es-419", "es-419"},
        {"sr_RS@latin", "sr-RS"},
        {"de-DE-u-co-phonebk", "de-DE"},
        {"sl-rozaj-biske", "sl"},
        {"fil_PH", "fil-PH"}, // fil is current; matching maps it to tl
        {" pt_BR ", "pt-BR"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"x-private", ""},
        {"", ""},
        {"12-34", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.platform);
        EXPECT_EQ(languageTagFor(QString::fromUtf8(c.platform)), QString::fromUtf8(c.tag));
    }
}

// Chinese tags resolve by script and region to one of the three Chinese codes, and a bare "zh"
// gives zh-CN. Other tags match case-insensitively by the whole tag or by the primary language,
// with iw, in and fil reaching he, id and tl. nb and nn both reach "no", while se-NO, a different
// language, matches nothing.
TEST(LocaleDetection, MatchTag)
{
    const struct {
        const char *tag;
        const char *code; // nullptr: no match
    } cases[] = {
        {"zh-Hant-TW", "zh-TW"},
        {"zh_TW", "zh-TW"},
        {"zh-Hant-HK", "zh-HK"},
        {"zh-MO", "zh-HK"},
        {"zh-Hant-MO", "zh-HK"}, // "mo" is tested before "hant"
        {"zh-Hans-CN", "zh-CN"},
        {"zh-SG", "zh-CN"},
        {"zh-Hans-SG", "zh-CN"},
        {"zh", "zh-CN"},
        {" ZH_hk ", "zh-HK"},
        {"pt-BR", "pt"},
        {"fil-PH", "tl"},
        {"iw-IL", "he"},
        {"in", "id"},
        {"de-AT", "de"},
        {"EN-us", "en"},
        {"nb-NO", "no"}, // Bokmål and Nynorsk reach the Norwegian entry
        {"nn", "no"},
        {"se-NO", nullptr},
        {"xx-YY", nullptr},
        {"", nullptr},
        {"  ", nullptr},
        {"-", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(matchTag(QString::fromUtf8(c.tag), kCodes), opt(c.code));
    }
}

TEST(LocaleDetection, MatchTagUsesListOrderAndSpelling)
{
    // Chinese codes come back even when the list lacks them.
    EXPECT_EQ(matchTag(QStringLiteral("zh-TW"), list({"en"})), opt("zh-TW"));
    // The first entry matching either the whole tag or the primary subtag wins.
    EXPECT_EQ(matchTag(QStringLiteral("pt-BR"), list({"pt", "pt-BR"})), opt("pt"));
    // With the order reversed, the exact entry comes first and wins.
    EXPECT_EQ(matchTag(QStringLiteral("pt-BR"), list({"pt-BR", "pt"})), opt("pt-BR"));
    // pt-PT equals neither the whole entry pt-BR nor a bare pt, so there is no match.
    EXPECT_EQ(matchTag(QStringLiteral("pt-PT"), list({"pt-BR"})), std::nullopt);
    // The code is returned as the list writes it.
    EXPECT_EQ(matchTag(QStringLiteral("en-GB"), list({"EN"})), opt("EN"));
    // An empty list gives no match for a non-Chinese tag.
    EXPECT_EQ(matchTag(QStringLiteral("en"), QStringList()), std::nullopt);
    // A list with its own Bokmål entry keeps it.
    EXPECT_EQ(matchTag(QStringLiteral("nb-NO"), list({"nb", "no"})), opt("nb"));
}

// The order is a non-empty route, kept even when it is not in the list, then a non-empty saved
// code, then the first preferred platform locale that matches, then the current locale, and
// finally "en". In "empty saved is skipped", the preferred ja-JP wins over the current en, so
// preferred locales are tried before the current one.
TEST(LocaleDetection, DetectLocaleCode)
{
    const struct {
        const char *name;
        const char *route;
        const char *saved;
        QStringList preferred;
        const char *current;
        const char *expected;
    } cases[] = {
        {"route wins", "fr", "en", list({"ja"}), "ja", "fr"},
        {"route not in list is kept", "xx", nullptr, list({"ja"}), "ja", "xx"},
        {"empty route is skipped", "", "de", list({"ja"}), "ja", "de"},
        {"saved wins over system", nullptr, "en", list({"ja-JP"}), "ja-JP", "en"},
        {"empty saved is skipped", nullptr, "", list({"ja-JP"}), "en", "ja"},
        {"first matching platform locale", nullptr, nullptr, list({"xx-YY", "de-AT", "fr"}), "en", "de"},
        {"traditional Chinese", nullptr, nullptr, list({"zh-Hant-TW", "en"}), "en", "zh-TW"},
        {"Macau", nullptr, nullptr, list({"zh_MO"}), "en", "zh-HK"},
        {"Singapore", nullptr, nullptr, list({"zh-SG"}), "en", "zh-CN"},
        {"Hebrew by old code", nullptr, nullptr, list({"iw_IL"}), "en", "he"},
        {"Indonesian by old code", nullptr, nullptr, list({"in-ID"}), "en", "id"},
        {"Filipino", nullptr, nullptr, list({"fil-PH"}), "en", "tl"},
        {"current locale when no preferred matches", nullptr, nullptr, list({"xx"}), "ko_KR.UTF-8", "ko"},
        {"nothing matches", nullptr, nullptr, list({"xx", "yy"}), "zz", "en"},
        {"POSIX locale", nullptr, nullptr, {}, "C", "en"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectLocaleCode(kCodes, opt(c.route), opt(c.saved), c.preferred,
                                   QString::fromUtf8(c.current)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(LocaleDetection, SavedAutoFollowsTheSystem)
{
    // Supplies ja-JP as the preferred locale and ja_JP as the current one, for the overload that
    // reads them from the platform.
    FixedPlatformAppearance platform(list({"ja-JP"}), QStringLiteral("ja_JP"));
    // savedLocaleForDetection turns "auto", an empty string and a missing value into nullopt, so
    // detection falls through to the platform and gives ja.
    for (const char *stored : {"auto", "", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(stored ? stored : "(none)");
        EXPECT_EQ(savedLocaleForDetection(opt(stored)), std::nullopt);
        EXPECT_EQ(detectLocaleCode(kCodes, std::nullopt, savedLocaleForDetection(opt(stored)),
                                   platform),
                  QStringLiteral("ja"));
    }
    // A real code passes through unchanged and wins over the platform.
    EXPECT_EQ(savedLocaleForDetection(opt("en")), opt("en"));
    EXPECT_EQ(detectLocaleCode(kCodes, std::nullopt, savedLocaleForDetection(opt("en")), platform),
              QStringLiteral("en"));
}

// activeLocaleIndex matches the detected value case-insensitively against both codes and slugs, so
// the slug "jp" finds entry 3. followSystemLocaleIndex looks only at codes. Both give 0 when
// nothing matches and -1 for an empty list.
TEST(LocaleDetection, ActiveEntryForADetectedCode)
{
    const QStringList codes = list({"zh-CN", "zh-TW", "en", "ja"});
    const QStringList slugs = list({"zh-cn", "zh-tw", "en", "jp"});
    const struct {
        const char *detected;
        qsizetype active;
        qsizetype followSystem;
    } cases[] = {
        {"zh-TW", 1, 1},
        {"ZH-tw", 1, 1},
        {"jp", 3, 0}, // the slug counts at start-up, not when following the system
        {"ja", 3, 3},
        {"fr", 0, 0}, // not in the list: the first entry
        {"", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.detected);
        EXPECT_EQ(activeLocaleIndex(codes, slugs, QString::fromUtf8(c.detected)), c.active);
        EXPECT_EQ(followSystemLocaleIndex(codes, QString::fromUtf8(c.detected)), c.followSystem);
    }
    EXPECT_EQ(activeLocaleIndex(QStringList(), QStringList(), QStringLiteral("en")), -1);
    EXPECT_EQ(followSystemLocaleIndex(QStringList(), QStringLiteral("en")), -1);
    // No "en" in the list and nothing matches: detection says "en", the first entry is used.
    const QStringList noEnglish = list({"de", "fr"});
    const QString detected = detectLocaleCode(noEnglish, std::nullopt, std::nullopt, list({"ja"}), "ja");
    EXPECT_EQ(detected, QStringLiteral("en"));
    // Here 0 is the fallback to the first entry, not a match.
    EXPECT_EQ(activeLocaleIndex(noEnglish, noEnglish, detected), 0);
}

// zh-TW and zh-HK set the speech dialect to themselves, while fr and en leave it unchanged as
// nullopt. When following the system, the saved value is "auto" while plan.code still names the
// chosen code. showCangjie copies the given default, and useQuick is false in every row.
TEST(LocaleDetection, SwitchPlan)
{
    const struct {
        const char *code;
        bool defaultCangjie;
        bool followSystem;
        const char *dialect; // nullptr: unchanged
        const char *saved;
    } cases[] = {
        {"zh-TW", true, false, "zh-TW", "zh-TW"},
        {"zh-HK", true, true, "zh-HK", "auto"},
        {"fr", false, false, nullptr, "fr"},
        {"en", false, true, nullptr, "auto"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const LocaleSwitchPlan plan =
            planLocaleSwitch(QString::fromUtf8(c.code), c.defaultCangjie, c.followSystem);
        EXPECT_EQ(plan.code, QString::fromUtf8(c.code));
        EXPECT_EQ(plan.followSystem, c.followSystem);
        EXPECT_EQ(plan.showCangjie, c.defaultCangjie);
        EXPECT_FALSE(plan.useQuick);
        EXPECT_EQ(plan.ttsDialect, opt(c.dialect));
        EXPECT_EQ(plan.savedLocale, QString::fromUtf8(c.saved));
    }
}

// The fixture list has tl and he but no ko, and its entry 4 has the slug that "JP" and "jp" hit
// case-insensitively. ko-KR matches nothing, so the next preferred locale, iw-IL, gives he.
TEST(LocaleDetection, OverTheLocaleList)
{
    QFile file(verso::test::fixturePath(QStringLiteral("locales_detection.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto locales = LocaleItem::listFromJson(file.readAll());
    ASSERT_TRUE(locales.has_value());

    EXPECT_EQ(matchTag(QStringLiteral("fil-PH"), *locales), opt("tl"));
    EXPECT_EQ(matchTag(QStringLiteral("ko"), *locales), std::nullopt);
    FixedPlatformAppearance platform(list({"ko-KR", "iw-IL"}), QStringLiteral("en_US"));
    EXPECT_EQ(detectLocaleCode(*locales, std::nullopt, std::nullopt, platform), QStringLiteral("he"));
    // A routed slug selects its entry at start-up; following the system looks at codes.
    EXPECT_EQ(activeLocaleIndex(*locales, QStringLiteral("JP")), 4);
    EXPECT_EQ(followSystemLocaleIndex(*locales, QStringLiteral("jp")), 0);
    EXPECT_EQ(activeLocaleIndex(*locales, QStringLiteral("ko")), 0);

    // Entry 1 is zh-TW. The plan built from the item shows Cangjie and sets the zh-TW dialect, as
    // the code-based plan does with a true default.
    const LocaleSwitchPlan plan = planLocaleSwitch(locales->at(1), false);
    EXPECT_EQ(plan.code, QStringLiteral("zh-TW"));
    EXPECT_TRUE(plan.showCangjie);
    EXPECT_EQ(plan.ttsDialect, opt("zh-TW"));
}
