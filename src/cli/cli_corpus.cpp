/*
 * Resolves the poem corpus for a command and picks one poem from it. poemFromOptions checks
 * --poem, loadCorpus reads the --corpus file or the bundled asset, and findPoem looks the poem up.
 * Each step reports failure as an empty optional, with the reason in the caller's error string.
 */
#include "cli/cli_corpus.h"

#include "cli/command.h"
#include "core/models/poem_corpus.h"
#include "core/platform/asset_bundle.h"
#include "core/state/home_state.h"

#include <algorithm>

namespace verso::cli {

std::optional<PoemList> loadCorpus(const Options &options, QString *error)
{
    // The source is chosen by whether --corpus is present, not by whether its value is empty.
    const bool fromFile = options.has(QStringLiteral("corpus"));
    const QString path = fromFile ? options.value(QStringLiteral("corpus"))
                                  : AssetBundle::filePath(QStringLiteral("assets/data/poems_corpus.json"));
    CorpusReadResult read = PoemCorpus::parseFile(path);
    // The prefix names the failing source, so the user can tell a given file from the bundled one.
    if (!read.ok()) {
        *error = (fromFile ? QStringLiteral("corpus \"%1\": ").arg(path)
                           : QStringLiteral("built-in corpus: "))
                 + read.error;
        return std::nullopt;
    }
    // Moves the list out of the read result instead of copying it.
    return std::move(read.poems);
}

std::optional<Poem> findPoem(const PoemList &poems, const QString &idOrSlug)
{
    // The reader's own lookup, so a slug that opens a poem there names it here too.
    const qsizetype index = indexOfPoemBySlug(poems, idOrSlug);
    // A negative index means no poem matched.
    if (index < 0)
        return std::nullopt;
    return poems.at(index);
}

std::optional<Poem> poemFromOptions(const Options &options, QString *error)
{
    const QString wanted = options.value(QStringLiteral("poem"));
    // Checked before the corpus is read, so a missing option fails without touching the file.
    if (wanted.isEmpty()) {
        *error = QStringLiteral("--poem ID_OR_SLUG is required");
        return std::nullopt;
    }
    const auto poems = loadCorpus(options, error);
    if (!poems)
        return std::nullopt;
    auto poem = findPoem(*poems, wanted);
    // Set only when the lookup misses; a failed load keeps loadCorpus's own message.
    if (!poem)
        *error = QStringLiteral("no poem with id or slug \"%1\"").arg(wanted);
    return poem;
}

} // namespace verso::cli
