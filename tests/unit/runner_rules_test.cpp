// The runner's pure rules: initial window rectangle, mini-window rectangle, localized
// title, argument conversion, and the registrar's defaults. No widgets are linked.
#include "core/platform/plugin_registrar.h"
#include "runner/runner_project.h"
#include "runner/window_geometry.h"
#include "runner/window_title.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <climits>

namespace verso {
namespace {

std::string describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

TEST(RunnerInitialGeometry, NinetyTwoPercentCappedAndCentred)
{
    struct Case {
        const char *name;
        QRect workArea;
        QRect expected;
    };
    const Case cases[] = {
        {"laptop", {0, 0, 1366, 728}, {55, 29, 1256, 669}},
        {"large monitor capped", {0, 0, 2560, 1400}, {560, 240, 1440, 920}},
        {"fallback work area", kFallbackWorkArea, {240, 80, 1440, 920}},
        // A panel on the left or top moves the origin; centring counts from it.
        {"offset work area", {64, 32, 1000, 700}, {64 + 40, 32 + 28, 920, 644}},
        // Odd remainders truncate toward zero.
        {"odd remainder", {0, 0, 1001, 501}, {40, 20, 920, 460}},
        {"empty work area", {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(initialWindowGeometry(c.workArea)), describe(c.expected));
    }
}

TEST(RunnerMiniGeometry, ScaledSizeInTheBottomRightCorner)
{
    struct Case {
        const char *name;
        QRect workArea;
        int width;
        int height;
        int dpi;
        QRect expected;
    };
    const Case cases[] = {
        // 150 %: 540 x 345 with its corner 36 pixels inside the work area's corner.
        {"150 percent", {0, 0, 1920, 1040}, 360, 230, 144,
         {1920 - 36 - 540, 1040 - 36 - 345, 540, 345}},
        {"100 percent", {0, 0, 1366, 728}, 360, 230, 96, {1366 - 24 - 360, 728 - 24 - 230, 360, 230}},
        {"DPI reported as 0 counts as 96", {0, 0, 1366, 728}, 360, 230, 0,
         {1366 - 24 - 360, 728 - 24 - 230, 360, 230}},
        // 125 %: 24 x 1.25 = 30, 361 x 1.25 = 451.25 -> 451.
        {"fractional products truncate", {0, 0, 1000, 800}, 361, 230, 120,
         {1000 - 30 - 451, 800 - 30 - 287, 451, 287}},
        {"work area with an origin", {100, 50, 800, 600}, 360, 230, 96,
         {100 + 800 - 24 - 360, 50 + 600 - 24 - 230, 360, 230}},
        {"negative size is none", {0, 0, 800, 600}, -10, -10, 96, {776, 576, 0, 0}},
        // The work area less the 36-pixel margin on both sides bounds each side.
        {"huge width is bounded by the work area", {0, 0, 800, 600}, INT_MAX, 230, 144,
         {36, 600 - 36 - 345, 800 - 72, 345}},
        {"huge height is bounded by the work area", {100, 50, 800, 600}, 360, INT_MAX, 96,
         {100 + 800 - 24 - 360, 50 + 24, 360, 600 - 48}},
        {"work area smaller than the margins", {0, 0, 40, 40}, 360, 230, 96, {16, 16, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(miniWindowGeometry(c.workArea, c.width, c.height, scaleForDpi(c.dpi))),
                  describe(c.expected));
    }
}

TEST(RunnerWindowTitle, FollowsTheInterfaceLanguage)
{
    struct Case {
        const char *language;
        QString expected;
    };
    const QString traditional = QStringLiteral("墨韻軒");
    const QString simplified = QStringLiteral("墨韵轩");
    const Case cases[] = {
        {"zh-TW", traditional},
        {"zh-HK", traditional},
        {"zh-MO", traditional},
        {"zh-Hant-HK", traditional},
        {"zh_HK", traditional},
        {"zh-Hant", traditional},
        {"zh-CN", simplified},
        {"zh-SG", simplified},
        {"zh", simplified},
        {"ja-JP", traditional},
        {"ja", traditional},
        {"ko-KR", QStringLiteral("묵운헌")},
        {"de-DE", QStringLiteral("Verso")},
        {"en-US", QStringLiteral("Verso")},
        {"C", QStringLiteral("Verso")},
        {"", QStringLiteral("Verso")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(windowTitleForLanguage(QString::fromUtf8(c.language)), c.expected);
    }
}

TEST(RunnerWindowTitle, UsesTheFirstLanguageOnly)
{
    EXPECT_EQ(windowTitleForLanguages({QStringLiteral("de-DE"), QStringLiteral("zh-HK")}),
              QStringLiteral("Verso"));
    EXPECT_EQ(windowTitleForLanguages({QStringLiteral("zh-HK"), QStringLiteral("de-DE")}),
              QStringLiteral("墨韻軒"));
    EXPECT_EQ(windowTitleForLanguages({}), QStringLiteral("Verso"));
}

TEST(RunnerArguments, ProgramPathDroppedAndEachArgumentUtf8)
{
    const QString loneHigh(QChar(0xD800));
    const QString loneLow(QChar(0xDC00));
    const QString pairCutByTheLimit = QString(32766, QLatin1Char('a')) + QStringLiteral("😀");
    const RunnerProject project = RunnerProject::forExecutable(
        QStringLiteral("/opt/verso"),
        {QStringLiteral("/opt/verso/verso"), QStringLiteral("--service-url=http://127.0.0.1:1"),
         QStringLiteral("诗"), loneHigh, QStringLiteral("a") + loneLow + QStringLiteral("b"),
         QString(), pairCutByTheLimit, QString(40000, QLatin1Char('x'))});

    EXPECT_EQ(project.dataDirectory, QStringLiteral("/opt/verso/data"));
    EXPECT_EQ(project.libraryPath(), QStringLiteral("/opt/verso/data/app.so"));
    const QList<QByteArray> expected = {
        "--service-url=http://127.0.0.1:1", QStringLiteral("诗").toUtf8(), "", "", "", "",
        QByteArray(32767, 'x')};
    ASSERT_EQ(project.arguments.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(project.arguments.at(i), expected.at(i));
    }
}

TEST(RunnerPluginRegistrar, DefaultsWithoutARunner)
{
    PluginRegistrar registrar;
    EXPECT_FALSE(registrar.audioPlayerFactory());
    EXPECT_FALSE(registrar.launchUrl(QUrl(QStringLiteral("https://verso.example/"))));
    registrar.share({QStringLiteral("/tmp/none.png")}, QStringLiteral("text")); // does nothing
    EXPECT_TRUE(registrar.registered().isEmpty());

    // The built-in registrar is current until another is installed, and again after.
    PluginRegistrar *builtIn = PluginRegistrar::current();
    ASSERT_NE(builtIn, nullptr);
    PluginRegistrar::setCurrent(&registrar);
    EXPECT_EQ(PluginRegistrar::current(), &registrar);
    PluginRegistrar::setCurrent(nullptr);
    EXPECT_EQ(PluginRegistrar::current(), builtIn);
}

TEST(RunnerPluginRegistrar, RegistrationsReplaceAndKeepTheirOrder)
{
    PluginRegistrar registrar;
    QList<QUrl> opened;
    QStringList shared;
    registrar.registerUrlLauncher([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    registrar.registerShareFacility(
        [&](const QStringList &files, const QString &text) { shared = files + QStringList{text}; });
    EXPECT_EQ(registrar.registered(),
              (QStringList{PluginRegistrar::kUrlLauncher, PluginRegistrar::kShareFacility}));

    EXPECT_TRUE(registrar.launchUrl(QUrl(QStringLiteral("https://a.example/"))));
    registrar.share({QStringLiteral("/tmp/a.png")}, QStringLiteral("poem"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://a.example/"))});
    EXPECT_EQ(shared, (QStringList{QStringLiteral("/tmp/a.png"), QStringLiteral("poem")}));

    // An empty function takes the registration back to the default.
    registrar.registerUrlLauncher({});
    EXPECT_FALSE(registrar.launchUrl(QUrl(QStringLiteral("https://a.example/"))));
    EXPECT_EQ(registrar.registered(), QStringList{PluginRegistrar::kShareFacility});
}

} // namespace
} // namespace verso
