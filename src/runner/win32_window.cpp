#include "runner/win32_window.h"

#include "runner/runner_logging.h"
#include "runner/runner_platform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWindow>

namespace verso {

Win32Window::Win32Window()
    : QWidget(nullptr, Qt::Window)
{
    // Closing destroys the hosted objects explicitly; the C++ object stays with its owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// Subclasses release what they host in their own destructors.
Win32Window::~Win32Window() = default;

bool Win32Window::open(const QString &title, const QPoint &origin, const QSize &size)
{
    if (handle())
        teardown();
    _destroyed = false;
    setWindowTitle(title);
    resize(size);
    move(origin);
    // The native window exists from here on, still hidden, as onCreate expects.
    create();
    if (!handle())
        return false;
    runner_platform::applyFrameTheme(this);
    return onCreate();
}

void Win32Window::reveal()
{
    showNormal();
}

void Win32Window::teardown()
{
    releaseHostedObjects();
    hide();
    destroy();
}

void Win32Window::releaseHostedObjects()
{
    if (_destroyed)
        return;
    _destroyed = true;
    onWindowDestroy();
}

void Win32Window::attachContent(QWidget *content)
{
    if (!content)
        return;
    _contentWindow = content;
    content->setParent(this);
    content->setGeometry(clientArea());
    content->show();
    content->setFocus();
}

QWindow *Win32Window::handle() const
{
    return windowHandle();
}

void Win32Window::setEndLoopOnClose(bool endLoopOnClose)
{
    _endLoopOnClose = endLoopOnClose;
}

QRect Win32Window::clientArea() const
{
    return rect();
}

bool Win32Window::onCreate()
{
    return true;
}

void Win32Window::onWindowDestroy() {}

void Win32Window::closeEvent(QCloseEvent *event)
{
    qCInfo(lcRunner) << "Window closed";
    event->accept();
    releaseHostedObjects();
    // The native window is still delivering this event; it is dropped once that is over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (_destroyed)
                teardown();
        },
        Qt::QueuedConnection);
    if (_endLoopOnClose)
        QCoreApplication::exit(0);
}

void Win32Window::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Set by hand rather than by a layout: a layout would pass the content's minimum
    // size on to the window and stop it from shrinking to the mini window.
    if (_contentWindow)
        _contentWindow->setGeometry(clientArea());
}

void Win32Window::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && _contentWindow)
        _contentWindow->setFocus();
}

bool Win32Window::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (runner_platform::handleNativeEvent(this, eventType, message, result))
        return true;
    return QWidget::nativeEvent(eventType, message, result);
}

} // namespace verso
