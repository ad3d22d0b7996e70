/*
 * Implements Clock twice. SystemClock creates an unparented QTimer for each startSingleShot call
 * and keeps it in _timers under its id until it fires or is cancelled; either way the timer is
 * removed from the map and deleted later. ManualClock stores each request as a due time and fires
 * it only inside advance(). Both hand out increasing ids from 1, and both skip a callback whose
 * non-null context has been destroyed.
 */
#include "core/state/clock.h"

#include <QPointer>
#include <QTimer>

namespace verso {

Clock &Clock::system()
{
    // A function-local static, built on first use; every caller shares its id counter and timer
    // map.
    static SystemClock clock;
    return clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

Clock::TimerId SystemClock::startSingleShot(int milliseconds, QObject *context,
                                            std::function<void()> callback)
{
    const TimerId id = _nextId++;
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    // The guard turns null once the context is destroyed; hasContext is kept separately so that a
    // null context means "no guard" rather than "gone".
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    // The timer is the connection's receiver, so the connection ends with the timer.
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, guard, hasContext,
                                                      callback = std::move(callback)] {
        // The entry is removed before the callback runs, so a cancel(id) from inside it is a
        // no-op, and the callback may start new timers.
        _timers.erase(id);
        timer->deleteLater();
        if (!hasContext || guard)
            callback();
    });
    _timers.emplace(id, timer);
    timer->start(milliseconds);
    return id;
}

void SystemClock::cancel(TimerId id)
{
    auto it = _timers.find(id);
    if (it == _timers.end())
        return;
    auto *timer = static_cast<QTimer *>(it->second);
    // Stopping keeps the timer from firing before its deferred deletion happens.
    timer->stop();
    timer->deleteLater();
    _timers.erase(it);
}

ManualClock::ManualClock(QDateTime start) : _now(std::move(start)) {}

Clock::TimerId ManualClock::startSingleShot(int milliseconds, QObject *context,
                                            std::function<void()> callback)
{
    const TimerId id = _nextId++;
    // The due time is counted from the current manual time: 300 ms at 09:00:00 falls due at
    // 09:00:00.300.
    _pending.emplace(id, Pending{_now.addMSecs(milliseconds), QPointer<QObject>(context),
                                 context != nullptr, std::move(callback)});
    return id;
}

void ManualClock::cancel(TimerId id)
{
    _pending.erase(id);
}

void ManualClock::advance(qint64 milliseconds)
{
    // The target is fixed on entry. A timer started by a callback still fires in this call if it
    // is due by the target: with advance(1000), a callback at 300 ms that starts a 500 ms timer
    // makes it fire at 800 ms.
    const QDateTime target = _now.addMSecs(milliseconds);
    for (;;) {
        // Earliest due timer; ids grow with start order, so the first minimum wins ties.
        auto next = _pending.end();
        for (auto it = _pending.begin(); it != _pending.end(); ++it)
            if (it->second.due <= target && (next == _pending.end() || it->second.due < next->second.due))
                next = it;
        if (next == _pending.end())
            break;
        // The record is moved out and erased before the call, so the callback can cancel or start
        // timers without breaking the scan.
        Pending fired = std::move(next->second);
        _pending.erase(next);
        _now = fired.due;
        if (!fired.hasContext || fired.context)
            fired.callback();
    }
    // The clock ends at the target even when the last timer fell due earlier.
    _now = target;
}

} // namespace verso
