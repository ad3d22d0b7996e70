// The clock seam: the wall clock's timers on a real event loop, and the manual clock's
// ordering, cancellation and context guard.
#include "core/state/clock.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using namespace verso;

namespace {
// Runs the event loop until the clock's timer with the longest delay has fired.
void runUntil(Clock &clock, int milliseconds)
{
    QEventLoop loop;
    clock.startSingleShot(milliseconds, nullptr, [&loop] { loop.quit(); });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit); // guard against a hang
    loop.exec();
}
} // namespace

TEST(SystemClock, FiresCancelsAndRespectsItsContext)
{
    Clock &clock = Clock::system();
    QStringList fired;
    auto context = std::make_unique<QObject>();
    clock.startSingleShot(20, nullptr, [&] { fired << QStringLiteral("second"); });
    clock.startSingleShot(1, nullptr, [&] { fired << QStringLiteral("first"); });
    const Clock::TimerId cancelled = clock.startSingleShot(5, nullptr, [&] { fired << QStringLiteral("cancelled"); });
    clock.startSingleShot(5, context.get(), [&] { fired << QStringLiteral("orphan"); });
    clock.cancel(cancelled);
    clock.cancel(987654); // unknown ids are ignored
    context.reset();
    runUntil(clock, 40);
    EXPECT_EQ(fired, (QStringList{"first", "second"}));
    EXPECT_LE(QDateTime::currentDateTime().secsTo(clock.now()), 1);
}

TEST(ManualClock, FiresDueTimersInOrderAtTheirOwnTimes)
{
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
    ManualClock clock(start);
    QStringList fired;
    auto note = [&](const char *name) {
        return [&fired, &clock, &start, name] {
            fired << QString::fromLatin1(name) + QLatin1Char('@') + QString::number(start.msecsTo(clock.now()));
        };
    };
    clock.startSingleShot(100, nullptr, note("b"));
    clock.startSingleShot(50, nullptr, note("a"));
    clock.startSingleShot(100, nullptr, note("c"));
    const Clock::TimerId never = clock.startSingleShot(60, nullptr, note("x"));
    clock.cancel(never);
    // A timer started by a firing timer fires in the same advance when it falls due.
    clock.startSingleShot(70, nullptr, [&] { clock.startSingleShot(10, nullptr, note("chained")); });
    auto context = std::make_unique<QObject>();
    clock.startSingleShot(10, context.get(), note("gone"));
    context.reset();
    clock.advance(99);
    EXPECT_EQ(fired, (QStringList{"a@50", "chained@80"}));
    clock.advance(1);
    EXPECT_EQ(fired, (QStringList{"a@50", "chained@80", "b@100", "c@100"}));
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(start.msecsTo(clock.now()), 100);
}
