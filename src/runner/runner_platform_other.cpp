// Platforms other than Windows: Qt already does what the runner needs here, and the
// window frame belongs to the window manager, which follows the desktop's theme itself.
#include "runner/runner_platform.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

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
    // Desktops differ in how a file is selected; opening its folder works on all of them.
    const QFileInfo file(path);
    if (!file.exists())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
}

} // namespace verso::runner_platform
