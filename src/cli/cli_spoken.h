#pragma once
// Shared by the spoken-text commands: the poem named by "--poem" read for the locale named
// by "--locale", as its spoken text and line offsets.
#include "cli/cli_corpus.h"
#include "cli/cli_locales.h"
#include "cli/command.h"
#include "core/services/tts/poem_spoken_text.h"

#include <algorithm>

namespace verso::cli {

struct PoemForLocale {
    Poem poem;
    LocaleItem locale;
};

// Also refuses options other than --poem, --locale, --corpus and --locales.
inline std::optional<PoemForLocale> poemForLocaleFromOptions(const Options &options, QString *error)
{
    if (const QStringList unknown = options.unknown({QStringLiteral("poem"), QStringLiteral("locale"),
                                                     QStringLiteral("corpus"), QStringLiteral("locales")});
        !unknown.isEmpty()) {
        *error = QStringLiteral("unknown option --%1").arg(unknown.first());
        return std::nullopt;
    }
    const QString code = options.value(QStringLiteral("locale"));
    if (code.isEmpty()) {
        *error = QStringLiteral("--locale CODE is required");
        return std::nullopt;
    }
    const auto locales = loadLocaleList(options, error);
    if (!locales)
        return std::nullopt;
    const auto locale = std::find_if(locales->begin(), locales->end(),
                                     [&](const LocaleItem &item) { return item.code == code; });
    if (locale == locales->end()) {
        *error = QStringLiteral("no locale \"%1\" in the list").arg(code);
        return std::nullopt;
    }
    auto poem = poemFromOptions(options, error);
    if (!poem)
        return std::nullopt;
    return PoemForLocale{*poem, *locale};
}

} // namespace verso::cli
