// The built `verso` against the real verso-service on a real X server (Xvfb, no window
// manager), driven by keyboard and mouse through xdotool: choosing a poem in the library
// titles the X window after that poem.
#include "support/service_process.h"
#include "support/test_paths.h"
#include "support/xvfb_session.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace verso {
namespace {

using test::kXvfbLimitMs;
using test::waitForLine;

class DesktopReaderE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << service.errorString().toStdString();
        ASSERT_TRUE(x.start({.language = QStringLiteral("zh_CN")})) << x.errorString().toStdString();
        x.environment().insert(QStringLiteral("VERSO_SERVICE_URL"), service.baseUrlText());
    }

    void TearDown() override { test::stopProcess(verso); }

    QString xdotool(const QStringList &arguments) { return x.xdotool(arguments); }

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

TEST_F(DesktopReaderE2E, ChoosingAPoemByKeyboardAndMouseTitlesTheWindow)
{
    const QString first = pageTitleOf(0);
    const QString third = pageTitleOf(2);
    const QString second = pageTitleOf(1);
    ASSERT_FALSE(first.isEmpty() || second.isEmpty() || third.isEmpty());

    verso.setProcessEnvironment(x.environment());
    verso.start(test::buildPath(QStringLiteral("verso")), {QStringLiteral("--service-url=") + service.baseUrlText()});
    ASSERT_TRUE(waitForLine(verso, QProcess::StandardError, QStringLiteral("Window title: ") + first, kXvfbLimitMs)) << "no first poem";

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
    EXPECT_TRUE(waitForLine(verso, QProcess::StandardError, QStringLiteral("Window title: ") + third, kXvfbLimitMs)) << "keyboard choice";
    EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), window}), third);

    // Escape leaves the list alone; a second choice by keyboard after a mouse click in the
    // workspace (which takes no focus from the reader) goes back up one entry.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("900"),
             QStringLiteral("400"), QStringLiteral("click"), QStringLiteral("1")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("Down"),
             QStringLiteral("Up"), QStringLiteral("Return")});
    EXPECT_TRUE(waitForLine(verso, QProcess::StandardError, QStringLiteral("Window title: ") + second, kXvfbLimitMs)) << "second choice";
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
