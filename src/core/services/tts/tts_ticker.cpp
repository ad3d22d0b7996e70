#include "core/services/tts/tts_ticker.h"

#include <QTimer>

namespace verso {

namespace {

class QtTicker final : public Ticker {
public:
    QtTicker(std::chrono::milliseconds interval, std::function<void()> tick)
        : _timer(new QTimer)
    {
        QObject::connect(_timer, &QTimer::timeout, _timer, std::move(tick));
        _timer->start(interval);
    }
    ~QtTicker() override
    {
        // The owner may drop the ticker from inside its own timeout; the timer must
        // outlive that emission, so it goes later.
        _timer->stop();
        QObject::disconnect(_timer, nullptr, nullptr, nullptr);
        _timer->deleteLater();
    }

private:
    QTimer *_timer;
};

class QtTickerSource final : public TickerSource {
public:
    std::unique_ptr<Ticker> start(std::chrono::milliseconds interval,
                                  std::function<void()> tick) override
    {
        return std::make_unique<QtTicker>(interval, std::move(tick));
    }
};

} // namespace

TickerSource &TickerSource::system()
{
    static QtTickerSource source;
    return source;
}

} // namespace verso
