// verso-cli search: the library's filtered and ranked list as [{"id", "score"}].
#include "cli/cli_corpus.h"
#include "cli/command.h"
#include "core/models/char_lexicon.h"
#include "core/platform/asset_bundle.h"
#include "core/state/search_index.h"

#include <QJsonArray>
#include <QJsonObject>

namespace verso::cli {

namespace {

int search(const QStringList &args)
{
    const Options options(args);
    // --query may be absent, in which case an empty query string is searched.
    const QStringList known = {"query", "scope", "era", "dynasty", "theme", "emotion", "author", "corpus"};
    if (const QStringList unknown = options.unknown(known); !unknown.isEmpty())
        return fail(QStringLiteral("unknown option --%1").arg(unknown.first()));
    if (!options.positional().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(options.positional().first()));

    SearchFilters filters;
    // scope defaults to all and must be one of the three listed values; era defaults to a fixed
    // literal when absent.
    filters.scope = options.value(QStringLiteral("scope"), QStringLiteral("all"));
    if (filters.scope != u"all" && filters.scope != u"title" && filters.scope != u"author")
        return fail(QStringLiteral("--scope must be all, title or author"));
    filters.era = options.value(QStringLiteral("era"), QStringLiteral("全部"));
    // Keeps absent and empty apart: a missing option gives nullopt, while a bare "--author" gives
    // an engaged empty string.
    auto optional = [&](const char *name) -> std::optional<QString> {
        const QString key = QString::fromLatin1(name);
        return options.has(key) ? std::optional<QString>(options.value(key)) : std::nullopt;
    };
    filters.dynasty = optional("dynasty");
    filters.theme = optional("theme");
    filters.emotion = optional("emotion");
    filters.author = optional("author");

    QString error;
    const std::optional<PoemList> poems = loadCorpus(options, &error);
    if (!poems)
        return fail(error);
    // The built-in lexicon reads authors and poems without readings of their own.
    const auto bytes = AssetBundle::read(QStringLiteral("assets/data/char_lexicon.json"));
    if (!bytes)
        return fail(QStringLiteral("the built-in lexicon is missing"));
    const std::optional<CharLexicon> lexicon = CharLexicon::fromJson(QByteArrayView(*bytes), &error);
    if (!lexicon)
        return fail(error);
    // The index is built from the same poem list that hit.index points into, which is how each hit
    // is mapped back to its id.
    const SearchIndex index = SearchIndex::build(*poems, *lexicon);
    QJsonArray result;
    for (const SearchHit &hit : index.search(filters, options.value(QStringLiteral("query"))))
        result.append(QJsonObject{{QStringLiteral("id"), poems->at(hit.index).id},
                                  {QStringLiteral("score"), hit.score}});
    printJson(result);
    return 0;
}

} // namespace

VERSO_CLI_COMMAND("search",
                  "[--query Q] [--scope all|title|author] [--era E] [--dynasty D] [--theme T] "
                  "[--emotion M] [--author A] [--corpus FILE]: ranked [{id, score}]; Q may be Han text in "
                  "any script, pinyin (jingyesi, jys, ming2 yue4, míng yuè) or jyutping (cong4)",
                  search);

} // namespace verso::cli
