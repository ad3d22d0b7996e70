#pragma once
// A private X server (Xvfb) for end-to-end tests of the built windows, with, on request,
// a private session bus carrying the accessibility bus (so a test can find controls as a
// screen reader does) and a window manager (openbox). environment() is what a program
// started against it needs: DISPLAY, the xcb platform, a private home and runtime folder,
// the runner's log lines, a service URL on a closed loopback port (override it for a
// real service), and none of the caller's screenshot, data-folder or LC_ALL variables.
// Everything the session started is stopped, newest first, when it goes away; a test
// stops its own processes (the reader) before that.
//
//     test::XvfbSession x;
//     ASSERT_TRUE(x.start({.accessibility = true})) << x.errorString().toStdString();
//     reader.setProcessEnvironment(x.environment());
//     x.xdotool({"key", "ctrl+f"});
#include "support/closed_port.h"

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <list>
#include <optional>

namespace verso::test {

// Generous: the machine may be loaded by many parallel tests.
inline constexpr int kXvfbLimitMs = 30000;

// Reads `channel` until a line contains `needle` (any line when empty) or `limitMs`
// passes or the process ends; the matching line goes to `line`.
bool waitForLine(QProcess &process, QProcess::ProcessChannel channel, const QString &needle,
                 int limitMs = kXvfbLimitMs, QString *line = nullptr);
// Asks a process to end, kills it when it does not within the limit, and reaps it.
void stopProcess(QProcess &process, int limitMs = kXvfbLimitMs);

class XvfbSession {
public:
    struct Options {
        QSize screen{1366, 768};
        bool accessibility = false;  // a session bus with the accessibility bus on it
        QString language;            // "en_US": LANGUAGE and LANG; empty: inherited
        bool frameBuffer = false;    // the screen's pixels in a file, for framePixel()
    };

    XvfbSession();
    ~XvfbSession();
    XvfbSession(const XvfbSession &) = delete;
    XvfbSession &operator=(const XvfbSession &) = delete;

    // False, with errorString(), when a piece does not start.
    bool start(const Options &options);
    bool start() { return start(Options{}); }
    QString errorString() const { return _error; }
    // Starts openbox and waits until it manages the screen.
    bool startWindowManager();

    QProcessEnvironment &environment() { return _environment; }
    QString homePath() const { return _home.path(); }
    QSize screenSize() const { return _screen; }
    void setLanguage(const QString &language);
    // Puts an executable shell script `program` in a folder of the session's that comes
    // first on PATH (a stand-in for a desktop tool); false when it cannot be written.
    bool addStandIn(const QString &program, const QByteArray &script);
    QString standInFolder() const { return _home.filePath(QStringLiteral("stand-ins")); }
    // The colour of the screen at `point` as 0xRRGGBB (needs frameBuffer); none when
    // unreadable.
    std::optional<quint32> framePixel(QPoint point) const;

    // Runs a tool against the display; its standard output, empty when it fails to finish.
    QString run(const QString &program, const QStringList &arguments) const;
    QString xdotool(const QStringList &arguments) const { return run(QStringLiteral("xdotool"), arguments).trimmed(); }
    // The first visible window of process `pid`, waiting for it to be mapped; empty if none.
    QString windowOf(qint64 pid) const;
    // Runs tests/support/accessible_probe.py against process `pid` (needs accessibility):
    // its output lines.
    QStringList probe(qint64 pid, int limitSeconds, const QStringList &command) const;
    // Starts the same without waiting (for a probe that watches while the test acts).
    void startProbe(QProcess &process, qint64 pid, int limitSeconds, const QStringList &command) const;
    // The centre of the showing control that a screen reader knows by one of `names`, in
    // screen coordinates; a null point when there is none (needs accessibility).
    QPoint accessibleCentre(qint64 pid, const QStringList &names, int limitSeconds = 20) const;
    // Moves the pointer there and clicks; false when the control is not found.
    bool clickAccessible(qint64 pid, const QStringList &names) const;
    // Clicks at a point of a window (window coordinates).
    void clickInWindow(const QString &window, QPoint point) const;

private:
    QString frameBufferFolder() const { return _home.filePath(QStringLiteral("frame-buffer")); }
    QProcess &launch(const QString &program, const QStringList &arguments);

    QTemporaryDir _home;
    ClosedPort _closedPort;
    std::list<QProcess> _processes;  // started in order, stopped newest first
    QProcessEnvironment _environment;
    QSize _screen;
    QString _error;
};

} // namespace verso::test
