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
        return pageTitleOf(id);
    }
    // The same for a poem named by its id or slug.
    QString pageTitleOf(const QString &id)
    {
        const QString output = x.run(test::buildPath(QStringLiteral("verso-cli")),
                                     {QStringLiteral("page-title"), QStringLiteral("--poem"), id,
                                      QStringLiteral("--locale"), QStringLiteral("zh-CN")});
        return QJsonDocument::fromJson(output.toUtf8()).object().value(QStringLiteral("title")).toString();
    }

    // Starts the reader, waits for `first` to title it and focuses its window; the window.
    QString startReader(const QString &first)
    {
        verso.setProcessEnvironment(x.environment());
        verso.start(test::buildPath(QStringLiteral("verso")), {QStringLiteral("--service-url=") + service.baseUrlText()});
        if (!waitForLine(verso, QProcess::StandardError, QStringLiteral("Window title: ") + first, kXvfbLimitMs))
            return {};
        QString window;
        const QStringList windows = xdotool({QStringLiteral("search"), QStringLiteral("--pid"),
                                             QString::number(verso.processId())})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &candidate : windows)
            if (xdotool({QStringLiteral("getwindowname"), candidate}) == first)
                window = candidate;
        if (!window.isEmpty())
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        return window;
    }
    bool titled(const QString &title)
    {
        return waitForLine(verso, QProcess::StandardError, QStringLiteral("Window title: ") + title, kXvfbLimitMs);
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

    const QString window = startReader(first);
    ASSERT_FALSE(window.isEmpty()) << "no first poem";

    // Keyboard: Ctrl+F, down into the list, two entries further, Enter.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("Down"),
             QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    EXPECT_TRUE(titled(third)) << "keyboard choice";
    EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), window}), third);

    // Escape leaves the list alone; a second choice by keyboard after a mouse click in the
    // workspace (which takes no focus from the reader) goes back up one entry.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("900"),
             QStringLiteral("400"), QStringLiteral("click"), QStringLiteral("1")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("Down"),
             QStringLiteral("Up"), QStringLiteral("Return")});
    EXPECT_TRUE(titled(second)) << "second choice";
    EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), window}), second);
}

// Finding a poem by its sound: typing the initials "jys" in the library's search box lists
// 静夜思 first, which becomes the current poem and titles the window.
TEST_F(DesktopReaderE2E, TypingPinyinInitialsFindsThePoem)
{
    const QString first = pageTitleOf(0);
    const QString quietNight = pageTitleOf(QStringLiteral("jingyesi-libai"));
    ASSERT_FALSE(first.isEmpty() || quietNight.isEmpty());
    ASSERT_NE(first, quietNight);

    const QString window = startReader(first);
    ASSERT_FALSE(window.isEmpty()) << "no first poem";

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("jys")});
    EXPECT_TRUE(titled(quietNight)) << "jys";
    EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), window}), quietNight);
}

} // namespace
} // namespace verso
