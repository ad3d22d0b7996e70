#include "runner/widget_window_surface.h"

#include "runner/window_geometry.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace verso {

namespace {

int roundedProduct(int value, double factor)
{
    return static_cast<int>(std::lround(value * factor));
}

} // namespace

bool WidgetWindowSurface::hasNativeHandle() const
{
    return _window.windowHandle() != nullptr;
}

double WidgetWindowSurface::ratio() const
{
    const double ratio = _window.devicePixelRatioF();
    return ratio > 0 ? ratio : 1.0;
}

int WidgetWindowSurface::dpi() const
{
    return static_cast<int>(std::lround(96 * ratio()));
}

QPoint WidgetWindowSurface::screenOrigin() const
{
    const QScreen *screen = _window.screen();
    return screen ? screen->geometry().topLeft() : QPoint();
}

QRect WidgetWindowSurface::toPhysical(const QRect &rect) const
{
    const double r = ratio();
    const QPoint origin = screenOrigin();
    return {origin.x() + roundedProduct(rect.x() - origin.x(), r),
            origin.y() + roundedProduct(rect.y() - origin.y(), r),
            roundedProduct(rect.width(), r), roundedProduct(rect.height(), r)};
}

QRect WidgetWindowSurface::fromPhysical(const QRect &rect) const
{
    const double inverse = 1.0 / ratio();
    const QPoint origin = screenOrigin();
    return {origin.x() + roundedProduct(rect.x() - origin.x(), inverse),
            origin.y() + roundedProduct(rect.y() - origin.y(), inverse),
            roundedProduct(rect.width(), inverse), roundedProduct(rect.height(), inverse)};
}

QRect WidgetWindowSurface::workArea() const
{
    const QScreen *screen = _window.screen();
    return screen ? toPhysical(screen->availableGeometry()) : kFallbackWorkArea;
}

QRect WidgetWindowSurface::outerGeometry() const
{
    return toPhysical(_window.frameGeometry());
}

void WidgetWindowSurface::setOuterGeometry(const QRect &geometry)
{
    // A maximized or full-screen window ignores new geometry; the rectangle is for the
    // normal state.
    if (_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        _window.setWindowState(Qt::WindowNoState);
    const QRect outer = fromPhysical(geometry);
    // Qt sizes the client area and places the frame's corner, so the frame's extent
    // (nothing before the window manager has framed the window) comes off the size.
    const QRect frame = _window.frameGeometry();
    const QRect client = _window.geometry();
    const int frameWidth = frame.width() - client.width();
    const int frameHeight = frame.height() - client.height();
    _window.resize(std::max(1, outer.width() - frameWidth), std::max(1, outer.height() - frameHeight));
    _window.move(outer.topLeft());
}

void WidgetWindowSurface::setTopmost(bool topmost)
{
    Qt::WindowFlags flags = _window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    if (flags == _window.windowFlags())
        return;
    // QWidget::setWindowFlags would recreate and hide the native window. The native
    // window takes the new band in place (without moving or activating), and the widget
    // keeps the same flags on record.
    _window.overrideWindowFlags(flags);
    if (QWindow *window = _window.windowHandle())
        window->setFlags(flags);
}

void WidgetWindowSurface::show()
{
    _window.show();
}

} // namespace verso
