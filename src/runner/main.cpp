// verso: prepares the process, opens the host window at 92 % of the primary screen's
// work area (or the size of "--size=WxH") with a title in the user's language, and runs
// the event loop until the window is closed. With "--screenshot=PATH" (or
// $VERSO_SCREENSHOT) it saves the window once loaded and exits; the application applies
// the other view options (locale, poem, skin, toggles) itself.
#include "core/platform/stall_monitor.h"
#include "core/services/prefs_service.h"
#include "core/services/service_endpoints.h"
#include "core/state/view_options.h"
#include "platform/platform_init.h"
#include "runner/host_window.h"
#include "runner/runner_platform.h"
#include "runner/runner_project.h"
#include "runner/screenshot_on_load.h"
#include "runner/single_instance.h"
#include "runner/window_geometry.h"
#include "runner/window_title.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <memory>

namespace {

// The primary screen's work area (the desktop minus panels and task bars), in
// device-independent pixels. The window is sized and placed in the same unit, so the
// 92 % rule, the 1440 x 920 cap (logical pixels) and the centring hold at any scale
// factor: Qt multiplies everything by the screen's device pixel ratio together, and the
// window stays inside and centred in the work area.
QRect primaryWorkArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : verso::kFallbackWorkArea;
}

} // namespace

int main(int argc, char **argv)
{
    verso::runner_platform::prepareProcess();
    verso::initProcessEnvironment();
    QApplication application(argc, argv);
    // VERSO_TRACE_STALLS=1: event-loop stalls and frames go to standard error.
    const std::unique_ptr<verso::StallMonitor> stallMonitor(verso::StallMonitor::fromEnvironment());
    verso::initApplicationIdentity();
    // The window's lifetime is the loop's: closing it ends the loop explicitly.
    QApplication::setQuitOnLastWindowClosed(false);
    verso::runner_platform::installWindowHooks();

    const QStringList arguments = QCoreApplication::arguments();
    const verso::ViewOptions options = verso::ViewOptions::parse(arguments);
    const QString screenshotPath = options.screenshotPath.value_or(qEnvironmentVariable("VERSO_SCREENSHOT"));
    // A picture or benchmark run is a one-off and never joins or replaces a running reader.
    const bool singleInstance = screenshotPath.isEmpty()
        && !arguments.contains(QLatin1String("--first-poem-frame"))
        && qEnvironmentVariable("VERSO_SINGLE_INSTANCE") != QLatin1String("0");
    verso::SingleInstance instance(verso::LocalPrefs::storePath());
    if (singleInstance && instance.handOver(arguments.mid(1)))
        return 0;
    verso::ServiceEndpoints::applyArguments(arguments);
    verso::HostWindow window(
        verso::RunnerProject::forExecutable(QCoreApplication::applicationDirPath(), arguments));

    QRect geometry = verso::initialWindowGeometry(primaryWorkArea());
    if (options.size)
        geometry = QRect(primaryWorkArea().topLeft(), *options.size);
    const QString title = verso::windowTitleForLanguages(QLocale::system().uiLanguages());
    if (!window.open(title, geometry.topLeft(), geometry.size()))
        return 1;
    window.setEndLoopOnClose(true);
    if (singleInstance) {
        instance.listen([&window](const QStringList &handed) {
            verso::forwardLaunchArguments(handed);
            if (window.isMinimized())
                window.showNormal();
            window.raise();
            window.activateWindow();
        });
    }

    verso::ScreenshotOnLoad screenshot(&window, screenshotPath, title);
    if (!screenshotPath.isEmpty())
        QObject::connect(&window, &verso::HostWindow::revealed, &screenshot,
                         &verso::ScreenshotOnLoad::start);
    // "--first-poem-frame": report the first frame with the poem shown, then exit (benchmarks).
    verso::FirstPoemFrame firstFrame(&window, title);
    if (arguments.contains(QLatin1String("--first-poem-frame")))
        QObject::connect(&window, &verso::HostWindow::revealed, &firstFrame,
                         &verso::FirstPoemFrame::start);

    const int exitCode = application.exec();
    window.teardown();
    verso::runner_platform::finishProcess();
    return exitCode;
}
