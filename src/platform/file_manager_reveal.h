#pragma once
// Shows a saved file in the desktop's file manager, for the share facility. On Linux and
// other freedesktop desktops: the FileManager1 "ShowItems" call on the session bus, which
// opens the folder with the file selected; when no file manager answers it, `xdg-open` on
// the file's folder, started with an argument list (no shell). Elsewhere Qt opens the
// folder. Nothing waits for the file manager; its failures are not reported.
#include <QString>

namespace verso {

class FileManagerReveal {
public:
    // False only when the file does not exist; the rest happens asynchronously.
    static bool reveal(const QString &filePath);
    // The program started when the bus has no file manager ("xdg-open"; tests may point
    // PATH at another one of that name).
    static QString fallbackProgram();
};

} // namespace verso
