#pragma once
// Texts the screens show that are put together from labels, each made in one place so
// the sidebar, the poem card, the narrow layout, the mini window and the share poster
// say the same thing: bylines, counts, filter captions, the toolbar's fixed texts and the
// recitation menu. Pure functions of their arguments.
#include "core/models/locale_item.h"
#include "core/models/poem.h"
#include "core/theme/app_themes.h"

#include <QList>
#include <QString>

namespace verso {

namespace screen_texts {

// The separator between the parts of a byline, a count line or the footer.
inline const QString kDot = QStringLiteral(" · ");

// "<era label> · <author> · <form label>"; `author` replaces the poem's author for the
// locale when it is not empty (the notes' author).
QString byline(const Poem &poem, const LocaleItem &locale, const QString &author = {});

// "〔<era label>〕<author>": the short byline of the mini window and the plain poem view.
QString bracketedByline(const Poem &poem, const LocaleItem &locale);

// "<app name> · <code>": a locale's second line in the language picker and the settings.
QString localeDetail(const LocaleItem &locale);

// "<progress>%": how far a recitation has loaded.
QString progressPercent(int progress);

// "<total> <poems word> · <no-registration badge>" under the app name.
QString libraryCountLine(qsizetype total, const LocaleItem &locale);
// "<host> · <filtered>/<total>".
QString libraryFooter(const QString &host, qsizetype filtered, qsizetype total);

// The search scopes, in chip order, each with its label in the locale.
struct SearchScopeChoice {
    QString value; // "all", "title", "author"
    QString label;
};
QList<SearchScopeChoice> searchScopes(const QString &code);

// The category filters, in the order the sidebar lists them.
enum class FilterKind { dynasty, author, theme, emotion };
// The caption word of a filter ("朝代", "Dynasty", ...).
QString filterCaption(FilterKind kind, const QString &code);
// The shown value of a stored filter value (era label, the author as stored, theme or
// emotion label).
QString filterValueLabel(FilterKind kind, const QString &value, const QString &code);
// A sidebar chip: "<caption>: <value label>".
QString filterChipLabel(FilterKind kind, const QString &value, const QString &code);
// A poem card meta chip: "<caption>·<shown value>" (no spaces).
QString metaChipLabel(FilterKind kind, const QString &shownValue, const QString &code);

// The label of a skin in the locale ("Rice Paper", "素笺雅韵"...).
QString skinLabel(VersoSkin skin, const QString &code);

// The appearance button: the next mode (system -> light -> dark -> system) and the
// tooltip of the current one, the same in every language.
VersoAppearanceMode nextAppearanceMode(VersoAppearanceMode mode);
QString appearanceTooltip(VersoAppearanceMode mode);
// The Material Icons ligature of the current mode.
QString appearanceIcon(VersoAppearanceMode mode);

// The search field's clear button: "清除" for Chinese locales, else "Clear".
QString clearSearchLabel(const QString &code);

// "迷你置顶小窗" for Chinese locales, else "Mini Window".
QString miniWindowTooltip(const QString &code);

// One entry of the recitation menu; an empty value is a divider.
struct RecitationMenuEntry {
    QString value; // "dialect:zh-CN", ..., "trans", "stop"
    QString label;
    friend bool operator==(const RecitationMenuEntry &, const RecitationMenuEntry &) = default;
};
QList<RecitationMenuEntry> recitationMenu(const LocaleItem &locale);

} // namespace screen_texts

} // namespace verso
