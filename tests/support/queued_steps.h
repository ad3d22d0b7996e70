#pragma once
// Waits until every step already queued on this thread's event loop has run, without
// counting loop turns: a marker queued now runs after them (the loop runs queued steps in
// order), and the wait ends when it has, or fails the test at the limit. Use it before
// checking that something did NOT happen; for what should happen, wait for that instead.
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace verso::test {

inline bool runQueuedSteps(int limitMs = 10000)
{
    bool ran = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&ran] { ran = true; });
    const bool done = QTest::qWaitFor([&ran] { return ran; }, limitMs);
    EXPECT_TRUE(done) << "the event loop did not reach a step queued " << limitMs << " ms ago";
    return done;
}

} // namespace verso::test
