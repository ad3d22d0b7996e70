// verso-cli chunks --section NAME: the spoken pieces of the text on stdin (UTF-8), with
// the piece sizes of that section.
#include "cli/command.h"
#include "core/services/tts/verso_tts_service.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace verso::cli {
namespace {

// Reads all of stdin as UTF-8, looks up the first and later piece sizes for the section, and
// splits the text with the TTS service's splitter. Each piece is printed as a JSON object with its
// text and its start and end offsets.
int runChunks(const QStringList &args)
{
    const Options options(args);
    if (const QStringList unknown = options.unknown({QStringLiteral("section")}); !unknown.isEmpty())
        return fail(QStringLiteral("unknown option --%1").arg(unknown.first()));
    // The text comes only from stdin, so any positional argument gets the usage line.
    if (!options.positional().isEmpty())
        return fail(QStringLiteral("usage: chunks --section NAME < TEXT"));
    const QString section = options.value(QStringLiteral("section"));
    if (section.isEmpty())
        return fail(QStringLiteral("--section NAME is required"));
    QFile input;
    // Wraps the process's C stdin stream instead of opening a path.
    if (!input.open(stdin, QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read stdin"));
    const QString text = QString::fromUtf8(input.readAll());
    // Two sizes: one for the first piece and one for every piece after it.
    const auto sizes = VersoTtsService::pieceSizesFor(section);
    QJsonArray pieces;
    for (const SpokenChunk &piece : VersoTtsService::_splitIntoChunks(text, sizes.first, sizes.later))
        pieces.append(QJsonObject{{QStringLiteral("text"), piece.text},
                                  {QStringLiteral("start"), piece.start},
                                  {QStringLiteral("end"), piece.end}});
    printJson(pieces);
    return 0;
}

} // namespace
} // namespace verso::cli

// Registers the command under "chunks" with its usage text.
VERSO_CLI_COMMAND("chunks", "--section NAME < TEXT", verso::cli::runChunks);
