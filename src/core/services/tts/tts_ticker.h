#pragma once
// A source of periodic ticks for the recitation service's loading animation. The system
// source runs a QTimer on the calling thread's event loop; tests substitute a source they
// fire by hand so that every tick is exact. Destroying a Ticker cancels it, also from
// inside its own tick.
#include <chrono>
#include <functional>
#include <memory>

namespace verso {

class Ticker {
public:
    virtual ~Ticker() = default;
};

class TickerSource {
public:
    virtual ~TickerSource() = default;
    // Calls `tick` every `interval` until the returned Ticker is destroyed.
    virtual std::unique_ptr<Ticker> start(std::chrono::milliseconds interval,
                                          std::function<void()> tick) = 0;

    // The QTimer-based source, shared by every user for the life of the process.
    static TickerSource &system();
};

} // namespace verso
