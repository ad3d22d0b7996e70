/*
 * Turns platform locale names into language tags and picks the app's locale code from them.
 * languageTagFor reduces POSIX or BCP 47 strings to language, script and region, replacing
 * deprecated subtags; matchTag maps such a tag onto the offered codes, and detectLocaleCode tries
 * a route locale, a saved locale, preferred languages in order, the current locale, then "en".
 * planLocaleSwitch stores a sentinel for "follow the system" that savedLocaleForDetection turns
 * back into no saved locale. The LocaleList overloads extract codes and slugs and forward to the
 * QStringList versions.
 */
#include "core/services/locale_detection.h"

#include "core/platform/platform_appearance.h"

#include <QHash>

namespace verso {

namespace {

// Language subtags the IANA language subtag registry marks deprecated, with their
// preferred values.
const QHash<QString, QString> &deprecatedLanguages()
{
    // Built once on first use; keys are lower-case because languageTagFor lowers the language
    // before looking it up.
    static const QHash<QString, QString> table = [] {
        static const char *const pairs[][2] = {
            {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},
            {"aam", "aas"}, {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"},
            {"bjd", "drl"}, {"ccq", "rki"}, {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"},
            {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"}, {"drw", "prs"}, {"gav", "dev"},
            {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"}, {"hrr", "jal"},
            {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"}, {"kgc", "tdf"}, {"kgh", "kml"},
            {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"},
            {"kxe", "tvd"}, {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"},
            {"meg", "cir"}, {"mst", "mry"}, {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"},
            {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"}, {"oun", "vaj"}, {"pcr", "adx"},
            {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"}, {"pry", "prt"},
            {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
            {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"},
            {"tne", "kak"}, {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"},
            {"xia", "acn"}, {"xkh", "waw"}, {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"},
            {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
        };
        QHash<QString, QString> map;
        for (const auto &pair : pairs)
            map.insert(QLatin1String(pair[0]), QLatin1String(pair[1]));
        return map;
    }();
    return table;
}

// Region subtags the registry marks deprecated, with their preferred values.
QString currentRegion(const QString &region)
{
    // Callers pass the region upper-cased; an unlisted region is returned unchanged.
    static const QHash<QString, QString> table = {
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return table.value(region, region);
}

bool isAsciiLetters(QStringView text)
{
    for (QChar c : text)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    // Empty input fails, so an empty subtag, as from "en--US", is neither script nor region and
    // ends the scan in languageTagFor.
    return !text.isEmpty();
}

bool isAsciiDigits(QStringView text)
{
    for (QChar c : text)
        if (!(c >= u'0' && c <= u'9'))
            return false;
    return !text.isEmpty();
}

// Underscores become hyphens and the whole tag is lower-cased, so "zh_Hant_TW" and "zh-hant-tw"
// compare alike.
QString normaliseTag(const QString &tag)
{
    QString normal = tag;
    normal.replace(u'_', u'-');
    return normal.toLower().trimmed();
}

} // namespace

QString languageTagFor(const QString &platformLocale)
{
    QString text = platformLocale.trimmed();
    // POSIX forms carry an encoding and a modifier: "sr_RS.UTF-8@latin".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'.' || text.at(i) == u'@') {
            text.truncate(i);
            break;
        }
    }
    // With the encoding and modifier dropped, "sr_RS.UTF-8@latin" ends as "sr-RS".
    text.replace(u'_', u'-');
    const QStringList subtags = text.split(u'-');

    // split always yields at least one element, so first() is valid even for empty input, which
    // then fails the letter check and gives an empty tag.
    QString language = subtags.first().toLower();
    // "i-" and "x-" singletons and the POSIX "C" locale name no language.
    if (!isAsciiLetters(language) || language.size() < 2 || language.size() > 8
        || language == u"posix")
        return {};
    // Example: "iw_IL" becomes "he-IL".
    language = deprecatedLanguages().value(language, language);

    QString script;
    QString region;
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        const QString &subtag = subtags.at(i);
        // A script counts only before any region and is title-cased, so "zh_hant_tw" yields
        // "zh-Hant-TW"; a four-letter subtag after the region ends the scan.
        if (script.isEmpty() && region.isEmpty() && subtag.size() == 4 && isAsciiLetters(subtag)) {
            script = subtag.left(1).toUpper() + subtag.mid(1).toLower();
        } else if (region.isEmpty()
                   && ((subtag.size() == 2 && isAsciiLetters(subtag))
                       || (subtag.size() == 3 && isAsciiDigits(subtag)))) {
            // Two letters or three digits, as in "es-419"; deprecated codes are replaced, so
            // "de_DD" gives "de-DE".
            region = currentRegion(subtag.toUpper());
        } else {
            // Variants, extensions and private use end the part we keep.
            break;
        }
    }

    QString tag = language;
    if (!script.isEmpty())
        tag += u'-' + script;
    if (!region.isEmpty())
        tag += u'-' + region;
    return tag;
}

std::optional<QString> matchTag(const QString &tag, const QStringList &localeCodes)
{
    const QString normal = normaliseTag(tag);
    if (normal.isEmpty())
        return std::nullopt;

    // Chinese tags map to three fixed codes whether or not localeCodes contains them; "zh-hant-hk"
    // contains "hk" and gives zh-HK before the Hant check, and unmarked tags give zh-CN.
    if (normal.startsWith(u"zh")) {
        if (normal.contains(u"hk") || normal.contains(u"mo"))
            return QStringLiteral("zh-HK");
        if (normal.contains(u"tw") || normal.contains(u"hant"))
            return QStringLiteral("zh-TW");
        return QStringLiteral("zh-CN");
    }

    QString primary = normal.section(u'-', 0, 0);
    if (primary == u"fil")
        primary = QStringLiteral("tl");
    else if (primary == u"iw")
        primary = QStringLiteral("he");
    else if (primary == u"in")
        primary = QStringLiteral("id");

    // Norwegian systems report Bokmål or Nynorsk; the list offers the macrolanguage.
    const QString macrolanguage =
        primary == u"nb" || primary == u"nn" ? QStringLiteral("no") : QString();

    // Codes are compared case-insensitively in list order, and a code wins by equalling the whole
    // tag or just its primary subtag, so with "pt" listed before "pt-BR" the tag "pt-br" returns
    // "pt".
    for (const QString &code : localeCodes) {
        const QString lower = code.toLower();
        if (lower == normal || lower == primary
            || (!macrolanguage.isEmpty() && lower == macrolanguage))
            return code;
    }
    return std::nullopt;
}

QString detectLocaleCode(const QStringList &localeCodes,
                         const std::optional<QString> &routeLocale,
                         const std::optional<QString> &savedLocale,
                         const QStringList &preferredLanguages, const QString &currentLocale)
{
    // Route and saved locales are returned as given, without checking them against localeCodes; an
    // empty string counts as absent.
    if (routeLocale && !routeLocale->isEmpty())
        return *routeLocale;
    if (savedLocale && !savedLocale->isEmpty())
        return *savedLocale;
    for (const QString &language : preferredLanguages)
        if (auto code = matchTag(languageTagFor(language), localeCodes))
            return *code;
    return matchTag(languageTagFor(currentLocale), localeCodes).value_or(QStringLiteral("en"));
}

QString detectLocaleCode(const QStringList &localeCodes,
                         const std::optional<QString> &routeLocale,
                         const std::optional<QString> &savedLocale,
                         const PlatformAppearance &platform)
{
    return detectLocaleCode(localeCodes, routeLocale, savedLocale, platform.preferredLanguages(),
                            platform.currentLocale());
}

std::optional<QString> savedLocaleForDetection(const std::optional<QString> &stored)
{
    if (!stored || stored->isEmpty() || *stored == QStringView(kFollowSystemLocale))
        return std::nullopt;
    return stored;
}

qsizetype activeLocaleIndex(const QStringList &localeCodes, const QStringList &localeSlugs,
                            const QString &detectedCode)
{
    // Returns -1 only for an empty list; an unmatched code selects index 0.
    if (localeCodes.isEmpty())
        return -1;
    const QString wanted = detectedCode.toLower();
    for (qsizetype i = 0; i < localeCodes.size(); ++i) {
        if (localeCodes.at(i).toLower() == wanted
            || (i < localeSlugs.size() && localeSlugs.at(i).toLower() == wanted))
            return i;
    }
    return 0;
}

qsizetype followSystemLocaleIndex(const QStringList &localeCodes, const QString &detectedCode)
{
    return activeLocaleIndex(localeCodes, {}, detectedCode);
}

LocaleSwitchPlan planLocaleSwitch(const QString &code, bool defaultCangjie, bool followSystem)
{
    LocaleSwitchPlan plan;
    plan.followSystem = followSystem;
    plan.code = code;
    plan.showCangjie = defaultCangjie;
    plan.useQuick = false;
    // ttsDialect is set only for Chinese codes and keeps its default otherwise.
    if (code.startsWith(u"zh"))
        plan.ttsDialect = code;
    // Following the system stores the sentinel rather than the code, which savedLocaleForDetection
    // later reads back as no saved locale.
    plan.savedLocale = followSystem ? QStringView(kFollowSystemLocale).toString() : code;
    return plan;
}

QStringList localeCodes(const LocaleList &locales)
{
    QStringList codes;
    codes.reserve(locales.size());
    for (const LocaleItem &item : locales)
        codes.append(item.code);
    return codes;
}

std::optional<QString> matchTag(const QString &tag, const LocaleList &locales)
{
    return matchTag(tag, localeCodes(locales));
}

QString detectLocaleCode(const LocaleList &locales, const std::optional<QString> &routeLocale,
                         const std::optional<QString> &savedLocale,
                         const PlatformAppearance &platform)
{
    return detectLocaleCode(localeCodes(locales), routeLocale, savedLocale, platform);
}

qsizetype activeLocaleIndex(const LocaleList &locales, const QString &detectedCode)
{
    // Slugs are gathered in list order so that each slug sits at the same index as its code.
    QStringList slugs;
    slugs.reserve(locales.size());
    for (const LocaleItem &item : locales)
        slugs.append(item.slug);
    return activeLocaleIndex(localeCodes(locales), slugs, detectedCode);
}

qsizetype followSystemLocaleIndex(const LocaleList &locales, const QString &detectedCode)
{
    return followSystemLocaleIndex(localeCodes(locales), detectedCode);
}

LocaleSwitchPlan planLocaleSwitch(const LocaleItem &item, bool followSystem)
{
    return planLocaleSwitch(item.code, item.defaultCangjie, followSystem);
}

} // namespace verso
