/*
 * Starts the built verso-cli with the given arguments and environment, waits for it to end, and
 * packs its exit code and output into a CliRun.
 */
#include "cli_process.h"

#include "test_paths.h"

#include <QJsonDocument>
#include <QProcess>

namespace verso::test {

QJsonObject CliRun::json() const
{
    return QJsonDocument::fromJson(out).object();
}

CliRun runCli(const QStringList &args, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(buildPath(QStringLiteral("verso-cli")), args);
    // A run still going after 120000 ms is killed.
    if (!process.waitForFinished(120000))
        process.kill();
    CliRun run;
    // A crash or a kill reports -1 rather than whatever exit code Qt holds.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().trimmed();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace verso::test
