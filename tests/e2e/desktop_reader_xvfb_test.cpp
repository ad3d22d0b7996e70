// The built `verso` against the real verso-service on a real X server (Xvfb, no window
// manager), driven by keyboard and mouse through xdotool: choosing a poem in the library
// titles the X window after that poem.
#include "support/service_process.h"
#include "support/test_paths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace verso {
namespace {

constexpr int kLimitMs = 30000;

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

class DesktopReaderE2E : public ::testing::Test {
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

TEST_F(DesktopReaderE2E, ChoosingAPoemByKeyboardAndMouseTitlesTheWindow)
{
    const QString first = pageTitleOf(0);
    const QString third = pageTitleOf(2);
    const QString second = pageTitleOf(1);
    ASSERT_FALSE(first.isEmpty() || second.isEmpty() || third.isEmpty());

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
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});

    // Keyboard: Ctrl+F, down into the list, two entries further, Enter.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("Down"),
             QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    EXPECT_TRUE(waitForLine(verso, QStringLiteral("Window title: ") + third, kLimitMs)) << "keyboard choice";
    EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), window}), third);

    // Escape leaves the list alone; a second choice by keyboard after a mouse click in the
    // workspace (which takes no focus from the reader) goes back up one entry.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("900"),
             QStringLiteral("400"), QStringLiteral("click"), QStringLiteral("1")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("Down"),
             QStringLiteral("Up"), QStringLiteral("Return")});
    EXPECT_TRUE(waitForLine(verso, QStringLiteral("Window title: ") + second, kLimitMs)) << "second choice";
    EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), window}), second);
}

// Finding a poem by its sound: typing the initials "jys" in the library's search box lists
// 静夜思 first, which becomes the current poem and titles the window.
TEST_F(DesktopReaderE2E, TypingPinyinInitialsFindsThePoem)
{
    const QString first = pageTitleOf(0);
    const QString quietNight = pageTitleOf(10); // 静夜思
    ASSERT_FALSE(first.isEmpty() || quietNight.isEmpty());
    ASSERT_NE(first, quietNight);

    verso.setProcessEnvironment(environment);
    verso.start(test::buildPath(QStringLiteral("verso")), {QStringLiteral("--service-url=") + service.baseUrlText()});
    ASSERT_TRUE(waitForLine(verso, QStringLiteral("Window title: ") + first, kLimitMs)) << "no first poem";
    QString window;
    for (const QString &candidate : xdotool({QStringLiteral("search"), QStringLiteral("--pid"),
                                             QString::number(verso.processId())})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (xdotool({QStringLiteral("getwindowname"), candidate}) == first)
            window = candidate;
    ASSERT_FALSE(window.isEmpty());
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("jys")});
    EXPECT_TRUE(waitForLine(verso, QStringLiteral("Window title: ") + quietNight, kLimitMs)) << "jys";
    EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), window}), quietNight);
}

} // namespace
} // namespace verso
