/*
 * Turns the process's command line into the runner's project: the data folder beside the
 * executable, and each argument after the program path converted to UTF-8.
 */
#include "runner/runner_project.h"

namespace verso {

namespace {

constexpr qsizetype kMaxArgumentUnits = 32767;

bool isValidUtf16(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate()) {
            // A high surrogate must be followed by a low one. A pair cut by the 32767-unit limit
            // ends in a lone high surrogate and fails here.
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (unit.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace

QList<QByteArray> utf8Arguments(const QStringList &arguments)
{
    QList<QByteArray> converted;
    converted.reserve(arguments.size());
    for (const QString &argument : arguments) {
        const QStringView read = QStringView(argument).left(kMaxArgumentUnits);
        converted.append(isValidUtf16(read) ? read.toUtf8() : QByteArray(""));
    }
    return converted;
}

RunnerProject RunnerProject::forExecutable(const QString &executableDirectory,
                                           const QStringList &processArguments)
{
    RunnerProject project;
    project.dataDirectory = executableDirectory + QStringLiteral("/data");
    project.arguments = utf8Arguments(processArguments.mid(1));
    return project;
}

} // namespace verso
