#pragma once
// The time seam of the main screen: the current local date-time ("today" for the daily
// poem) and one-shot timers (the search debounce). SystemClock uses the wall clock and
// QTimer on the calling thread's event loop; ManualClock is driven by hand so that tests
// are exact. Timers fire on the thread that started them; a cancelled id never fires.
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

namespace verso {

class Clock {
public:
    using TimerId = quint64;

    virtual ~Clock() = default;
    // The current local date-time.
    virtual QDateTime now() const = 0;
    // Runs `callback` once after `milliseconds`; it does not run when `context` is gone.
    virtual TimerId startSingleShot(int milliseconds, QObject *context,
                                    std::function<void()> callback) = 0;
    // Cancels a pending timer; unknown or fired ids are ignored.
    virtual void cancel(TimerId id) = 0;

    // The process-wide wall clock.
    static Clock &system();
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    TimerId startSingleShot(int milliseconds, QObject *context,
                            std::function<void()> callback) override;
    void cancel(TimerId id) override;

private:
    TimerId _nextId = 1;
    std::map<TimerId, QObject *> _timers; // id -> its QTimer
};

// A clock that only moves when told to. advance() fires the timers that fall due, in due
// order (ties in start order), each seeing now() at its own due time.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(9, 0)));

    QDateTime now() const override { return _now; }
    TimerId startSingleShot(int milliseconds, QObject *context,
                            std::function<void()> callback) override;
    void cancel(TimerId id) override;

    void setNow(const QDateTime &now) { _now = now; }
    void advance(qint64 milliseconds);
    int pendingTimers() const { return int(_pending.size()); }

private:
    struct Pending {
        QDateTime due;
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void()> callback;
    };
    QDateTime _now;
    TimerId _nextId = 1;
    std::map<TimerId, Pending> _pending;
};

} // namespace verso
