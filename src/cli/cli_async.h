#pragma once
// Waits for a future on the application's event loop (verso-cli commands run one
// asynchronous operation and print its result).
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>

namespace verso::cli {

template <typename T>
T waitFor(QFuture<T> future)
{
    if (!future.isFinished()) {
        QFutureWatcher<T> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    return future.result();
}

} // namespace verso::cli
