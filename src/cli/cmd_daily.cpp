// verso-cli daily: the daily widget payload for a local date, locale and skin.
#include "cli/cli_corpus.h"
#include "cli/cli_home.h"
#include "cli/cli_locales.h"
#include "cli/command.h"
#include "core/services/daily_widget_service.h"

#include <QDate>
#include <cstdio>

namespace verso::cli {

namespace {

// Validates the date and skin, loads the locale list and corpus, and writes the widget payload for
// that date at 12:00 local time. Fixing the hour means the output depends only on the date. Each
// check fails with its own message before the payload is built.
int daily(const QStringList &args)
{
    const Options options(args);
    if (const QStringList unknown = options.unknown({"date", "locale", "skin", "corpus", "locales"});
        !unknown.isEmpty())
        return fail(QStringLiteral("unknown option --%1").arg(unknown.first()));
    // An absent --date yields an empty string and an invalid date, so the option is in effect
    // required.
    const QDate date = QDate::fromString(options.value(QStringLiteral("date")), Qt::ISODate);
    if (!date.isValid())
        return fail(QStringLiteral("--date must be a date YYYY-MM-DD"));
    // Defaults to ricePaper; the name must equal a skin's value name exactly.
    const QString skinName = options.value(QStringLiteral("skin"), QStringLiteral("ricePaper"));
    std::optional<VersoSkin> skin;
    for (VersoSkin candidate : kAllSkins)
        if (skinValueName(candidate) == skinName)
            skin = candidate;
    if (!skin)
        return fail(QStringLiteral("unknown skin \"%1\"").arg(skinName));

    QString error;
    const std::optional<LocaleList> locales = loadLocaleList(options, &error);
    if (!locales)
        return fail(error);
    // Defaults to zh-CN; findLocale prefers an exact code, then a case-insensitive code or slug.
    const QString code = options.value(QStringLiteral("locale"), QStringLiteral("zh-CN"));
    const std::optional<LocaleItem> locale = findLocale(*locales, code);
    if (!locale)
        return fail(QStringLiteral("no locale \"%1\" in the list").arg(code));
    const std::optional<PoemList> poems = loadCorpus(options, &error);
    if (!poems)
        return fail(error);
    // An empty corpus is refused here with its own message, before buildPayload is called.
    if (poems->isEmpty())
        return fail(QStringLiteral("the corpus has no poem"));

    // The payload keeps its member order, so it is written as built.
    const QByteArray payload =
        DailyWidgetService::buildPayload(*poems, *locale, *skin, QDateTime(date, QTime(12, 0)))
            .toUtf8()
        + '\n';
    // Written as raw UTF-8 with a trailing newline and flushed, so the output is complete when the
    // process exits.
    fwrite(payload.constData(), 1, size_t(payload.size()), stdout);
    fflush(stdout);
    return 0;
}

} // namespace

VERSO_CLI_COMMAND("daily",
                  "--date YYYY-MM-DD [--locale CODE] [--skin NAME] [--corpus FILE] "
                  "[--locales FILE]: the daily widget payload",
                  daily);

} // namespace verso::cli
