// The mini window end to end: the built `verso` on a real X server (Xvfb, 1366 x 768),
// driven as a person would: the toolbar's mini-window button and the mini window's
// expand button are found by their accessible names (AT-SPI, as a screen reader sees
// them) and clicked with xdotool. Without a window manager the work area is the whole
// screen and the X window itself takes the mini rectangle; with one (openbox), the
// window is marked _NET_WM_STATE_ABOVE.
#include "support/test_paths.h"
#include "support/xvfb_session.h"

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace verso {
namespace {

using test::kXvfbLimitMs;
using test::waitForLine;

const QRect kScreen(0, 0, 1366, 768);

class MiniWindowXvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *tool : {"xwininfo", "xprop"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) << tool;
        ASSERT_TRUE(_x.start({.accessibility = true, .language = QStringLiteral("en_US")}))
            << _x.errorString().toStdString();
    }

    void TearDown() override { test::stopProcess(_verso); }

    QString run(const QString &program, const QStringList &arguments) { return _x.run(program, arguments); }

    void startVerso()
    {
        _verso.setProcessEnvironment(_x.environment());
        _verso.start(test::buildPath(QStringLiteral("verso")), {});
        ASSERT_TRUE(waitForLine(_verso, QProcess::StandardError, QStringLiteral("Window shown"), kXvfbLimitMs));
        // The first poem is up once the title has been set.
        ASSERT_TRUE(waitForLine(_verso, QProcess::StandardError, QStringLiteral("Window title:"), kXvfbLimitMs));
    }

    // The reader's client window: its id, and its rectangle in root coordinates.
    QString windowId() { return _x.windowOf(_verso.processId()); }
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
        ASSERT_TRUE(_x.clickAccessible(_verso.processId(), names))
            << "no control named " << names.join(QLatin1Char('/')).toStdString();
    }

    bool waitForRect(const QString &id, const QRect &wanted, bool frame = false)
    {
        return QTest::qWaitFor([&] { return clientRect(id, frame) == wanted; }, kXvfbLimitMs);
    }

    test::XvfbSession _x;
    QProcess _verso;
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
    ASSERT_TRUE(_x.startWindowManager());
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return state().contains(QStringLiteral("_NET_WM_STATE_ABOVE")); }, kXvfbLimitMs))
        << state().toStdString();
    // Unpinned, it leaves the always-on-top band.
    clickAccessible({QStringLiteral("Unpin")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state().contains(QStringLiteral("_NET_WM_STATE_ABOVE")); }, kXvfbLimitMs));
    clickAccessible({QStringLiteral("Expand Window")});
    EXPECT_TRUE(waitForRect(id, full, true));
}

} // namespace
} // namespace verso
