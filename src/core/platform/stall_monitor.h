#pragma once
// A development probe for the event loop: while running it logs to standard error every
// stall of the loop over a threshold (a fine precise timer that notices when it fires
// late), every frame (a window's expose, a top-level window's or widget's update
// request) and named moments, each with the time since the monitor started:
//     verso-trace 1234.5 ms stall 23.1 ms cpu 21.9 ms
//     verso-trace 1240.2 ms frame
//     verso-trace 1301.0 ms title
// A stall also gives the CPU time the thread spent in it: work that blocked the loop
// shows there, time the system did not schedule the thread (a loaded machine) does not.
// Benchmarks and end-to-end tests read these lines. Lives on the thread of the
// application object; Qt Core only (windows are recognised as QObjects).
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace verso {

class StallMonitor : public QObject {
public:
    static constexpr int kDefaultThresholdMs = 8;

    // Starts watching the application's event loop.
    explicit StallMonitor(int thresholdMs = kDefaultThresholdMs, QObject *parent = nullptr);
    ~StallMonitor() override;

    // A monitor when VERSO_TRACE_STALLS is "1", else nullptr. The caller owns it.
    static StallMonitor *fromEnvironment(QObject *parent = nullptr);
    // The running monitor of this process, or nullptr.
    static StallMonitor *instance();
    // Logs a named moment ("title") through the running monitor, if any.
    static void note(const char *what);

    double elapsedMs() const;

    // The longest stall seen since the last call (or the start), then forgets it: the
    // most wall time the loop was late by, and the most CPU time the thread spent within
    // one tick's interval (0 where unknown).
    struct Stall {
        double lateMs = 0;
        double cpuMs = 0;
    };
    Stall takeLongestStall();
    // Off: stalls are still measured but not written to standard error.
    void setLogging(bool on) { _logging = on; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    void log(const char *what, double lateMs = -1, double cpuMs = -1) const;

    int _thresholdMs;
    QElapsedTimer _clock;
    QTimer _timer;
    qint64 _lastTickNs = 0;
    qint64 _lastTickCpuNs = 0;
    Stall _longest;
    bool _logging = true;
};

} // namespace verso
