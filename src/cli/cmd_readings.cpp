// verso-cli readings --poem ID_OR_SLUG [--poem ...] [--locale CODE]: every cell of the poem's
// title and lines as the reader shows it for the locale (zh-CN when none is given): the
// character, its readings in context and its codes. With several --poem, an array of the
// answers in the order asked.
#include "cli/cli_spoken.h"
#include "core/models/poem_readings.h"
#include "core/platform/asset_bundle.h"

#include <QJsonArray>
#include <QJsonObject>

namespace verso::cli {
namespace {

// Splits the text into characters once, then asks annotationAt with the whole list and an index,
// so each cell's reading can depend on its neighbours in the same line.
QJsonArray cells(const Poem &poem, const CharLexicon &lexicon, const LocaleItem &locale, int line,
                 const QString &text)
{
    QJsonArray out;
    const QStringList chars = PoemReadings::characters(text);
    for (int i = 0; i < chars.size(); ++i) {
        const CharAnnotation a = PoemReadings::annotationAt(poem, lexicon, locale, line, chars, i);
        out.append(QJsonObject{{QStringLiteral("char"), chars.at(i)},
                               {QStringLiteral("pinyin"), a.pinyin},
                               {QStringLiteral("bopomofo"), a.bopomofo},
                               {QStringLiteral("jyutping"), a.jyutping},
                               {QStringLiteral("cangjie"), a.cangjie},
                               {QStringLiteral("quick"), a.quick}});
    }
    return out;
}

// Lines are numbered from 0 in the locale's text, while the title is passed the kTitle line index
// so its cells are read as the title.
QJsonObject answer(const Poem &poem, const CharLexicon &lexicon, const LocaleItem &locale)
{
    QJsonArray lines;
    const QStringList &texts = poem.linesFor(locale);
    for (int i = 0; i < texts.size(); ++i)
        lines.append(cells(poem, lexicon, locale, i, texts.at(i)));
    return QJsonObject{
        {QStringLiteral("title"), cells(poem, lexicon, locale, PoemReadings::kTitle, poem.titleFor(locale))},
        {QStringLiteral("lines"), lines}};
}

// Every value given with --poem, in order.
QStringList poemArguments(const QStringList &args)
{
    QStringList out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--poem") && i + 1 < args.size())
            out << args.at(++i);
        else if (args.at(i).startsWith(QLatin1String("--poem=")))
            out << args.at(i).mid(7);
    }
    return out;
}

int runReadings(const QStringList &args)
{
    // zh-CN is appended only when no --locale was given, so the helpers below always see a locale.
    QStringList withLocale = args;
    const Options given(args);
    if (!given.has(QStringLiteral("locale")))
        withLocale << QStringLiteral("--locale") << QStringLiteral("zh-CN");
    const Options options(withLocale);
    QString error;
    // Resolves the first --poem and the locale; its locale is reused for every poem below.
    const auto subject = poemForLocaleFromOptions(options, &error);
    if (!subject)
        return fail(QStringLiteral("readings: ") + error);
    const auto bytes = AssetBundle::read(QStringLiteral("assets/data/char_lexicon.json"));
    if (!bytes)
        return fail(QStringLiteral("readings: the built-in lexicon is missing"));
    const auto lexicon = CharLexicon::fromJson(QByteArrayView(*bytes), &error);
    if (!lexicon)
        return fail(QStringLiteral("readings: ") + error);

    const QStringList wanted = poemArguments(args);
    // With one --poem the single answer for subject is printed as an object rather than a
    // one-element array.
    if (wanted.size() <= 1) {
        printJson(answer(subject->poem, *lexicon, subject->locale));
        return 0;
    }
    // With several, the corpus is loaded again and each id or slug looked up in order; the first
    // unknown one fails with nothing printed.
    const auto poems = loadCorpus(options, &error);
    if (!poems)
        return fail(QStringLiteral("readings: ") + error);
    QJsonArray answers;
    for (const QString &idOrSlug : wanted) {
        const auto poem = findPoem(*poems, idOrSlug);
        if (!poem)
            return fail(QStringLiteral("readings: no poem with id or slug \"%1\"").arg(idOrSlug));
        answers.append(answer(*poem, *lexicon, subject->locale));
    }
    printJson(answers);
    return 0;
}

} // namespace
} // namespace verso::cli

VERSO_CLI_COMMAND("readings", "--poem ID_OR_SLUG [--poem ...] [--locale CODE]  every cell's readings and codes",
                  verso::cli::runReadings);
