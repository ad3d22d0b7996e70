#pragma once
// Operating-system details of the runner that only one platform has. Windows gets them
// from runner_platform_win.cpp; every other platform builds runner_platform_other.cpp,
// where each call does nothing. All calls are made on the main thread.
#include <QtGlobal>

class QByteArray;
class QString;
class QWidget;

namespace verso::runner_platform {

// Before the Q*Application exists: on Windows attach the parent's console (or open one
// when started under a debugger without one) and make the thread a COM single-threaded
// apartment.
void prepareProcess();
// After the event loop has ended: undo what prepareProcess set up.
void finishProcess();
// After the Q*Application exists and before the first window: hooks that must see a
// window's creation (non-client DPI scaling on Windows).
void installWindowHooks();
// Makes the window frame follow the system's light or dark app theme; leaves it alone
// when the setting cannot be read.
void applyFrameTheme(QWidget *window);
// Offered every native event of the top-level window first; true when it handled it.
bool handleNativeEvent(QWidget *window, const QByteArray &eventType, void *message, qintptr *result);
// Shows a saved file in the system's file manager (selected where the file manager can
// select it, else its folder opened). Returns whether the file manager was started.
bool revealInFileManager(const QString &path);

} // namespace verso::runner_platform
