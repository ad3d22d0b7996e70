// verso-cli notes --poem ID_OR_SLUG --lang CODE: the poem's notes from the service (or the
// stored copy) as JSON, or null when there are none.
#include "cli/cli_async.h"
#include "cli/cli_corpus.h"
#include "cli/command.h"
#include "core/services/poem_notes_service.h"

namespace verso::cli {
namespace {

int runNotes(const QStringList &args)
{
    const Options options(args);
    if (const QStringList unknown = options.unknown({QStringLiteral("poem"), QStringLiteral("lang"),
                                                     QStringLiteral("corpus")});
        !unknown.isEmpty())
        return fail(QStringLiteral("unknown option --%1").arg(unknown.first()));
    const QString lang = options.value(QStringLiteral("lang"));
    if (lang.isEmpty())
        return fail(QStringLiteral("--lang CODE is required"));
    QString error;
    const auto poem = poemFromOptions(options, &error);
    if (!poem)
        return fail(error);
    const auto notes = waitFor(PoemNotesService::fetchNotes(poem->slug, lang));
    printJson(notes ? QJsonValue(notes->toJson()) : QJsonValue(QJsonValue::Null));
    return 0;
}

} // namespace
} // namespace verso::cli

VERSO_CLI_COMMAND("notes", "--poem ID_OR_SLUG --lang CODE", verso::cli::runNotes);
