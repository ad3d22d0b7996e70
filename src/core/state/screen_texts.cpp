/*
 * Composes the short display strings that several screens share, from labels looked up through
 * I18nExtra and LocaleItem, joining the parts with kDot or fixed brackets. Every function depends
 * only on its arguments. Chinese-or-not choices test only whether the locale code starts with
 * "zh". The enum switches return an empty or unchanged value for anything outside the enum.
 */
#include "core/state/screen_texts.h"

#include "core/services/i18n_extra.h"

namespace verso::screen_texts {

namespace {
// Any code beginning with "zh" counts, so zh-CN, zh-TW and zh-HK all take the Chinese texts.
bool isChinese(const QString &code)
{
    return code.startsWith(QLatin1String("zh"));
}
} // namespace

QString byline(const Poem &poem, const LocaleItem &locale, const QString &author)
{
    // An empty author falls back to the poem's localized author, so callers without notes can
    // leave the argument out.
    return I18nExtra::era(locale.code, poem.dynastySc) % kDot
        % (author.isEmpty() ? poem.authorFor(locale) : author) % kDot
        % I18nExtra::form(locale.code, poem.form);
}

QString bracketedByline(const Poem &poem, const LocaleItem &locale)
{
    return QStringLiteral("〔") % I18nExtra::era(locale.code, poem.dynastySc) % QStringLiteral("〕")
        % poem.authorFor(locale);
}

QString localeDetail(const LocaleItem &locale)
{
    return locale.appName % kDot % locale.code;
}

QString progressPercent(int progress)
{
    return QString::number(progress) % QLatin1Char('%');
}

QString libraryCountLine(qsizetype total, const LocaleItem &locale)
{
    // The badge text comes from the locale with a built-in fallback, while the count word goes
    // through I18nExtra.
    return QString::number(total) % QLatin1Char(' ')
        % I18nExtra::t(locale.code, QStringLiteral("poemsCount")) % kDot
        % locale.t(QStringLiteral("noLoginBadge"), QStringLiteral("免注册"));
}

QString libraryFooter(const QString &host, qsizetype filtered, qsizetype total)
{
    return host % kDot % QString::number(filtered) % QLatin1Char('/') % QString::number(total);
}

QList<SearchScopeChoice> searchScopes(const QString &code)
{
    // The value strings are the scope names that search_index's scopeOf recognizes.
    return {
        {QStringLiteral("all"), I18nExtra::t(code, QStringLiteral("scopeAll"))},
        {QStringLiteral("title"), I18nExtra::t(code, QStringLiteral("scopeTitle"))},
        {QStringLiteral("author"), I18nExtra::t(code, QStringLiteral("scopeAuthor"))},
    };
}

QString filterCaption(FilterKind kind, const QString &code)
{
    switch (kind) {
    case FilterKind::dynasty: return I18nExtra::t(code, QStringLiteral("dynasty"));
    case FilterKind::author: return I18nExtra::t(code, QStringLiteral("author"));
    case FilterKind::theme: return I18nExtra::t(code, QStringLiteral("theme"));
    case FilterKind::emotion: return I18nExtra::t(code, QStringLiteral("emotion"));
    }
    // Reached only for a value outside the enum; it returns an empty caption.
    return {};
}

QString filterValueLabel(FilterKind kind, const QString &value, const QString &code)
{
    switch (kind) {
    case FilterKind::dynasty: return I18nExtra::era(code, value);
    // Authors are shown as stored, with no label look-up.
    case FilterKind::author: return value;
    case FilterKind::theme: return I18nExtra::theme(code, value);
    case FilterKind::emotion: return I18nExtra::emotion(code, value);
    }
    return value;
}

QString filterChipLabel(FilterKind kind, const QString &value, const QString &code)
{
    return filterCaption(kind, code) % QStringLiteral(": ") % filterValueLabel(kind, value, code);
}

QString metaChipLabel(FilterKind kind, const QString &shownValue, const QString &code)
{
    // Joins with a bare middle dot, unlike the ": " of filterChipLabel.
    return filterCaption(kind, code) % QStringLiteral("·") % shownValue;
}

QString skinLabel(VersoSkin skin, const QString &code)
{
    return I18nExtra::t(code, skinLabelKey(skin));
}

VersoAppearanceMode nextAppearanceMode(VersoAppearanceMode mode)
{
    switch (mode) {
    // Cycles system, light, dark and back to system; the fallback after the switch also returns
    // system.
    case VersoAppearanceMode::system: return VersoAppearanceMode::light;
    case VersoAppearanceMode::light: return VersoAppearanceMode::dark;
    case VersoAppearanceMode::dark: return VersoAppearanceMode::system;
    }
    return VersoAppearanceMode::system;
}

// The tooltips are the same fixed Chinese strings in every locale.
QString appearanceTooltip(VersoAppearanceMode mode)
{
    switch (mode) {
    case VersoAppearanceMode::system: return QStringLiteral("外观：跟随系统（点击切浅色）");
    case VersoAppearanceMode::light: return QStringLiteral("外观：浅色模式（点击切深色）");
    case VersoAppearanceMode::dark: return QStringLiteral("外观：深色模式（点击跟随系统）");
    }
    return {};
}

QString appearanceIcon(VersoAppearanceMode mode)
{
    switch (mode) {
    case VersoAppearanceMode::system: return QStringLiteral("brightness_auto");
    case VersoAppearanceMode::light: return QStringLiteral("light_mode");
    case VersoAppearanceMode::dark: return QStringLiteral("dark_mode");
    }
    return {};
}

QString clearSearchLabel(const QString &code)
{
    return isChinese(code) ? QStringLiteral("清除") : QStringLiteral("Clear");
}

QString miniWindowTooltip(const QString &code)
{
    return isChinese(code) ? QStringLiteral("迷你置顶小窗") : QStringLiteral("Mini Window");
}

QList<RecitationMenuEntry> recitationMenu(const LocaleItem &locale)
{
    // Only the three dialect labels switch between Chinese and English; the "trans" entry always
    // uses the locale's flag, play word and native name.
    const bool zh = isChinese(locale.code);
    // The entry with an empty value and an empty label is the divider before the stop entry.
    return {
        {QStringLiteral("dialect:zh-CN"),
         zh ? QStringLiteral("CN · 晓晓普通话朗读原诗") : QStringLiteral("CN · Mandarin (Xiaoxiao)")},
        {QStringLiteral("dialect:zh-TW"),
         zh ? QStringLiteral("TW · 晓臻台湾国语朗读原诗") : QStringLiteral("TW · Taiwan Mandarin (HsiaoChen)")},
        {QStringLiteral("dialect:zh-HK"),
         zh ? QStringLiteral("HK · 晓曼香港粤语朗读原诗") : QStringLiteral("HK · Cantonese (HiuMaan)")},
        {QStringLiteral("trans"),
         locale.flag % kDot % I18nExtra::t(locale.code, QStringLiteral("play")) % QStringLiteral(" (")
             % locale.nativeName % QLatin1Char(')')},
        {QString(), QString()},
        {QStringLiteral("stop"), QStringLiteral("⏹ ") + I18nExtra::t(locale.code, QStringLiteral("stop"))},
    };
}

} // namespace verso::screen_texts
