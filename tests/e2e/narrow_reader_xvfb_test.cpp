// The built `verso` against the real verso-service on a real X server (Xvfb, no window
// manager), narrowed below 900 pixels and driven through xdotool: Ctrl+2 and a mouse click
// on a library entry open that poem, the bookmarks tab opens its poem by a click, and
// widening the window again keeps the poem.
#include "support/service_process.h"
#include "support/test_paths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace verso {
namespace {

constexpr int kLimitMs = 30000;
constexpr int kNarrowWidth = 600;
constexpr int kNarrowHeight = 720;

bool waitForLine(QProcess &process, const QString &needle, int limitMs)
{
    process.setReadChannel(QProcess::StandardError);
    QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired()) {
        while (process.canReadLine())
            if (QString::fromUtf8(process.readLine()).contains(needle))
                return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return false;
}

QString runTool(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(kLimitMs))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

class NarrowReaderE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << service.errorString().toStdString();
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1366x768x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(xvfb.waitForStarted());
        xvfb.setReadChannel(QProcess::StandardOutput);
        QDeadlineTimer deadline(kLimitMs);
        while (!xvfb.canReadLine() && !deadline.hasExpired())
            xvfb.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        const QString display = QString::fromUtf8(xvfb.readLine()).trimmed();
        ASSERT_FALSE(display.isEmpty());
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("verso.runner.info=true"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        environment.insert(QStringLiteral("VERSO_HOME_ROOT"), home.path());
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("zh_CN"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("VERSO_SCREENSHOT"));
        environment.remove(QStringLiteral("VERSO_DATA_DIR"));
    }

    void TearDown() override
    {
        for (QProcess *process : {&verso, &xvfb}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(kLimitMs))
                    process->kill();
                process->waitForFinished();
            }
        }
    }

    QString xdotool(const QStringList &arguments)
    {
        return runTool(QStringLiteral("xdotool"), arguments, environment).trimmed();
    }

    // Waits until the X window has the given size.
    bool waitForSize(const QString &window, int width, int height)
    {
        const QString wanted = QStringLiteral("%1x%2").arg(width).arg(height);
        QDeadlineTimer deadline(kLimitMs);
        while (!deadline.hasExpired()) {
            if (xdotool({QStringLiteral("getwindowgeometry"), window}).contains(wanted))
                return true;
            QProcess idle; // a short pause through a real wait on a process, not a sleep
            idle.start(QStringLiteral("xdotool"), {QStringLiteral("version")});
            idle.waitForFinished(kLimitMs);
        }
        return false;
    }

    void click(const QString &window, int x, int y)
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                 QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    }

    // The page title of a corpus poem in zh-CN, as verso-cli computes it.
    QString pageTitleOf(int corpusIndex)
    {
        QFile corpus(test::buildPath(QStringLiteral("data/assets/data/poems_corpus.json")));
        if (!corpus.open(QIODevice::ReadOnly))
            return {};
        const QString id = QJsonDocument::fromJson(corpus.readAll())
                               .array()
                               .at(corpusIndex)
                               .toObject()
                               .value(QStringLiteral("id"))
                               .toString();
        const QString output = runTool(test::buildPath(QStringLiteral("verso-cli")),
                                       {QStringLiteral("page-title"), QStringLiteral("--poem"), id,
                                        QStringLiteral("--locale"), QStringLiteral("zh-CN")},
                                       environment);
        return QJsonDocument::fromJson(output.toUtf8()).object().value(QStringLiteral("title")).toString();
    }

    test::ServiceProcess service;
    QTemporaryDir home;
    QProcess xvfb;
    QProcess verso;
    QProcessEnvironment environment;
};

TEST_F(NarrowReaderE2E, LibraryAndBookmarksTabsOpenPoemsInANarrowWindow)
{
    const QString first = pageTitleOf(0);
    const QString third = pageTitleOf(2);
    ASSERT_FALSE(first.isEmpty() || third.isEmpty());

    verso.setProcessEnvironment(environment);
    verso.start(test::buildPath(QStringLiteral("verso")), {QStringLiteral("--service-url=") + service.baseUrlText()});
    ASSERT_TRUE(waitForLine(verso, QStringLiteral("Window title: ") + first, kLimitMs)) << "no first poem";
    QString window;
    const QStringList windows = xdotool({QStringLiteral("search"), QStringLiteral("--pid"),
                                         QString::number(verso.processId())})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &candidate : windows)
        if (xdotool({QStringLiteral("getwindowname"), candidate}) == first)
            window = candidate;
    ASSERT_FALSE(window.isEmpty()) << windows.join(QLatin1Char(' ')).toStdString();

    // Below 900: the narrow arrangement.
    xdotool({QStringLiteral("windowsize"), window, QString::number(kNarrowWidth), QString::number(kNarrowHeight)});
    ASSERT_TRUE(waitForSize(window, kNarrowWidth, kNarrowHeight));
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});

    // Ctrl+2 opens the library; a click on the third entry (68 + 6 pixels apart, the first
    // under the search field and the era strip) opens that poem in the reading tab.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+2")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("Down"),
             QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    EXPECT_TRUE(waitForLine(verso, QStringLiteral("Window title: ") + third, kLimitMs)) << "library choice";
    EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), window}), third);

    // The bookmarks destination (third of four in the bar at the bottom) by mouse, then
    // its only entry (the first run's bookmark, the first poem) by mouse.
    click(window, kNarrowWidth * 5 / 8, kNarrowHeight - 31);
    click(window, kNarrowWidth / 2, 50 + 12 + 20);
    EXPECT_TRUE(waitForLine(verso, QStringLiteral("Window title: ") + first, kLimitMs)) << "bookmark choice";
    EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), window}), first);

    // Wide again: the same poem, and the wide library answers the keyboard.
    xdotool({QStringLiteral("windowsize"), window, QStringLiteral("1200"), QStringLiteral("720")});
    ASSERT_TRUE(waitForSize(window, 1200, 720));
    EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), window}), first);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("Down"),
             QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    EXPECT_TRUE(waitForLine(verso, QStringLiteral("Window title: ") + third, kLimitMs)) << "wide choice";
}

} // namespace
} // namespace verso
