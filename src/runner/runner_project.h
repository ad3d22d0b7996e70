#pragma once
// Where the application module and its assets lie, and the arguments it is started with.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace verso {

struct RunnerProject {
    // The "data" folder: assets/ and the application module app.so.
    QString dataDirectory;
    // The command-line arguments after the program path, as UTF-8.
    QList<QByteArray> arguments;

    QString libraryPath() const { return dataDirectory + QStringLiteral("/app.so"); }

    // The project for the "data" folder beside the executable, with the process's
    // arguments (the first, the program path, is dropped).
    static RunnerProject forExecutable(const QString &executableDirectory,
                                       const QStringList &processArguments);
};

// Each argument as UTF-8. At most 32767 UTF-16 units of an argument are read (the longest
// a command line can hold); one that is not valid UTF-16, such as a lone surrogate, or
// that the limit cuts inside a surrogate pair, becomes "".
QList<QByteArray> utf8Arguments(const QStringList &arguments);

} // namespace verso
