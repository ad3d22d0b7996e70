// verso-cli detect-locale: the interface locale the reader would choose at start-up.
#include "cli/cli_locales.h"
#include "cli/command.h"
#include "core/platform/platform_appearance.h"
#include "core/services/locale_detection.h"

#include <QJsonObject>

namespace verso::cli {

namespace {

// Keeps an absent option apart from one given empty: the first becomes nullopt, the second an
// empty string.
std::optional<QString> optionalValue(const Options &options, const QString &name)
{
    if (!options.has(name))
        return std::nullopt;
    return options.value(name);
}

// Splits on commas, trims each tag and drops empty ones: "en-US, ,fr" gives ["en-US", "fr"].
QStringList splitTags(const QString &tags)
{
    QStringList result;
    for (const QString &tag : tags.split(u','))
        if (!tag.trimmed().isEmpty())
            result.append(tag.trimmed());
    return result;
}

// Works out the locale the reader would pick from the route, saved and platform answers. It prints
// the detected code and the code of the list entry that activeLocaleIndex chooses for it.
int detectLocale(const QStringList &args)
{
    const Options options(args);
    const QStringList known = {"system", "current", "route", "saved", "locales"};
    if (const QStringList unknown = options.unknown(known); !unknown.isEmpty())
        return fail(QStringLiteral("unknown option --%1").arg(unknown.first()));
    // The command takes no positional arguments.
    if (!options.positional().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(options.positional().first()));

    QString error;
    const auto locales = loadLocaleList(options, &error);
    if (!locales)
        return fail(error);

    // Given platform answers replace the real platform's entirely, so that a run is
    // reproducible: --system without --current means no current locale.
    QStringList preferred;
    QString current;
    // Either option alone switches to the given answers: --current without --system means an empty
    // preferred list.
    if (options.has(QStringLiteral("system")) || options.has(QStringLiteral("current"))) {
        preferred = splitTags(options.value(QStringLiteral("system")));
        current = options.value(QStringLiteral("current"));
    } else {
        // Otherwise, the real platform's preferred languages and current locale are used.
        const PlatformAppearance *platform = PlatformAppearance::instance();
        preferred = platform->preferredLanguages();
        current = platform->currentLocale();
    }

    // The saved value goes through savedLocaleForDetection first; an absent --route or --saved is
    // passed on as nullopt.
    const QString code = detectLocaleCode(
        localeCodes(*locales), optionalValue(options, QStringLiteral("route")),
        savedLocaleForDetection(optionalValue(options, QStringLiteral("saved"))), preferred,
        current);
    // "code" is what detection returned and "active" is the list entry it resolves to, so the two
    // can differ.
    const qsizetype active = activeLocaleIndex(*locales, code);
    printJson(QJsonObject{{QStringLiteral("code"), code},
                          {QStringLiteral("active"), locales->at(active).code}});
    return 0;
}

} // namespace

VERSO_CLI_COMMAND("detect-locale",
                  "[--system TAG,TAG,...] [--current TAG] [--route CODE] [--saved CODE|auto] "
                  "[--locales FILE]  -> {\"code\",\"active\"}",
                  detectLocale);

} // namespace verso::cli
