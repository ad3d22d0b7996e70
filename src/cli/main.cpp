/*
 * Holds the command table, the JSON and error printers and the option reader shared by every
 * cmd_*.cpp, plus the entry point. Each command's VERSO_CLI_COMMAND line initialises a static bool
 * by calling CommandTable::add before main runs, so the table is full when main looks a name up.
 * main forces an offscreen platform when none is set, builds the application, drops the global
 * --service-url argument, then either prints help from the table or finds the command named by the
 * first argument and hands it the rest.
 */
#include "cli/command.h"
#include "core/services/service_endpoints.h"
#include "platform/platform_init.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace verso::cli {

namespace {
// A function-local static is created on first call, so registrations from other source files can
// add to it whatever order their static initialisers run in.
std::vector<Command> &table()
{
    static std::vector<Command> commands;
    return commands;
}
} // namespace

// Always returns true; the bool only exists so the macro can initialise a static with it. A
// repeated name is stored twice and find returns the first one added.
bool CommandTable::add(Command command)
{
    table().push_back(std::move(command));
    return true;
}

const Command *CommandTable::find(const QString &name)
{
    const auto &commands = table();
    auto it = std::find_if(commands.begin(), commands.end(),
                           [&](const Command &c) { return c.name == name; });
    // The pointer goes into the vector itself, so it stays valid only while no further command is
    // added.
    return it == commands.end() ? nullptr : &*it;
}

const std::vector<Command> &CommandTable::all()
{
    return table();
}

void printJson(const QJsonValue &value)
{
    QByteArray out;
    if (value.isObject())
        out = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        out = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // QJsonDocument only writes containers; wrap and strip for scalars.
        QJsonArray wrapper{value};
        out = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
        // Drops the surrounding brackets: a string value "a" is written as ["a"], and mid(1, size
        // - 2) leaves "a" with its quotes.
        out = out.mid(1, out.size() - 2);
    }
    out.append('\n');
    fwrite(out.constData(), 1, size_t(out.size()), stdout);
    // Flushing after each line lets callers read a stream of lines, as speak prints them, as they
    // come rather than at exit.
    fflush(stdout);
}

int fail(const QString &message)
{
    const QByteArray line = "verso-cli: " + message.toUtf8() + '\n';
    fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return 2;
}

Options::Options(const QStringList &args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // A bare "--" (size 2) and any single-dash word fall through to the positional list.
        if (arg.startsWith(QLatin1String("--")) && arg.size() > 2) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            // eq > 0 splits "--poem=abc" into name "poem" and value "abc"; a value that itself
            // starts with "--" can only be given this way.
            if (eq > 0) {
                _options.append({arg.mid(2, eq - 2), arg.mid(eq + 1)});
            } else if (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1String("--"))) {
                _options.append({arg.mid(2), args.at(i + 1)});
                ++i;
            } else {
                _options.append({arg.mid(2), QString()});
            }
        } else {
            _positional.append(arg);
        }
    }
}

// The first occurrence wins; later repeats of the same name are never returned here.
QString Options::value(const QString &name, const QString &fallback) const
{
    for (const auto &option : _options)
        if (option.first == name)
            return option.second;
    return fallback;
}

bool Options::has(const QString &name) const
{
    return std::any_of(_options.begin(), _options.end(),
                       [&](const auto &option) { return option.first == name; });
}

// Each unknown occurrence is listed, so a repeated bad option appears more than once, and commands
// report the first.
QStringList Options::unknown(const QStringList &known) const
{
    QStringList result;
    for (const auto &option : _options)
        if (!known.contains(option.first))
            result.append(option.first);
    return result;
}

} // namespace verso::cli

int main(int argc, char **argv)
{
    using namespace verso::cli;
    // Commands that play audio need a Gui application for Qt Multimedia; offscreen keeps
    // the CLI usable without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    verso::initProcessEnvironment();
    QGuiApplication app(argc, argv);
    verso::initApplicationIdentity();
    QStringList args = app.arguments().mid(1);
    // "--service-url=URL" applies to every command, like the reader's own argument.
    verso::ServiceEndpoints::applyArguments(args);
    // Only the "=" form is removed, so "--service-url URL" as two words stays in the list for the
    // command to see.
    args.removeIf([](const QString &arg) { return arg.startsWith(QLatin1String("--service-url=")); });
    if (args.isEmpty() || args.first() == QLatin1String("help")
        || args.first() == QLatin1String("--help")) {
        QTextStream out(stdout);
        out << "usage: verso-cli COMMAND [ARGS]\n";
        for (const auto &command : CommandTable::all())
            out << "  " << command.name << ' ' << command.usage << '\n';
        // Running with no arguments prints the usage and exits 2 as bad input; an explicit help
        // exits 0.
        return args.isEmpty() ? 2 : 0;
    }
    const Command *command = CommandTable::find(args.first());
    if (!command)
        return fail(QStringLiteral("unknown command \"%1\"").arg(args.first()));
    // The command sees only the words after its name.
    return command->run(args.mid(1));
}
