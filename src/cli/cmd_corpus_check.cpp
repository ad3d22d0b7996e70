// verso-cli corpus-check [FILE]: reads a corpus (the built-in one without FILE) and prints
// {"count": N}; a rejected corpus exits 2 with the reason on stderr.
#include "cli/command.h"
#include "core/models/poem_corpus.h"
#include "core/platform/asset_bundle.h"

#include <QJsonObject>

namespace {

int corpusCheck(const QStringList &args)
{
    using namespace verso;
    const cli::Options options(args);
    if (const QStringList unknown = options.unknown({}); !unknown.isEmpty())
        return cli::fail(QStringLiteral("corpus-check: unknown option --%1").arg(unknown.first()));
    if (options.positional().size() > 1)
        return cli::fail(QStringLiteral("corpus-check: expected at most one FILE"));

    const QString path = options.positional().isEmpty()
                             ? AssetBundle::filePath(QStringLiteral("assets/data/poems_corpus.json"))
                             : options.positional().first();
    const CorpusReadResult result = PoemCorpus::parseFile(path);
    if (!result.ok())
        return cli::fail(QStringLiteral("corpus-check: ") + result.error);
    cli::printJson(QJsonObject{{QStringLiteral("count"), result.poems.size()}});
    return 0;
}

} // namespace

VERSO_CLI_COMMAND("corpus-check", "[FILE]  read a poem corpus and print {\"count\": N}",
                  corpusCheck);
