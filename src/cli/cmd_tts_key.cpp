// verso-cli tts-key LANG TEXT: the speech cache key of one piece.
#include "cli/command.h"
#include "core/services/tts/verso_tts_service.h"

#include <QJsonObject>

namespace verso::cli {
namespace {

// unknown({}) rejects every option, and exactly two positionals are needed; a TEXT beginning with
// "--" is read as an option and fails. Both words go straight to _diskKeyFor, which builds the
// same key the speech cache uses.
int runTtsKey(const QStringList &args)
{
    const Options options(args);
    if (const QStringList unknown = options.unknown({}); !unknown.isEmpty())
        return fail(QStringLiteral("unknown option --%1").arg(unknown.first()));
    if (options.positional().size() != 2)
        return fail(QStringLiteral("usage: tts-key LANG TEXT"));
    const QString key = VersoTtsService::_diskKeyFor(options.positional().at(0),
                                                     options.positional().at(1));
    printJson(QJsonObject{{QStringLiteral("key"), key}});
    return 0;
}

} // namespace
} // namespace verso::cli

VERSO_CLI_COMMAND("tts-key", "LANG TEXT", verso::cli::runTtsKey);
