// The host window on a screen scaled to 150 %: the mini window's maths is in physical
// pixels and Qt places windows in device-independent ones; the real window must still
// come out at 540 x 345 physical pixels, 36 pixels inside the work area's corner.
#include "core/platform/method_channel.h"
#include "runner/host_window.h"
#include "runner/widget_window_surface.h"

#include <QFutureWatcher>
#include <QSignalSpy>
#include <QWindow>
#include <gtest/gtest.h>

namespace {
// Read by the QApplication that main() creates after static initialisation.
const bool scaled = qputenv("QT_SCALE_FACTOR", "1.5");
} // namespace

namespace verso {
namespace {

MethodReply call(BinaryMessenger &messenger, const QString &method, const QVariant &arguments)
{
    QFutureWatcher<MethodReply> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcher<MethodReply>::finished);
    watcher.setFuture(MethodChannel(QStringLiteral("verso/window"), &messenger).invoke(method, arguments));
    if (!watcher.isFinished() && !finished.wait())
        return MethodReply::error(QStringLiteral("no-reply"));
    return watcher.result();
}

TEST(ScaledHostWindow, MiniWindowIsScaledInPhysicalPixels)
{
    ASSERT_TRUE(scaled);
    HostWindow window(RunnerProject{}, [](const VersoProject &) { return new QWidget; });
    ASSERT_TRUE(window.open(QStringLiteral("Verso"), {20, 20}, {400, 300}));
    QSignalSpy revealed(&window, &HostWindow::revealed);
    ASSERT_TRUE(revealed.wait());
    ASSERT_DOUBLE_EQ(window.devicePixelRatioF(), 1.5);

    WidgetWindowSurface surface(window);
    EXPECT_EQ(surface.dpi(), 144);
    const QRect before = surface.outerGeometry();
    const QRect work = surface.workArea();

    const MethodReply reply = call(window.messenger(), QStringLiteral("setMiniMode"),
                                   QVariantMap{{QStringLiteral("mini"), true},
                                               {QStringLiteral("alwaysOnTop"), true},
                                               {QStringLiteral("width"), 360},
                                               {QStringLiteral("height"), 230}});
    EXPECT_EQ(reply.value, QVariant(true));
    const QRect mini = surface.outerGeometry();
    EXPECT_EQ(mini.size(), QSize(540, 345));
    EXPECT_EQ(work.x() + work.width() - (mini.x() + mini.width()), 36);
    EXPECT_EQ(work.y() + work.height() - (mini.y() + mini.height()), 36);
    // In Qt's own unit that is the logical size.
    EXPECT_EQ(window.frameGeometry().size(), QSize(360, 230));

    call(window.messenger(), QStringLiteral("setMiniMode"), QVariantMap{{QStringLiteral("mini"), false}});
    EXPECT_EQ(surface.outerGeometry(), before);
}

} // namespace
} // namespace verso
