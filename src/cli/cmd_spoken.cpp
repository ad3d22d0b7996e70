// verso-cli spoken --poem ID_OR_SLUG --locale CODE: the text recited for the poem and
// where each of its lines starts in it.
#include "cli/cli_spoken.h"

#include <QJsonArray>
#include <QJsonObject>

namespace verso::cli {
namespace {

int runSpoken(const QStringList &args)
{
    const Options options(args);
    QString error;
    const auto subject = poemForLocaleFromOptions(options, &error);
    if (!subject)
        return fail(error);
    const PoemSpokenData data = PoemSpokenText::_buildPoemSpokenData(subject->poem, subject->locale);
    QJsonArray offsets;
    for (const int offset : data.lineOffsets)
        offsets.append(offset);
    printJson(QJsonObject{{QStringLiteral("text"), data.text}, {QStringLiteral("lineOffsets"), offsets}});
    return 0;
}

} // namespace
} // namespace verso::cli

VERSO_CLI_COMMAND("spoken", "--poem ID_OR_SLUG --locale CODE", verso::cli::runSpoken);
