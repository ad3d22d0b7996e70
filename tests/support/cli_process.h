#pragma once
// Runs the built verso-cli as a user would and collects what it printed.
#include <QByteArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStringList>

namespace verso::test {

struct CliRun {
    int exitCode = -1; // -1 when it crashed or did not finish
    QByteArray out;    // stdout, trimmed
    QByteArray err;    // stderr
    // stdout read as a JSON object (empty when it is not one).
    QJsonObject json() const;
};

// `environment` defaults to the test's own.
CliRun runCli(const QStringList &args,
              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

} // namespace verso::test
