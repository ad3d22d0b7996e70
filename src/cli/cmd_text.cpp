// verso-cli text: one built-in interface text or label, or a locale file text.
#include "cli/cli_locales.h"
#include "cli/command.h"
#include "core/services/i18n_extra.h"

#include <QJsonObject>

namespace verso::cli {

namespace {

// The first positional picks the kind and the other two are its locale code and key or value;
// voice and ui need more than one string lookup.
int text(const QStringList &args)
{
    const Options options(args);
    if (const QStringList unknown = options.unknown({"fallback", "locales"}); !unknown.isEmpty())
        return fail(QStringLiteral("unknown option --%1").arg(unknown.first()));
    const QStringList &positional = options.positional();
    if (positional.size() != 3)
        return fail(QStringLiteral("usage: text KIND CODE KEY_OR_VALUE"));
    const QString &kind = positional.at(0);
    const QString &code = positional.at(1);
    const QString &value = positional.at(2);
    // hasFallback keeps an absent --fallback apart from an empty one for kind t, which then passes
    // nullopt; ui always gets the fallback string, empty when absent.
    const bool hasFallback = options.has(QStringLiteral("fallback"));
    const QString fallback = options.value(QStringLiteral("fallback"));

    QString result;
    if (kind == u"t")
        result = I18nExtra::t(code, value, hasFallback ? std::optional(fallback) : std::nullopt);
    else if (kind == u"s")
        result = I18nExtra::s(code, value);
    else if (kind == u"era")
        result = I18nExtra::era(code, value);
    else if (kind == u"form")
        result = I18nExtra::form(code, value);
    else if (kind == u"theme")
        result = I18nExtra::theme(code, value);
    else if (kind == u"emotion")
        result = I18nExtra::emotion(code, value);
    else if (kind == u"source")
        result = I18nExtra::source(code, value);
    else if (kind == u"voice") {
        // voice uses only the code; the third positional is required but not read.
        const VoiceInfo voice = I18nExtra::voiceInfoFor(code);
        printJson(QJsonObject{{QStringLiteral("text"), voice.name},
                              {QStringLiteral("sample"), voice.sample},
                              {QStringLiteral("voiceId"), voice.voiceId}});
        return 0;
    } else if (kind == u"ui") {
        QString error;
        const auto locales = loadLocaleList(options, &error);
        if (!locales)
            return fail(error);
        // The locale is found by exact code match in the list from --locales or the default list.
        const auto item = std::find_if(locales->begin(), locales->end(),
                                       [&](const LocaleItem &l) { return l.code == code; });
        if (item == locales->end())
            return fail(QStringLiteral("no locale \"%1\" in the list").arg(code));
        result = item->t(value, fallback);
    } else {
        // An unknown kind fails after the positional count check, so it still needs three words.
        return fail(QStringLiteral("unknown text kind \"%1\"").arg(kind));
    }
    printJson(QJsonObject{{QStringLiteral("text"), result}});
    return 0;
}

} // namespace

VERSO_CLI_COMMAND("text",
                  "t|s|era|form|theme|emotion|source|voice|ui CODE KEY_OR_VALUE [--fallback TEXT] "
                  "[--locales FILE]  -> {\"text\"}",
                  text);

} // namespace verso::cli
