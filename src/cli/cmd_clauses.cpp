// verso-cli clauses --poem ID_OR_SLUG --locale CODE: the poem's lines as the narrow
// layout's clauses, each with its start offset in the spoken text.
#include "cli/cli_spoken.h"

#include <QJsonArray>
#include <QJsonObject>

namespace verso::cli {
namespace {

int runClauses(const QStringList &args)
{
    const Options options(args);
    QString error;
    const auto subject = poemForLocaleFromOptions(options, &error);
    if (!subject)
        return fail(error);
    const PoemSpokenData data = PoemSpokenText::_buildPoemSpokenData(subject->poem, subject->locale);
    QJsonArray clauses;
    for (const SpokenClause &clause : PoemSpokenText::_splitMobileClausesWithOffsets(
             subject->poem.linesFor(subject->locale), data.lineOffsets))
        clauses.append(QJsonObject{{QStringLiteral("startOffset"), clause.startOffset},
                                   {QStringLiteral("text"), clause.text}});
    printJson(clauses);
    return 0;
}

} // namespace
} // namespace verso::cli

VERSO_CLI_COMMAND("clauses", "--poem ID_OR_SLUG --locale CODE", verso::cli::runClauses);
