#pragma once
// WindowSurface over a top-level QWidget.
//
// Units: Qt places windows in device-independent pixels, while the window-mode rules
// work in physical pixels, like the operating system. With r the window's device pixel
// ratio (the monitor's DPI / 96) and o the top-left of the window's screen, a physical
// point is o + (p - o) * r and a physical size is s * r, rounded to whole pixels; the way
// back divides by r. Measuring from the screen's own corner keeps the conversion exact
// for the screen the window is on, whatever other screens sit around it.
#include "runner/window_channel_handlers.h"

class QWidget;

namespace verso {

class WidgetWindowSurface final : public WindowSurface {
public:
    explicit WidgetWindowSurface(QWidget &window) : _window(window) {}

    bool hasNativeHandle() const override;
    int dpi() const override;
    QRect workArea() const override;
    QRect outerGeometry() const override;
    void setOuterGeometry(const QRect &geometry) override;
    void setTopmost(bool topmost) override;
    void show() override;

    // The conversions described above, for the window's current screen.
    QRect toPhysical(const QRect &rect) const;
    QRect fromPhysical(const QRect &rect) const;

private:
    double ratio() const;
    QPoint screenOrigin() const;

    QWidget &_window;
};

} // namespace verso
