// verso-cli export-card: renders the share poster without a display, with the dialog's
// own painter, at the size the dialog gives it in a 1280 x 820 window and at the export
// pixel ratio, and writes the PNG. Defaults follow the dialog's opening rules.
#include "app/share/share_poster_export.h"
#include "cli/cli_corpus.h"
#include "cli/cli_home.h"
#include "cli/cli_locales.h"
#include "cli/command.h"
#include "core/platform/asset_bundle.h"
#include "core/share/share_card_state.h"
#include "core/share/share_poster_metrics.h"
#include "platform/font_registry.h"

#include <QFile>
#include <QJsonObject>

namespace {

using namespace verso;

// Returns the fallback when the option is absent, true for "on", false for "off", and nullopt for
// anything else, so "--quick yes" ends in the shared on/off error.
std::optional<bool> onOff(const cli::Options &options, const QString &name, bool fallback)
{
    if (!options.has(name))
        return fallback;
    const QString value = options.value(name);
    if (value == QLatin1String("on"))
        return true;
    if (value == QLatin1String("off"))
        return false;
    return std::nullopt;
}

// Checks options, then loads the poem, locale list, locale, skin, toggles and lexicon, and builds
// a ShareCardState from them. It applies the preset and template, paints the poster at a fixed
// window size, writes the PNG, and prints its pixel size, ratio and share URL. Any failure exits
// through cli::fail with an "export-card:" prefix.
int exportCard(const QStringList &args)
{
    const cli::Options options(args);
    const QStringList known{QStringLiteral("poem"), QStringLiteral("locale"), QStringLiteral("preset"),
                            QStringLiteral("template"), QStringLiteral("phonetic"), QStringLiteral("cangjie"),
                            QStringLiteral("quick"), QStringLiteral("skin"), QStringLiteral("out"),
                            QStringLiteral("corpus"), QStringLiteral("locales")};
    if (const QStringList unknown = options.unknown(known); !unknown.isEmpty())
        return cli::fail(QStringLiteral("export-card: unknown option --%1").arg(unknown.first()));
    const QString out = options.value(QStringLiteral("out"));
    if (out.isEmpty())
        return cli::fail(QStringLiteral("export-card: --out FILE.png is required"));
    // Unlike export-pdf, which falls back to zh-CN, a locale must be given here.
    if (!options.has(QStringLiteral("locale")))
        return cli::fail(QStringLiteral("export-card: --locale CODE is required"));

    QString error;
    // The poem is loaded first, so a bad corpus or unknown poem fails before the locale list is
    // read.
    const std::optional<Poem> poem = cli::poemFromOptions(options, &error);
    if (!poem)
        return cli::fail(QStringLiteral("export-card: ") + error);
    const std::optional<LocaleList> locales = cli::loadLocaleList(options, &error);
    if (!locales)
        return cli::fail(QStringLiteral("export-card: ") + error);
    const std::optional<LocaleItem> locale =
        cli::findLocale(*locales, options.value(QStringLiteral("locale")));
    if (!locale)
        return cli::fail(QStringLiteral("export-card: unknown locale \"%1\"")
                             .arg(options.value(QStringLiteral("locale"))));

    // Defaults to ricePaper; an unknown --skin name is refused instead of falling back.
    VersoSkin skin = VersoSkin::ricePaper;
    if (options.has(QStringLiteral("skin"))) {
        const QString name = options.value(QStringLiteral("skin"));
        bool found = false;
        for (VersoSkin candidate : kAllSkins)
            if (skinValueName(candidate) == name) {
                skin = candidate;
                found = true;
            }
        if (!found)
            return cli::fail(QStringLiteral("export-card: unknown skin \"%1\"").arg(name));
    }
    // Defaults follow the main screen: readings on, Cangjie codes and quick codes off.
    const std::optional<bool> phonetic = onOff(options, QStringLiteral("phonetic"), true);
    const std::optional<bool> cangjie = onOff(options, QStringLiteral("cangjie"), false);
    const std::optional<bool> quick = onOff(options, QStringLiteral("quick"), false);
    if (!phonetic || !cangjie || !quick)
        return cli::fail(QStringLiteral("export-card: --phonetic, --cangjie and --quick take on or off"));

    // The lexicon is read only from the bundle; no --lexicon option exists.
    const auto lexiconBytes = AssetBundle::read(QStringLiteral("assets/data/char_lexicon.json"));
    if (!lexiconBytes)
        return cli::fail(QStringLiteral("export-card: the built-in lexicon is missing"));
    const std::optional<CharLexicon> lexicon = CharLexicon::fromJson(*lexiconBytes, &error);
    if (!lexicon)
        return cli::fail(QStringLiteral("export-card: ") + error);

    // The dialog opens with the main screen's toggles; the Cangjie chip also starts on
    // when the locale asks for codes.
    ShareCardState state({*poem, *locale, *lexicon, skin, *phonetic, *cangjie, *quick});
    // Only an explicit --cangjie overrides the state's opening choice; without it, the locale may
    // still turn codes on.
    if (options.has(QStringLiteral("cangjie")))
        state.setShowCangjie(*cangjie);
    if (options.has(QStringLiteral("preset"))) {
        const auto preset = sharePresetFromName(options.value(QStringLiteral("preset")));
        if (!preset)
            return cli::fail(QStringLiteral("export-card: unknown preset \"%1\"")
                                 .arg(options.value(QStringLiteral("preset"))));
        // Names are parsed by sharePresetFromName; an unknown name exits before anything is
        // rendered.
        state.choosePreset(*preset);
    }
    if (options.has(QStringLiteral("template"))) {
        const auto value = shareTemplateFromName(options.value(QStringLiteral("template")));
        if (!value)
            return cli::fail(QStringLiteral("export-card: unknown template \"%1\"")
                                 .arg(options.value(QStringLiteral("template"))));
        // Applied after the preset, in the order the options are handled here.
        state.chooseTemplate(*value);
    }

    // Registers the app's fonts before painting, since no display or GUI session provides them.
    FontRegistry::install();
    // A fixed window makes isCompactShareWindow and shareCardPosterSize give the same poster size
    // on every machine.
    const QSizeF window(1280, 820);
    const SharePosterPainter painter(state.posterContent(isCompactShareWindow(window.width())),
                                     state.shareTemplate());
    const SharePosterPng png = exportSharePosterPng(painter, shareCardPosterSize(window, state.preset()));
    // An empty byte array is how the exporter reports a failed render.
    if (png.png.isEmpty())
        return cli::fail(QStringLiteral("export-card: rendering the poster failed"));
    QFile file(out);
    // Fails on a failed open, a short write or a failed flush, with the file's error string.
    if (!file.open(QIODevice::WriteOnly) || file.write(png.png) != png.png.size() || !file.flush())
        return cli::fail(QStringLiteral("export-card: cannot write %1: %2").arg(out, file.errorString()));
    file.close();

    // Reports the written file, its pixel size, the export pixel ratio and the share URL the state
    // builds for the poem.
    cli::printJson(QJsonObject{
        {QStringLiteral("file"), out},
        {QStringLiteral("width"), png.pixelSize.width()},
        {QStringLiteral("height"), png.pixelSize.height()},
        {QStringLiteral("ratio"), png.ratio},
        {QStringLiteral("url"), state._shareUrl()},
    });
    return 0;
}

} // namespace

// The usage string lists the preset and template names that sharePresetFromName and
// shareTemplateFromName accept here.
VERSO_CLI_COMMAND("export-card",
                  "--poem ID_OR_SLUG --locale CODE [--preset xFacebook|xiaohongshuWechat|tiktokDouyin] "
                  "[--template riceInk|songCeladon|cinnabarSeal|obsidianGold|swissMinimal] "
                  "[--phonetic on|off] [--cangjie on|off] [--quick on|off] [--skin NAME] --out FILE.png"
                  "  render the share poster to a PNG",
                  exportCard);
