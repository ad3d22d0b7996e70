// The mini window end to end: the built `verso` on a real X server (Xvfb, 1366 x 768),
// driven as a person would: the toolbar's mini-window button and the mini window's
// expand button are found by their accessible names (AT-SPI, as a screen reader sees
// them) and clicked with xdotool. Without a window manager the work area is the whole
// screen and the X window itself takes the mini rectangle; with one (openbox), the
// window is marked _NET_WM_STATE_ABOVE.
#include "support/test_paths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace verso {
namespace {

constexpr int kLimitMs = 30000;
const QRect kScreen(0, 0, 1366, 768);

bool waitForLine(QProcess &process, QProcess::ProcessChannel channel, const QString &needle, int limitMs,
                 QString *line = nullptr)
{
    process.setReadChannel(channel);
    QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired()) {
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

class MiniWindowXvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *tool : {"xdotool", "xwininfo", "xprop", "dbus-daemon"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) << tool;
        ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")));
        _xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("1366x768x24"),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QString display;
        ASSERT_TRUE(waitForLine(_xvfb, QProcess::StandardOutput, QString(), kLimitMs, &display));
        _environment = QProcessEnvironment::systemEnvironment();
        _environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
        _environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _home.path());
        _environment.insert(QStringLiteral("VERSO_HOME_ROOT"), _home.path());
        _environment.insert(QStringLiteral("VERSO_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9"));
        _environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_US"));
        _environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        _environment.remove(QStringLiteral("LC_ALL"));
        _environment.remove(QStringLiteral("VERSO_SCREENSHOT"));

        // A private session bus with the accessibility bus on it.
        _bus.setProcessEnvironment(_environment);
        _bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
        QString address;
        ASSERT_TRUE(waitForLine(_bus, QProcess::StandardOutput, QStringLiteral("unix:"), kLimitMs, &address));
        _environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        _atspi.setProcessEnvironment(_environment);
        _atspi.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
        ASSERT_TRUE(_atspi.waitForStarted());
        _environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        _environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        _environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        _environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("verso.runner.info=true"));
    }

    void TearDown() override
    {
        for (QProcess *process : {&_verso, &_windowManager, &_atspi, &_bus, &_xvfb}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(kLimitMs))
                    process->kill();
                process->waitForFinished();
            }
        }
    }

    QString run(const QString &program, const QStringList &arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(_environment);
        tool.start(program, arguments);
        if (!tool.waitForFinished(kLimitMs))
            return {};
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    void startWindowManager()
    {
        _windowManager.setProcessEnvironment(_environment);
        _windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(_windowManager.waitForStarted());
        // The manager owns the screen once it sets its supporting-window property.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                      .contains(QStringLiteral("window id")); },
            kLimitMs));
    }

    void startVerso()
    {
        _verso.setProcessEnvironment(_environment);
        _verso.start(test::buildPath(QStringLiteral("verso")), {});
        ASSERT_TRUE(waitForLine(_verso, QProcess::StandardError, QStringLiteral("Window shown"), kLimitMs));
        // The first poem is up once the title has been set.
        ASSERT_TRUE(waitForLine(_verso, QProcess::StandardError, QStringLiteral("Window title:"), kLimitMs));
    }

    // The reader's client window: its id, and its rectangle in root coordinates.
    QString windowId()
    {
        QString id;
        // A window manager maps the window a little after the reader has shown it.
        QTest::qWaitFor([&] {
            const QString ids = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                QStringLiteral("--pid"), QString::number(_verso.processId())});
            id = ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
            return !id.isEmpty();
        }, kLimitMs);
        return id;
    }
    // With `frame`, the rectangle grows by the window manager's decorations
    // (_NET_FRAME_EXTENTS: left, right, top, bottom).
    QRect clientRect(const QString &id, bool frame = false)
    {
        const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        auto number = [&](const char *label) {
            const QRegularExpressionMatch m =
                QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        QRect rect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
        if (frame) {
            const QString extents =
                run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
            if (m.hasMatch())
                rect.adjust(-m.captured(1).toInt(), -m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
        }
        return rect;
    }

    // Clicks the control a screen reader knows by `name`.
    void clickAccessible(const QStringList &names)
    {
        QStringList arguments{test::sourcePath(QStringLiteral("tests/e2e/support/accessible_centre.py")),
                              QString::number(_verso.processId()), QStringLiteral("20")};
        arguments << names;
        const QStringList point = run(QStringLiteral("/usr/bin/python3"), arguments).split(QLatin1Char(' '));
        ASSERT_EQ(point.size(), 2) << "no control named " << names.join(QLatin1Char('/')).toStdString();
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), point.at(0).trimmed(), point.at(1).trimmed(),
                                        QStringLiteral("click"), QStringLiteral("1")});
    }

    bool waitForRect(const QString &id, const QRect &wanted, bool frame = false)
    {
        return QTest::qWaitFor([&] { return clientRect(id, frame) == wanted; }, kLimitMs);
    }

    QTemporaryDir _home;
    QProcess _xvfb, _bus, _atspi, _windowManager, _verso;
    QProcessEnvironment _environment;
};

std::string describe(const QRect &r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
}

// 360 x 230, 24 pixels in from the work area's bottom-right corner.
const QRect kMini(1366 - 24 - 360, 768 - 24 - 230, 360, 230);

TEST_F(MiniWindowXvfbTest, MiniButtonShrinksToTheCornerAndExpandRestores)
{
    startVerso();
    const QString id = windowId();
    ASSERT_FALSE(id.isEmpty());
    const QRect full = clientRect(id);
    ASSERT_TRUE(kScreen.contains(full)) << full.x() << "," << full.y() << " " << full.width() << "x" << full.height();

    clickAccessible({QStringLiteral("Mini Window")});
    EXPECT_TRUE(waitForRect(id, kMini)) << "the window never became the mini window";
    // The mini card's own controls are there.
    clickAccessible({QStringLiteral("Expand Window")});
    EXPECT_TRUE(waitForRect(id, full)) << "expand did not bring back the rectangle";
}

TEST_F(MiniWindowXvfbTest, WithAWindowManagerTheMiniWindowStaysAbove)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        GTEST_SKIP() << "openbox is not installed";
    startWindowManager();
    startVerso();
    const QString id = windowId();
    ASSERT_FALSE(id.isEmpty());
    const QRect full = clientRect(id, true);
    auto state = [&] {
        return run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")});
    };
    EXPECT_FALSE(state().contains(QStringLiteral("_NET_WM_STATE_ABOVE")));

    clickAccessible({QStringLiteral("Mini Window")});
    // The frame, decorations included, takes the mini rectangle.
    EXPECT_TRUE(waitForRect(id, kMini, true)) << "the framed window never became the mini window: "
                                               << describe(clientRect(id, true)) << " client " << describe(clientRect(id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return state().contains(QStringLiteral("_NET_WM_STATE_ABOVE")); }, kLimitMs))
        << state().toStdString();
    // Unpinned, it leaves the always-on-top band.
    clickAccessible({QStringLiteral("Unpin")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state().contains(QStringLiteral("_NET_WM_STATE_ABOVE")); }, kLimitMs));
    clickAccessible({QStringLiteral("Expand Window")});
    EXPECT_TRUE(waitForRect(id, full, true));
}

} // namespace
} // namespace verso
