#pragma once
// The verso-cli command table. Each command lives in its own cmd_*.cpp and registers
// itself with VERSO_CLI_COMMAND; main.cpp only dispatches. Commands print JSON on stdout
// and return 0, or call fail() which prints one line on stderr and returns 2.
#include <QJsonValue>
#include <QStringList>
#include <functional>
#include <vector>

namespace verso::cli {

struct Command {
    QString name;
    QString usage; // one line, shown by "verso-cli help"
    std::function<int(const QStringList &args)> run;
};

class CommandTable {
public:
    static bool add(Command command);
    static const Command *find(const QString &name);
    static const std::vector<Command> &all();
};

// Prints a JSON value (object, array, string, number, null) as one compact line.
void printJson(const QJsonValue &value);
// Prints "verso-cli: <message>" on stderr; returns the bad-input exit status 2.
int fail(const QString &message);

// Tiny option reader: "--name value", "--name=value" and bare flags.
class Options {
public:
    explicit Options(const QStringList &args);
    QString value(const QString &name, const QString &fallback = {}) const;
    bool has(const QString &name) const;
    const QStringList &positional() const { return _positional; }
    // Options given that are not in `known`; a command reports these as bad input.
    QStringList unknown(const QStringList &known) const;

private:
    QList<QPair<QString, QString>> _options;
    QStringList _positional;
};

} // namespace verso::cli

#define VERSO_CLI_CONCAT_(a, b) a##b
#define VERSO_CLI_CONCAT(a, b) VERSO_CLI_CONCAT_(a, b)
#define VERSO_CLI_COMMAND(name, usage, function)                                                  \
    static const bool VERSO_CLI_CONCAT(versoCliRegistered, __LINE__) =                              \
        ::verso::cli::CommandTable::add({QStringLiteral(name), QStringLiteral(usage), function})
