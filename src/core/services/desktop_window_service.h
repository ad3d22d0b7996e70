#pragma once
// Switches the host window into and out of the mini window and sets always-on-top, by
// calls on the "verso/window" channel that the runner answers.
//
// Both operations never fail: the future gives the reply's boolean, true for a success
// without a value, and false for anything else (no handler, not implemented, an error
// reply, a malformed reply, a success carrying a non-boolean, or a messenger that goes away).
// Futures finish on the event loop of the messenger's thread. Stateless.
#include <QFuture>
#include <QString>

namespace verso {

class BinaryMessenger;

class DesktopWindowService {
public:
    static inline const QString kChannel = QStringLiteral("verso/window");
    // The mini window's fixed size in logical pixels.
    static constexpr int kMiniWidth = 360;
    static constexpr int kMiniHeight = 230;

    // Calls "setMiniMode" with {"mini", "alwaysOnTop", "width": 360, "height": 230}
    // (width and height as 32-bit integers).
    static QFuture<bool> setMiniMode(bool mini, bool alwaysOnTop,
                                     BinaryMessenger *messenger = nullptr);
    // Calls "setAlwaysOnTop" with {"alwaysOnTop"}.
    static QFuture<bool> setAlwaysOnTop(bool alwaysOnTop, BinaryMessenger *messenger = nullptr);
};

} // namespace verso
