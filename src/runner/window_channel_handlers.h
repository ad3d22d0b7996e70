#pragma once
// The runner's side of the two window channels: "inc.quoven.verso/window" sets the title,
// "verso/window" switches the mini window and always-on-top. Handlers take a decoded call
// and answer at once; they reach the window only through WindowSurface, so the rules can
// be checked against a recording surface as well as the real window.
#include "core/platform/standard_method_codec.h"

#include <QRect>
#include <QString>

namespace verso {

inline const QString kTitleChannel = QStringLiteral("inc.quoven.verso/window");
inline const QString kWindowModeChannel = QStringLiteral("verso/window");

// What the window-mode rules need from a top-level window. Rectangles are in physical
// pixels: the outer rectangle (frame included) and the work area of the window's screen.
class WindowSurface {
public:
    virtual ~WindowSurface() = default;

    virtual bool hasNativeHandle() const = 0;
    // Dots per inch of the window's monitor; 96 is unscaled, 0 means unknown.
    virtual int dpi() const = 0;
    virtual QRect workArea() const = 0;
    virtual QRect outerGeometry() const = 0;
    virtual void setOuterGeometry(const QRect &geometry) = 0;
    // Puts the window into the always-on-top band or out of it, without moving or
    // activating it.
    virtual void setTopmost(bool topmost) = 0;
    virtual void show() = 0;
};

// "setTitle" with a text sets it as the title; any other argument is ignored. Both answer
// success without a value. Other methods are not implemented.
MethodReply handleTitleCall(const MethodCall &call, QString *title);

// "setMiniMode" and "setAlwaysOnTop". Keeps the rectangle saved on entering mini mode
// until mini mode is left.
class WindowModeHandler {
public:
    explicit WindowModeHandler(WindowSurface &surface) : _surface(surface) {}

    MethodReply handle(const MethodCall &call);

    bool hasSavedGeometry() const { return _hasSavedGeometry; }

private:
    MethodReply setMiniMode(const QVariantMap &arguments);
    MethodReply setAlwaysOnTop(const QVariantMap &arguments);

    WindowSurface &_surface;
    QRect _savedGeometry;
    bool _hasSavedGeometry = false;
};

} // namespace verso
