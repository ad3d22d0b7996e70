// verso-cli page-title: the window title the reader shows for a poem in a locale.
#include "cli/cli_corpus.h"
#include "cli/cli_home.h"
#include "cli/cli_locales.h"
#include "cli/command.h"
#include "core/state/home_state.h"

#include <QJsonObject>

namespace verso::cli {

namespace {

int pageTitle(const QStringList &args)
{
    const Options options(args);
    if (const QStringList unknown = options.unknown({"poem", "locale", "corpus", "locales"});
        !unknown.isEmpty())
        return fail(QStringLiteral("unknown option --%1").arg(unknown.first()));
    // Only presence is checked: a bare --locale passes here with an empty code and then fails at
    // findLocale unless the list has a locale with an empty code.
    if (!options.has(QStringLiteral("poem")) || !options.has(QStringLiteral("locale")))
        return fail(QStringLiteral("usage: page-title --poem ID_OR_SLUG --locale CODE"));
    QString error;
    const std::optional<Poem> poem = poemFromOptions(options, &error);
    if (!poem)
        return fail(error);
    // The corpus and locale list come from --corpus and --locales when given, through the shared
    // helpers.
    const std::optional<LocaleList> locales = loadLocaleList(options, &error);
    if (!locales)
        return fail(error);
    const QString code = options.value(QStringLiteral("locale"));
    const std::optional<LocaleItem> locale = findLocale(*locales, code);
    if (!locale)
        return fail(QStringLiteral("no locale \"%1\" in the list").arg(code));
    // The same pageTitleFor call builds the title from the resolved poem and locale item.
    printJson(QJsonObject{{QStringLiteral("title"), pageTitleFor(*poem, *locale)}});
    return 0;
}

} // namespace

VERSO_CLI_COMMAND("page-title",
                  "--poem ID_OR_SLUG --locale CODE [--corpus FILE] [--locales FILE]: {title}",
                  pageTitle);

} // namespace verso::cli
