/*
 * Each started ticker is an Entry shared between the source's list and the Handle returned to the
 * caller. Destroying the Handle marks the Entry dead instead of removing it. tick() skips dead
 * entries and prunes them afterwards, so lastInterval() reports the latest ticker not yet pruned,
 * which may already be dead.
 */
#pragma once
// ManualTickerSource: a TickerSource whose tickers fire only when the test calls tick(),
// so loading animations are checked step by step without clocks.
#include "core/services/tts/tts_ticker.h"

#include <memory>
#include <vector>

namespace verso::test {

class ManualTickerSource final : public TickerSource {
public:
    std::unique_ptr<Ticker> start(std::chrono::milliseconds interval,
                                  std::function<void()> tick) override
    {
        auto entry = std::make_shared<Entry>(Entry{interval, std::move(tick), true});
        _entries.push_back(entry);
        return std::make_unique<Handle>(entry);
    }

    // Fires every live ticker once.
    void tick()
    {
        // Iterates over a copy, so a callback that starts a ticker does not disturb the pass; a
        // ticker started during a pass first fires on the next tick().
        const auto entries = _entries;
        for (const auto &entry : entries)
            if (entry->alive)
                entry->tick();
        // Dead entries leave the list only here, after every live one has fired.
        std::erase_if(_entries, [](const auto &entry) { return !entry->alive; });
    }

    int liveCount() const
    {
        int count = 0;
        for (const auto &entry : _entries)
            count += entry->alive ? 1 : 0;
        return count;
    }

    std::chrono::milliseconds lastInterval() const
    {
        return _entries.empty() ? std::chrono::milliseconds(0) : _entries.back()->interval;
    }

private:
    struct Entry {
        std::chrono::milliseconds interval;
        std::function<void()> tick;
        bool alive;
    };
    struct Handle final : Ticker {
        explicit Handle(std::shared_ptr<Entry> entry) : entry(std::move(entry)) {}
        ~Handle() override { entry->alive = false; }
        std::shared_ptr<Entry> entry;
    };
    std::vector<std::shared_ptr<Entry>> _entries;
};

} // namespace verso::test
