#pragma once
// Choosing the interface locale: language tags from platform locale strings, matching a
// tag against the locale list, detection at start-up (route, saved choice, preferred
// platform languages, current platform locale, "en"), and the pure part of switching
// locale (what the main screen's state becomes and what is saved).
//
// Locale lists are given as LocaleItem lists or as their codes in file order. All functions are pure, except
// the overload of detectLocaleCode that asks a PlatformAppearance.
#include "core/models/locale_item.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace verso {

class PlatformAppearance;

// The saved locale value meaning "follow the system".
inline constexpr char16_t kFollowSystemLocale[] = u"auto";

// A BCP 47 tag "language[-Script][-REGION]" from a platform locale string such as
// "zh_TW.UTF-8", "iw-IL" or "zh-Hant-TW". Deprecated language and region subtags are
// replaced by their current ones (iw -> he, in -> id, BU -> MM, ...); variants,
// extensions, encodings and modifiers are dropped. Empty when there is no language.
QString languageTagFor(const QString &platformLocale);

// The locale code a language tag selects, or nothing. Chinese tags select zh-HK, zh-TW
// or zh-CN by substring whether or not the list has them; other tags match a code equal
// to the whole tag or to its primary language subtag (fil -> tl, iw -> he, in -> id; nb and
// nn also match "no"), the first such entry of the list winning. Codes are returned as written in the list.
std::optional<QString> matchTag(const QString &tag, const QStringList &localeCodes);

// The detected locale code: the route locale when present and non-empty (even if not in
// the list), else the saved locale likewise, else the first preferred platform language
// that matchTag accepts, else matchTag of the current platform locale, else "en".
// The saved value "auto" must be passed as nothing (see savedLocaleForDetection).
QString detectLocaleCode(const QStringList &localeCodes,
                         const std::optional<QString> &routeLocale,
                         const std::optional<QString> &savedLocale,
                         const QStringList &preferredLanguages, const QString &currentLocale);
// The same with the platform's preferred languages and current locale.
QString detectLocaleCode(const QStringList &localeCodes,
                         const std::optional<QString> &routeLocale,
                         const std::optional<QString> &savedLocale,
                         const PlatformAppearance &platform);

// The stored locale as detection wants it: nothing for absent, empty or "auto".
std::optional<QString> savedLocaleForDetection(const std::optional<QString> &stored);

// The index of the active locale for a detected code: the first entry whose code or
// slug equals it ignoring case, else 0. -1 only for an empty list.
qsizetype activeLocaleIndex(const QStringList &localeCodes, const QStringList &localeSlugs,
                            const QString &detectedCode);
// Following the system again looks at codes only: the first entry whose code equals
// `detectedCode` ignoring case, else 0. -1 only for an empty list.
qsizetype followSystemLocaleIndex(const QStringList &localeCodes, const QString &detectedCode);

// What switching to a locale changes on the main screen and what it saves.
struct LocaleSwitchPlan {
    bool followSystem = false;
    QString code;                     // the new active locale
    bool showCangjie = false;         // reset to the locale's default
    bool useQuick = false;            // always off after a switch
    std::optional<QString> ttsDialect; // set for Chinese locales; otherwise unchanged
    QString savedLocale;              // "auto" when following the system, else the code
};

LocaleSwitchPlan planLocaleSwitch(const QString &code, bool defaultCangjie, bool followSystem);

// The same rules over the locale list itself.
QStringList localeCodes(const LocaleList &locales);
std::optional<QString> matchTag(const QString &tag, const LocaleList &locales);
QString detectLocaleCode(const LocaleList &locales, const std::optional<QString> &routeLocale,
                         const std::optional<QString> &savedLocale,
                         const PlatformAppearance &platform);
qsizetype activeLocaleIndex(const LocaleList &locales, const QString &detectedCode);
qsizetype followSystemLocaleIndex(const LocaleList &locales, const QString &detectedCode);
LocaleSwitchPlan planLocaleSwitch(const LocaleItem &item, bool followSystem);

} // namespace verso
