/*
 * Decides when a one-off run is finished by watching a shown window's title, which counts as
 * loaded once it differs from the opening title. ScreenshotOnLoad then saves a picture of the
 * window and its dialogs. FirstPoemFrame instead reports the next frame painted in the window.
 * Both check the current title at start, because it may already have changed, and both end the
 * event loop themselves.
 */
#include "runner/screenshot_on_load.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

namespace verso {

namespace {

// The window with the dialogs open over it: those are windows of their own (the share
// card), painted at their places over the window's own contents.
QPixmap picture(QWidget *window)
{
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    // Dialog positions are global, so each dialog is drawn at its offset from the window's corner:
    // a dialog at (500, 300) over a window at (400, 200) lands at (100, 100).
    const QPoint origin = window->mapToGlobal(QPoint());
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Only visible dialogs whose parent lies inside this window are painted.
        if (top == window || !top->isVisible() || !top->isWindow() || !top->parentWidget()
            || top->parentWidget()->window() != window || top->windowType() != Qt::Dialog)
            continue;
        painter.drawPixmap(top->mapToGlobal(QPoint()) - origin, top->grab());
    }
    return picture;
}

} // namespace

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
        // Only the first change starts the settle timer; later changes while it runs do not
        // restart it.
        if (title != _initialTitle && !_settle.isActive())
            _settle.start();
    };
    connect(_window, &QWidget::windowTitleChanged, this, onTitle);
    // The application may have titled the window before it was shown.
    onTitle(_window->windowTitle());
    // The limit runs whether or not the title changes, so a window that never retitles is saved
    // after 15 seconds.
    _limit.start();
}

void ScreenshotOnLoad::capture()
{
    // Both timers lead here, and the flag keeps a second timeout from saving twice.
    if (_done)
        return;
    _done = true;
    _settle.stop();
    _limit.stop();
    const bool written = _window && picture(_window).save(_path);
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
    // The filter sees events for every object. Only the first paint of a widget inside the window
    // counts.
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
