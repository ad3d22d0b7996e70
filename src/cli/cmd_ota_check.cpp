// verso-cli ota-check --count N [--force]: one corpus update check, as the reader makes it,
// keeping the saved version and the cache between runs.
#include "cli/cli_async.h"
#include "cli/command.h"
#include "core/services/corpus_ota_service.h"

#include <QJsonObject>

namespace verso::cli {
namespace {

int runOtaCheck(const QStringList &args)
{
    const Options options(args);
    if (const QStringList unknown = options.unknown({QStringLiteral("count"), QStringLiteral("force")});
        !unknown.isEmpty())
        return fail(QStringLiteral("unknown option --%1").arg(unknown.first()));
    bool ok = false;
    // An absent --count converts from an empty string, so ok is false and it fails like a
    // non-number; 0 passes, and anything below it fails.
    const qlonglong count = options.value(QStringLiteral("count")).toLongLong(&ok);
    if (!ok || count < 0)
        return fail(QStringLiteral("--count N (a whole number of poems) is required"));
    const bool force = options.has(QStringLiteral("force"));
    // waitFor blocks until the asynchronous check finishes, so one run makes exactly one check.
    const CorpusOtaResult result = waitFor(CorpusOtaService::checkAndUpdate(count, force));
    // count is null when the result carries no poem list and error is null when there is none, so
    // a check with no new data prints "count": null.
    printJson(QJsonObject{
        {QStringLiteral("updated"), result.updated},
        {QStringLiteral("version"), result.version},
        {QStringLiteral("count"), result.poems ? QJsonValue(qint64(result.poems->size()))
                                               : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("error"), result.error ? QJsonValue(*result.error) : QJsonValue(QJsonValue::Null)},
    });
    return 0;
}

} // namespace
} // namespace verso::cli

VERSO_CLI_COMMAND("ota-check", "--count N [--force]", verso::cli::runOtaCheck);
