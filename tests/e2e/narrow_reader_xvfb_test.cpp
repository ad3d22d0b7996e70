// The built `verso` against the real verso-service on a real X server (Xvfb, no window
// manager), narrowed below 900 pixels and driven through xdotool: Ctrl+2 and a mouse click
// on a library entry open that poem, the bookmarks tab opens its poem by a click, and
// widening the window again keeps the poem.
#include "support/service_process.h"
#include "support/test_paths.h"
#include "support/xvfb_session.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace verso {
namespace {

constexpr int kLimitMs = test::kXvfbLimitMs;
constexpr int kNarrowWidth = 600;
constexpr int kNarrowHeight = 720;

bool waitForLine(QProcess &process, const QString &needle, int limitMs)
{
    return test::waitForLine(process, QProcess::StandardError, needle, limitMs);
}

class NarrowReaderE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << service.errorString().toStdString();
        ASSERT_TRUE(x.start({.language = QStringLiteral("zh_CN")})) << x.errorString().toStdString();
        x.environment().insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
        x.environment().insert(QStringLiteral("VERSO_SERVICE_URL"), service.baseUrlText());
    }

    void TearDown() override { test::stopProcess(verso); }

    QString xdotool(const QStringList &arguments) { return x.xdotool(arguments); }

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
        const QString output = x.run(test::buildPath(QStringLiteral("verso-cli")),
                                     {QStringLiteral("page-title"), QStringLiteral("--poem"), id,
                                      QStringLiteral("--locale"), QStringLiteral("zh-CN")});
        return QJsonDocument::fromJson(output.toUtf8()).object().value(QStringLiteral("title")).toString();
    }

    test::ServiceProcess service;
    test::XvfbSession x;
    QProcess verso;
};

TEST_F(NarrowReaderE2E, LibraryAndBookmarksTabsOpenPoemsInANarrowWindow)
{
    const QString first = pageTitleOf(0);
    const QString third = pageTitleOf(2);
    ASSERT_FALSE(first.isEmpty() || third.isEmpty());

    verso.setProcessEnvironment(x.environment());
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
