#include "core/platform/stall_monitor.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

namespace verso {

namespace {

// The timer's period: short enough that a stall just over the threshold is seen.
constexpr int kTickMs = 2;

StallMonitor *running = nullptr;

// CPU time of the calling thread, where the platform tells it.
qint64 threadCpuNs()
{
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0)
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
#endif
    return -1;
}

} // namespace

StallMonitor::StallMonitor(int thresholdMs, QObject *parent)
    : QObject(parent), _thresholdMs(thresholdMs)
{
    _clock.start();
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(kTickMs);
    connect(&_timer, &QTimer::timeout, this, &StallMonitor::tick);
    _timer.start();
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
    running = this;
    log("start");
}

StallMonitor::~StallMonitor()
{
    if (running == this)
        running = nullptr;
}

StallMonitor *StallMonitor::fromEnvironment(QObject *parent)
{
    if (qEnvironmentVariable("VERSO_TRACE_STALLS") != QLatin1String("1"))
        return nullptr;
    return new StallMonitor(kDefaultThresholdMs, parent);
}

StallMonitor *StallMonitor::instance()
{
    return running;
}

void StallMonitor::note(const char *what)
{
    if (running)
        running->log(what);
}

double StallMonitor::elapsedMs() const
{
    return double(_clock.nsecsElapsed()) / 1e6;
}

void StallMonitor::tick()
{
    const qint64 now = _clock.nsecsElapsed();
    const qint64 cpu = threadCpuNs();
    if (_lastTickNs > 0) {
        const double lateMs = double(now - _lastTickNs) / 1e6 - kTickMs;
        const double cpuMs = cpu >= 0 ? double(cpu - _lastTickCpuNs) / 1e6 : -1;
        _longest.lateMs = std::max(_longest.lateMs, lateMs);
        _longest.cpuMs = std::max(_longest.cpuMs, cpuMs);
        if (lateMs > _thresholdMs)
            log("stall", lateMs, cpuMs);
    }
    _lastTickNs = now;
    _lastTickCpuNs = cpu;
}

StallMonitor::Stall StallMonitor::takeLongestStall()
{
    return std::exchange(_longest, Stall{});
}

bool StallMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // A window paints on its expose and on an update request; widgets get the request at
    // their top-level widget, which repaints and flushes the window then.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Expose && watched->isWindowType())
        || (type == QEvent::UpdateRequest && (watched->isWindowType() || watched->isWidgetType())))
        log("frame");
    return false;
}

void StallMonitor::log(const char *what, double lateMs, double cpuMs) const
{
    if (!_logging)
        return;
    // stderr is unbuffered: a reader sees each line as it happens.
    if (lateMs >= 0)
        std::fprintf(stderr, "verso-trace %.1f ms %s %.1f ms cpu %.1f ms\n", elapsedMs(), what,
                     lateMs, cpuMs);
    else
        std::fprintf(stderr, "verso-trace %.1f ms %s\n", elapsedMs(), what);
}

} // namespace verso
