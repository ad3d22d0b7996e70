#include "runner/screenshot_on_load.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

namespace verso {

ScreenshotOnLoad::ScreenshotOnLoad(QWidget *window, QString path, QString openingTitle,
                                   QObject *parent)
    : QObject(parent)
    , _window(window)
    , _path(std::move(path))
    , _initialTitle(std::move(openingTitle))
{
    _settle.setSingleShot(true);
    _settle.setInterval(kSettleMs);
    _limit.setSingleShot(true);
    _limit.setInterval(kTimeLimitMs);
    connect(&_settle, &QTimer::timeout, this, &ScreenshotOnLoad::capture);
    connect(&_limit, &QTimer::timeout, this, &ScreenshotOnLoad::capture);
}

void ScreenshotOnLoad::start()
{
    if (!_window)
        return;
    const auto onTitle = [this](const QString &title) {
        if (title != _initialTitle && !_settle.isActive())
            _settle.start();
    };
    connect(_window, &QWidget::windowTitleChanged, this, onTitle);
    // The application may have titled the window before it was shown.
    onTitle(_window->windowTitle());
    _limit.start();
}

void ScreenshotOnLoad::capture()
{
    if (_done)
        return;
    _done = true;
    _settle.stop();
    _limit.stop();
    const bool written = _window && _window->grab().save(_path);
    if (written) {
        std::printf("%s\n", qPrintable(_path));
        std::fflush(stdout);
        Q_EMIT saved(_path);
    } else {
        std::fprintf(stderr, "Could not save the window to %s\n", qPrintable(_path));
    }
    QCoreApplication::exit(written ? 0 : 1);
}

FirstPoemFrame::FirstPoemFrame(QWidget *window, QString openingTitle, QObject *parent)
    : QObject(parent), _window(window), _initialTitle(std::move(openingTitle))
{
}

void FirstPoemFrame::start()
{
    if (!_window)
        return;
    const auto onTitle = [this](const QString &title) {
        if (title != _initialTitle && !_titled) {
            _titled = true;
            // The poem's frame is the first one painted from now on.
            qApp->installEventFilter(this);
            if (_window)
                _window->update();
        }
    };
    connect(_window, &QWidget::windowTitleChanged, this, onTitle);
    onTitle(_window->windowTitle());
}

bool FirstPoemFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (!_done && event->type() == QEvent::Paint && _window) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == _window) {
            _done = true;
            qApp->removeEventFilter(this);
            // Queued: the frame is painted and flushed before the loop comes back here.
            QTimer::singleShot(0, this, [] {
                std::printf("first-poem-frame\n");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace verso
