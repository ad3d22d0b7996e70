// Platforms other than Windows: Qt already does what the runner needs here, the window
// frame belongs to the window manager, which follows the desktop's theme itself, and a
// saved file is shown through the desktop's file manager.
#include "runner/runner_platform.h"

#include "platform/file_manager_reveal.h"

namespace verso::runner_platform {

void prepareProcess() {}

void finishProcess() {}

void installWindowHooks() {}

void applyFrameTheme(QWidget *) {}

bool handleNativeEvent(QWidget *, const QByteArray &, void *, qintptr *)
{
    return false;
}

bool revealInFileManager(const QString &path)
{
    // The file manager selects the file where the desktop offers that; else its folder opens.
    return FileManagerReveal::reveal(path);
}

} // namespace verso::runner_platform
