#pragma once
// Waits for a future on the test's event loop, without sleeping: the loop runs until the
// future finishes or the limit passes (which fails the test).
#include <QFuture>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace verso::test {

template <typename T>
T await(QFuture<T> future, int limitMs = 60000)
{
    QFutureWatcher<T> watcher;
    QSignalSpy spy(&watcher, &QFutureWatcher<T>::finished);
    watcher.setFuture(future);
    if (!future.isFinished()) {
        EXPECT_TRUE(spy.wait(limitMs));
    }
    return future.result();
}

} // namespace verso::test
