// The built `verso` on a real X server (Xvfb, 1366 x 768, no window manager, so the work
// area is the whole screen): where its window opens, how it is titled, the screenshot
// mode that scripts/run uses without a display, and the failure without app.so.
#include "support/qt_printers.h"
#include "support/test_paths.h"
#include "support/xvfb_session.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace verso {
namespace {

constexpr int kStartLimitMs = 30000;

using test::waitForLine;

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.start()) << x.errorString().toStdString(); }

    void TearDown() override { test::stopProcess(verso); }

    void setLanguage(const QString &language) { x.setLanguage(language); }

    QString runTool(const QString &program, const QStringList &arguments) { return x.run(program, arguments); }

    void startVerso()
    {
        verso.setProcessEnvironment(x.environment());
        verso.start(test::buildPath(QStringLiteral("verso")), {});
    }

    // The page title of the corpus's first poem in the locale the reader detects from
    // the same environment, as verso-cli computes them.
    QString firstPoemPageTitle()
    {
        QFile corpus(test::buildPath(QStringLiteral("data/assets/data/poems_corpus.json")));
        if (!corpus.open(QIODevice::ReadOnly))
            return {};
        const QString firstId =
            QJsonDocument::fromJson(corpus.readAll()).array().at(0).toObject().value(QStringLiteral("id")).toString();
        const QString cli = test::buildPath(QStringLiteral("verso-cli"));
        const QString locale = QJsonDocument::fromJson(
                                   runTool(cli, {QStringLiteral("detect-locale")}).toUtf8())
                                   .object()
                                   .value(QStringLiteral("active"))
                                   .toString();
        return QJsonDocument::fromJson(runTool(cli,
                                               {QStringLiteral("page-title"), QStringLiteral("--poem"),
                                                firstId, QStringLiteral("--locale"), locale})
                                           .toUtf8())
            .object()
            .value(QStringLiteral("title"))
            .toString();
    }

    // The runner's top-level window: "0x... "title": ("verso" "verso")  WxH+X+Y  +X+Y".
    QString windowLine()
    {
        const QString tree = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        for (const QString &line : tree.split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral("(\"verso\" \"verso\")")))
                return line.trimmed();
        }
        return {};
    }

    QString windowTitle(const QString &windowId)
    {
        // xprop escapes UTF-8 titles unless its own locale is UTF-8.
        const QString output = runTool(QStringLiteral("/usr/bin/env"),
                                       {QStringLiteral("LC_ALL=C.UTF-8"), QStringLiteral("xprop"), QStringLiteral("-id"),
                                        windowId, QStringLiteral("_NET_WM_NAME")});
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("= \"(.*)\"")).match(output);
        return match.hasMatch() ? match.captured(1) : output;
    }

    test::XvfbSession x;
    QProcess verso;
};

TEST_F(XvfbTest, OpensCentredAtNinetyTwoPercentTitledAfterTheFirstPoem)
{
    struct Case {
        const char *language;
        QString initialTitle;
    };
    const Case cases[] = {
        {"zh_HK", QStringLiteral("墨韻軒")},
        {"de_DE", QStringLiteral("Verso")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        setLanguage(QString::fromUtf8(c.language));
        const QString pageTitle = firstPoemPageTitle();
        ASSERT_FALSE(pageTitle.isEmpty());
        startVerso();
        ASSERT_TRUE(waitForLine(verso, QProcess::StandardError, QStringLiteral("Window shown"),
                                kStartLimitMs))
            << "verso did not show its window";

        // 1366 x 768: 1256 x 706, centred at (55, 31).
        const QString line = windowLine();
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^(0x[0-9a-f]+) .* (\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)  "))
                .match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        EXPECT_EQ(match.captured(2).toInt(), 1256);
        EXPECT_EQ(match.captured(3).toInt(), 706);
        EXPECT_EQ(match.captured(4).toInt(), 55);
        EXPECT_EQ(match.captured(5).toInt(), 31);
        // Before loading the title is the reader's name in the interface language; once
        // the first poem is up, the application sets that poem's page title.
        const QString shownTitle = windowTitle(match.captured(1));
        EXPECT_TRUE(shownTitle == c.initialTitle || shownTitle == pageTitle) << shownTitle.toStdString();
        EXPECT_TRUE(waitForLine(verso, QProcess::StandardError,
                                QStringLiteral("Window title: ") + pageTitle, kStartLimitMs))
            << "the title never became " << pageTitle.toStdString();
        EXPECT_EQ(windowTitle(match.captured(1)), pageTitle);

        verso.terminate();
        ASSERT_TRUE(verso.waitForFinished(kStartLimitMs));
    }
}

TEST_F(XvfbTest, ASecondStartHandsItsLinkToTheRunningReader)
{
    setLanguage(QStringLiteral("en_US"));
    const QString firstTitle = firstPoemPageTitle();
    ASSERT_FALSE(firstTitle.isEmpty());
    const QString cli = test::buildPath(QStringLiteral("verso-cli"));
    const QString linkedTitle =
        QJsonDocument::fromJson(runTool(cli,
                                        {QStringLiteral("page-title"), QStringLiteral("--poem"),
                                         QStringLiteral("jingyesi-libai"), QStringLiteral("--locale"),
                                         QStringLiteral("en")})
                                    .toUtf8())
            .object()
            .value(QStringLiteral("title"))
            .toString();
    ASSERT_FALSE(linkedTitle.isEmpty());
    ASSERT_NE(linkedTitle, firstTitle);

    startVerso();
    ASSERT_TRUE(waitForLine(verso, QProcess::StandardError,
                            QStringLiteral("Window title: ") + firstTitle, kStartLimitMs))
        << "the first reader never showed its first poem";

    // A second start with a link, as a desktop's link handler makes it: it hands the link
    // over and exits without a window of its own.
    QProcess second;
    second.setProcessEnvironment(x.environment());
    second.start(test::buildPath(QStringLiteral("verso")), {QStringLiteral("verso://poem/jingyesi-libai")});
    ASSERT_TRUE(second.waitForFinished(kStartLimitMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("Window shown")));

    EXPECT_TRUE(waitForLine(verso, QProcess::StandardError,
                            QStringLiteral("Window title: ") + linkedTitle, kStartLimitMs))
        << "the running reader never opened " << linkedTitle.toStdString();
}

TEST_F(XvfbTest, StaysCentredInTheWorkAreaWhenScaled)
{
    // At 150 % the rule runs on the scaled-down work area; the window must still come out
    // at 92 % of the physical screen, inside it and centred (to a pixel of rounding).
    for (const char *factor : {"1.5", "2"}) {
        SCOPED_TRACE(factor);
        x.environment().insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(factor));
        setLanguage(QStringLiteral("de_DE"));
        startVerso();
        ASSERT_TRUE(waitForLine(verso, QProcess::StandardError, QStringLiteral("Window shown"),
                                kStartLimitMs))
            << "verso did not show its window";
        const QString line = windowLine();
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral(" (\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)  ")).match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const int width = match.captured(1).toInt();
        const int height = match.captured(2).toInt();
        const int x = match.captured(3).toInt();
        const int y = match.captured(4).toInt();
        EXPECT_NEAR(width, 1366 * 92 / 100, 2);
        EXPECT_NEAR(height, 768 * 92 / 100, 2);
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_NEAR(x, 1366 - (x + width), 3);
        EXPECT_NEAR(y, 768 - (y + height), 3);
        verso.terminate();
        ASSERT_TRUE(verso.waitForFinished(kStartLimitMs));
    }
}

TEST(RunnerProcess, ScreenshotModeSavesTheWindowAndExits)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("window.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VERSO_SCREENSHOT"), path);
    environment.insert(QStringLiteral("VERSO_HOME_ROOT"), directory.path());
    environment.insert(QStringLiteral("VERSO_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9"));
    QProcess verso;
    verso.setProcessEnvironment(environment);
    verso.start(test::buildPath(QStringLiteral("verso")), {});
    ASSERT_TRUE(verso.waitForFinished(60000));
    EXPECT_EQ(verso.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(verso.exitCode(), 0) << verso.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(verso.readAllStandardOutput()).trimmed(), path);
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // This test runs on the same offscreen platform: 92 % of the same screen.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_EQ(image.size(), QSize(screen.width() * 92 / 100, screen.height() * 92 / 100));
}

TEST(RunnerProcess, PicturesOfAnyStateAndTheFirstPoemFrame)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    environment.insert(QStringLiteral("VERSO_HOME_ROOT"), directory.path());
    environment.insert(QStringLiteral("VERSO_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9"));
    environment.remove(QStringLiteral("VERSO_SCREENSHOT"));

    // The options ask for a size, a locale and a dark skin; the picture has that size and
    // the dark skin's background in its far corner.
    const QString path = directory.filePath(QStringLiteral("dark.png"));
    QProcess verso;
    verso.setProcessEnvironment(environment);
    verso.start(test::buildPath(QStringLiteral("verso")),
                {QStringLiteral("--screenshot=") + path, QStringLiteral("--size=1000x700"),
                 QStringLiteral("--locale=en"), QStringLiteral("--appearance=dark")});
    ASSERT_TRUE(verso.waitForFinished(60000));
    EXPECT_EQ(verso.exitCode(), 0) << verso.readAllStandardError().toStdString();
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(1000, 700));
    const QColor corner = image.pixelColor(image.width() - 2, image.height() - 2);
    EXPECT_LT(corner.lightness(), 80) << "not drawn dark: " << corner.name().toStdString();

    // A picture leaves the person's own preferences alone: nothing was saved under home.
    QDirIterator stores(directory.path(), {QStringLiteral("verso_prefs.sqlite")}, QDir::Files,
                        QDirIterator::Subdirectories);
    EXPECT_FALSE(stores.hasNext()) << stores.next().toStdString();

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(test::buildPath(QStringLiteral("verso")), {QStringLiteral("--first-poem-frame")});
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(first.readAllStandardOutput()).trimmed(), QStringLiteral("first-poem-frame"));
}

// A service that takes every connection and never answers: the update check and the notes
// request are still under way when a picture or a first-frame run ends, and the process
// still exits cleanly (their futures settle before the application goes).
TEST(RunnerProcess, ExitsCleanlyWithRequestsStillUnderWay)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VERSO_HOME_ROOT"), directory.path());
    environment.insert(QStringLiteral("VERSO_SERVICE_URL"),
                       QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    environment.remove(QStringLiteral("VERSO_SCREENSHOT"));

    const struct {
        const char *name;
        QStringList arguments;
    } runs[] = {
        {"first poem frame", {QStringLiteral("--first-poem-frame")}},
        {"picture", {QStringLiteral("--screenshot=") + directory.filePath(QStringLiteral("p.png")),
                     QStringLiteral("--size=1000x700"), QStringLiteral("--locale=en")}},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.name);
        QProcess verso;
        verso.setProcessEnvironment(environment);
        verso.start(test::buildPath(QStringLiteral("verso")), run.arguments);
        ASSERT_TRUE(verso.waitForFinished(60000));
        EXPECT_EQ(verso.exitStatus(), QProcess::NormalExit) << "crashed on the way out";
        EXPECT_EQ(verso.exitCode(), 0) << verso.readAllStandardError().toStdString();
    }
}

TEST(RunnerProcess, WithoutAppModuleExitsWithOne)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString copy = directory.filePath(QStringLiteral("verso"));
    ASSERT_TRUE(QFile::copy(test::buildPath(QStringLiteral("verso")), copy));
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The shared libraries beside it, as installed; only the application module is missing.
    ASSERT_TRUE(QDir(directory.path()).mkdir(QStringLiteral("data")));
    for (const char *library : {"libverso_core.so", "libverso_platform.so"}) {
        const QString name = QString::fromLatin1(library);
        ASSERT_TRUE(QFile::link(test::buildPath(QStringLiteral("data/") + name),
                                directory.filePath(QStringLiteral("data/") + name)));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VERSO_HOME_ROOT"), directory.path());
    QProcess verso;
    verso.setProcessEnvironment(environment);
    verso.start(copy, {});
    ASSERT_TRUE(verso.waitForFinished(kStartLimitMs));
    EXPECT_EQ(verso.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(verso.exitCode(), 1);
    EXPECT_TRUE(verso.readAllStandardError().contains("Failed to create view controller.\n"));
}

} // namespace
} // namespace verso
