/*
 * Runs a private X server and helper processes for tests that drive the built reader as a real
 * desktop program. start() launches Xvfb and reads the display number it prints. It then builds an
 * environment: display, private home and runtime folder, language, and optional session and
 * accessibility buses. Every later launch() and run() passes that environment to its child.
 * Processes from launch() are kept in _processes, and the destructor stops them in reverse order,
 * so helpers go before the X server. Helpers find windows with xdotool, locate accessible widgets
 * through a Python probe, click them, and read single pixels from the frame buffer file.
 */
#include "support/xvfb_session.h"

#include "support/test_paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

namespace verso::test {

// Reads the chosen channel line by line until a line contains needle, the process ends, or limitMs
// passes. An empty needle matches the first line, which is how start() takes whatever Xvfb prints.
// Lines before the match are discarded, and line is written only on success.
bool waitForLine(QProcess &process, QProcess::ProcessChannel channel, const QString &needle, int limitMs,
                 QString *line)
{
    process.setReadChannel(channel);
    QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired()) {
        // Drains every complete line already buffered before checking the process state, so output
        // printed just before an exit is still seen.
        while (process.canReadLine()) {
            const QString text = QString::fromUtf8(process.readLine()).trimmed();
            if (text.contains(needle)) {
                if (line)
                    *line = text;
                return true;
            }
        }
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return false;
}

void stopProcess(QProcess &process, int limitMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // kill() follows only if limitMs passes without an exit, and the final waitForFinished reaps
    // the process either way.
    process.terminate();
    if (!process.waitForFinished(limitMs))
        process.kill();
    process.waitForFinished();
}

XvfbSession::XvfbSession() = default;

XvfbSession::~XvfbSession()
{
    // Reverse order stops the window manager and the buses before the X server they connect to.
    for (auto it = _processes.rbegin(); it != _processes.rend(); ++it)
        stopProcess(*it);
}

QProcess &XvfbSession::launch(const QString &program, const QStringList &arguments)
{
    QProcess &process = _processes.emplace_back();
    // The process gets a copy of the environment as it is now, so later changes to _environment do
    // not reach it. Start errors are left to the caller to check.
    process.setProcessEnvironment(_environment);
    process.start(program, arguments);
    return process;
}

bool XvfbSession::start(const Options &options)
{
    _screen = options.screen;
    _environment = QProcessEnvironment::systemEnvironment();
    // Both tools are checked up front, so a machine without them fails with a readable reason
    // instead of a process error.
    for (const char *tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            _error = QString::fromLatin1(tool) + QStringLiteral(" is not installed");
            return false;
        }
    }
    // -displayfd 1 makes Xvfb choose a free display number and print it on stdout, so parallel
    // sessions do not clash. -nolisten tcp keeps the server on local sockets. The screen argument
    // reads, for example, "1280x800x24".
    QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(_screen.width()).arg(_screen.height()),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")};
    // -fbdir makes Xvfb keep the screen in a file in that folder, and framePixel reads that file.
    if (options.frameBuffer) {
        QDir().mkpath(frameBufferFolder());
        arguments << QStringLiteral("-fbdir") << frameBufferFolder();
    }
    QProcess &xvfb = launch(QStringLiteral("Xvfb"), arguments);
    QString display;
    if (!xvfb.waitForStarted() || !waitForLine(xvfb, QProcess::StandardOutput, QString(), kXvfbLimitMs, &display)
        || display.isEmpty()) {
        _error = QStringLiteral("Xvfb did not start: ") + xvfb.errorString();
        return false;
    }
    // Xvfb prints only the number, such as "99", so a colon is added to make ":99".
    _environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    _environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _home.path());
    _environment.insert(QStringLiteral("VERSO_HOME_ROOT"), _home.path());
    _environment.insert(QStringLiteral("VERSO_SERVICE_URL"), _closedPort.baseUrl());
    _environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("verso.runner.info=true"));
    // Removed so the caller's own values do not reach the children. The language comes only from
    // setLanguage.
    for (const char *name : {"VERSO_SCREENSHOT", "VERSO_DATA_DIR", "LC_ALL", "LC_MESSAGES"})
        _environment.remove(QString::fromLatin1(name));
    if (!options.language.isEmpty())
        setLanguage(options.language);

    if (options.accessibility) {
        const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() || !QFile::exists(launcher)) {
            _error = QStringLiteral("dbus-daemon or the accessibility bus launcher is not installed");
            return false;
        }
        // --print-address=1 writes the bus address to stdout, and the line containing "unix:" is
        // taken as the address. The accessibility launcher then starts on that bus, and the two Qt
        // variables turn on the reader's accessibility support.
        QProcess &bus = launch(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                               QStringLiteral("--print-address=1")});
        QString address;
        if (!waitForLine(bus, QProcess::StandardOutput, QStringLiteral("unix:"), kXvfbLimitMs, &address)) {
            _error = QStringLiteral("no session bus");
            return false;
        }
        _environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        QProcess &atspi = launch(launcher, {QStringLiteral("--launch-immediately")});
        if (!atspi.waitForStarted()) {
            _error = QStringLiteral("no accessibility bus");
            return false;
        }
        _environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        _environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    }
    // Set last: the helpers above are not Qt programs.
    _environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return true;
}

bool XvfbSession::startWindowManager()
{
    // --sm-disable stops openbox from contacting a session manager.
    QProcess &manager = launch(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!manager.waitForStarted())
        return false;
    // The manager owns the screen once it sets its supporting-window property.
    return QTest::qWaitFor(
        [&] {
            // Polled until the root window carries the property; false if that does not happen
            // within kXvfbLimitMs.
            return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id"));
        },
        kXvfbLimitMs);
}

void XvfbSession::setLanguage(const QString &language)
{
    // LANG gets a UTF-8 suffix, so "fr_FR" becomes "fr_FR.UTF-8". LC_ALL and LC_MESSAGES are
    // cleared because they take precedence over LANG.
    _environment.insert(QStringLiteral("LANGUAGE"), language);
    _environment.insert(QStringLiteral("LANG"), language + QStringLiteral(".UTF-8"));
    _environment.remove(QStringLiteral("LC_ALL"));
    _environment.remove(QStringLiteral("LC_MESSAGES"));
}

// Writes script as an executable file named program in standInFolder() and puts that folder first
// on PATH. Processes started afterwards then find this file before any installed program of that
// name. The PATH check stops the folder from being added twice on a second call. Any file error
// returns false before PATH changes.
bool XvfbSession::addStandIn(const QString &program, const QByteArray &script)
{
    const QString folder = standInFolder();
    if (!QDir().mkpath(folder))
        return false;
    QFile file(folder + QLatin1Char('/') + program);
    // A short write also counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return false;
    file.close();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    const QString path = _environment.value(QStringLiteral("PATH"));
    if (!path.startsWith(folder + QLatin1Char(':')))
        _environment.insert(QStringLiteral("PATH"), folder + QLatin1Char(':') + path);
    return true;
}

// Xvfb -fbdir writes the screen as an XWD file: a header of big-endian 32-bit fields, the
// colour map, then the pixels.
std::optional<quint32> XvfbSession::framePixel(QPoint point) const
{
    // The file is read whole on each call, so the pixel shows the screen as it is at that moment.
    QFile frame(frameBufferFolder() + QStringLiteral("/Xvfb_screen0"));
    if (!frame.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = frame.readAll();
    auto field = [&](int index) {
        return bytes.size() >= (index + 1) * 4 ? qFromBigEndian<quint32>(bytes.constData() + index * 4) : 0u;
    };
    // These are XWD header indexes: 0 header size, 4 and 5 width and height, 7 byte order (0 means
    // least significant byte first), 11 bits per pixel, 12 bytes per line, 19 colour count. A
    // field beyond the end of the file reads as 0.
    const quint32 headerSize = field(0), bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const quint32 width = field(4), height = field(5), byteOrder = field(7);
    if (bitsPerPixel != 32 || point.x() < 0 || point.y() < 0 || quint32(point.x()) >= width
        || quint32(point.y()) >= height)
        return {};
    // Each colour map entry takes 12 bytes. For example, a 100-byte header, no colours, 5120 bytes
    // per line and the point (3, 2) give 100 + 0 + 10240 + 12 = 10352.
    const qsizetype at =
        qsizetype(headerSize) + qsizetype(colours) * 12 + qsizetype(point.y()) * bytesPerLine + point.x() * 4;
    if (at + 4 > bytes.size())
        return {};
    const quint32 pixel = byteOrder == 0 ? qFromLittleEndian<quint32>(bytes.constData() + at)
                                         : qFromBigEndian<quint32>(bytes.constData() + at);
    // Only the low 24 bits are kept: the colour of a 24-bit deep screen stored in 32-bit pixels.
    return pixel & 0xFFFFFFu;
}

// Runs a short tool to the end in the session environment and returns its stdout. A tool that
// fails to start or takes longer than kXvfbLimitMs gives an empty string, and the slow one is
// killed.
QString XvfbSession::run(const QString &program, const QStringList &arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(_environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(kXvfbLimitMs)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QString XvfbSession::windowOf(qint64 pid) const
{
    QString id;
    // A window manager maps the window a little after the reader has shown it.
    const bool shown = QTest::qWaitFor(
        [&] {
            // The xdotool search prints one window id per line, and the first is taken. The search
            // is retried, so an empty result means nothing was found within kXvfbLimitMs.
            id = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(pid)})
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                     .value(0);
            return !id.isEmpty();
        },
        kXvfbLimitMs);
    return shown ? id : QString();
}

// Starts without waiting, so a caller can act while the probe runs. The arguments are the script,
// the pid, the limit in seconds, and then command.
void XvfbSession::startProbe(QProcess &process, qint64 pid, int limitSeconds, const QStringList &command) const
{
    QStringList arguments{sourcePath(QStringLiteral("tests/support/accessible_probe.py")), QString::number(pid),
                          QString::number(limitSeconds)};
    arguments << command;
    process.setProcessEnvironment(_environment);
    process.start(QStringLiteral("/usr/bin/python3"), arguments);
}

QStringList XvfbSession::probe(qint64 pid, int limitSeconds, const QStringList &command) const
{
    QProcess tool;
    startProbe(tool, pid, limitSeconds, command);
    // The probe stops itself at its limit; the extra time is for a loaded machine.
    if (!tool.waitForFinished(limitSeconds * 1000 + kXvfbLimitMs)) {
        tool.kill();
        tool.waitForFinished();
    }
    // Each non-empty stdout line is one result.
    return QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QPoint XvfbSession::accessibleCentre(qint64 pid, const QStringList &names, int limitSeconds) const
{
    // The probe's first line should read "x y", for example "640 360". Anything else gives a null
    // point.
    const QStringList point =
        probe(pid, limitSeconds, QStringList{QStringLiteral("centre")} + names).value(0).split(QLatin1Char(' '));
    if (point.size() != 2)
        return {};
    return {point.at(0).toInt(), point.at(1).toInt()};
}

bool XvfbSession::clickAccessible(qint64 pid, const QStringList &names) const
{
    const QPoint centre = accessibleCentre(pid, names);
    // A null point, including a real centre at (0, 0), counts as not found, and nothing is
    // clicked.
    if (centre.isNull())
        return false;
    xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    return true;
}

void XvfbSession::clickInWindow(const QString &window, QPoint point) const
{
    // --window makes the point relative to that window's origin, not the screen's.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(point.x()),
             QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace verso::test
