// verso-cli export-pdf: the poem on A4 or Letter pages as the reader prints it, with its
// readings (and codes when asked), or as a recitation worksheet; and copy-text / copy-html,
// what Ctrl+C and "Copy with readings" put on the clipboard.
#include "app/share/poem_page_painter.h"
#include "cli/cli_corpus.h"
#include "cli/cli_home.h"
#include "cli/cli_locales.h"
#include "cli/command.h"
#include "core/platform/asset_bundle.h"
#include "core/state/poem_export.h"
#include "platform/font_registry.h"

#include <QJsonObject>
#include <cstdio>

namespace verso::cli {

namespace {

// The poem, locale and lexicon that both the PDF export and the copy commands need.
struct Subject {
    Poem poem;
    LocaleItem locale;
    CharLexicon lexicon;
};

// Loads the poem, locale list, locale (zh-CN by default) and bundled lexicon in that order; the
// first failure stops with its reason in error.
std::optional<Subject> subjectFrom(const Options &options, QString *error)
{
    const std::optional<Poem> poem = poemFromOptions(options, error);
    if (!poem)
        return std::nullopt;
    const std::optional<LocaleList> locales = loadLocaleList(options, error);
    if (!locales)
        return std::nullopt;
    const std::optional<LocaleItem> locale = findLocale(*locales, options.value(QStringLiteral("locale"), QStringLiteral("zh-CN")));
    // A locale missing from the list gets only a generic message, without the code.
    if (!locale) {
        *error = QStringLiteral("unknown locale");
        return std::nullopt;
    }
    const auto bytes = AssetBundle::read(QStringLiteral("assets/data/char_lexicon.json"));
    if (!bytes) {
        *error = QStringLiteral("the built-in lexicon is missing");
        return std::nullopt;
    }
    // CharLexicon::fromJson writes its own reason into error on failure.
    const std::optional<CharLexicon> lexicon = CharLexicon::fromJson(*bytes, error);
    if (!lexicon)
        return std::nullopt;
    return Subject{*poem, *locale, *lexicon};
}

// Validates the output path, page size and worksheet level, reads the codes and readings switches,
// and loads the subject. It builds the page content and writes the PDF on A4 or Letter, then
// prints the file name and poem title.
int exportPdf(const QStringList &args)
{
    const Options options(args);
    const QStringList known{QStringLiteral("poem"),     QStringLiteral("locale"), QStringLiteral("corpus"),
                            QStringLiteral("locales"),  QStringLiteral("out"),    QStringLiteral("page"),
                            QStringLiteral("worksheet"), QStringLiteral("codes"), QStringLiteral("readings")};
    if (const QStringList unknown = options.unknown(known); !unknown.isEmpty())
        return fail(QStringLiteral("export-pdf: unknown option --%1").arg(unknown.first()));
    const QString out = options.value(QStringLiteral("out"));
    if (out.isEmpty())
        return fail(QStringLiteral("export-pdf: --out FILE.pdf is required"));
    // Defaults to A4; only the lower-case names "a4" and "letter" are accepted.
    const QString page = options.value(QStringLiteral("page"), QStringLiteral("a4"));
    if (page != u"a4" && page != u"letter")
        return fail(QStringLiteral("export-pdf: --page is a4 or letter"));
    PoemExport::PageOptions pageOptions;
    const QString worksheet = options.value(QStringLiteral("worksheet"), QStringLiteral("none"));
    // The option name "first-only" maps to MaskLevel::AllButFirst.
    const QList<QPair<QString, MaskLevel>> levels{{QStringLiteral("none"), MaskLevel::None},
                                                  {QStringLiteral("every-other"), MaskLevel::EveryOther},
                                                  {QStringLiteral("first-only"), MaskLevel::AllButFirst},
                                                  {QStringLiteral("blank"), MaskLevel::Blank}};
    bool knownLevel = false;
    // Every pair is compared; knownLevel records whether any matched.
    for (const auto &[name, level] : levels)
        if (name == worksheet) {
            pageOptions.mask = level;
            knownLevel = true;
        }
    if (!knownLevel)
        return fail(QStringLiteral("export-pdf: --worksheet is none, every-other, first-only or blank"));
    // Codes are on only for exactly "on"; readings are on unless given another value, so "--codes
    // yes" leaves codes off and "--readings no" turns readings off.
    pageOptions.codes = options.value(QStringLiteral("codes")) == u"on";
    pageOptions.readings = options.value(QStringLiteral("readings"), QStringLiteral("on")) == u"on";
    QString error;
    const std::optional<Subject> subject = subjectFrom(options, &error);
    if (!subject)
        return fail(QStringLiteral("export-pdf: ") + error);
    // Fonts are registered before the page content is built and drawn.
    FontRegistry::install();
    const PoemExport::PageContent content
        = PoemExport::pageContent(subject->poem, subject->lexicon, subject->locale, pageOptions);
    // The page size comes from the value already validated above.
    if (!writePoemPdf(out, content, page == u"a4" ? QPageSize::A4 : QPageSize::Letter, &error))
        return fail(QStringLiteral("export-pdf: cannot write %1: %2").arg(out, error));
    printJson(QJsonObject{{QStringLiteral("file"), out}, {QStringLiteral("title"), content.title}});
    return 0;
}

// Prints what the clipboard would hold: ruby HTML built with the lexicon, or plain text without
// it. The lexicon is loaded in both cases. The UTF-8 bytes go to stdout without a trailing
// newline.
int copyText(const QStringList &args, bool html)
{
    const Options options(args);
    if (const QStringList unknown = options.unknown({QStringLiteral("poem"), QStringLiteral("locale"),
                                                     QStringLiteral("corpus"), QStringLiteral("locales")});
        !unknown.isEmpty())
        return fail(QStringLiteral("unknown option --%1").arg(unknown.first()));
    QString error;
    const std::optional<Subject> subject = subjectFrom(options, &error);
    if (!subject)
        return fail(error);
    const QString text = html ? PoemExport::rubyHtml(subject->poem, subject->lexicon, subject->locale)
                              : PoemExport::plainText(subject->poem, subject->locale);
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return 0;
}

} // namespace

VERSO_CLI_COMMAND("export-pdf",
                  "--poem ID_OR_SLUG [--locale CODE] [--page a4|letter] [--readings on|off] [--codes on|off] "
                  "[--worksheet none|every-other|first-only|blank] --out FILE.pdf  the poem as printed",
                  exportPdf);
// copy-text and copy-html share copyText, told apart only by the html flag.
VERSO_CLI_COMMAND("copy-text", "--poem ID_OR_SLUG [--locale CODE]  what Ctrl+C copies (plain text)",
                  [](const QStringList &args) { return copyText(args, false); });
VERSO_CLI_COMMAND("copy-html", "--poem ID_OR_SLUG [--locale CODE]  what \"Copy with readings\" copies (HTML)",
                  [](const QStringList &args) { return copyText(args, true); });

} // namespace verso::cli
