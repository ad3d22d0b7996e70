// Windows: console when debugging, the COM apartment, non-client DPI scaling and a window
// frame that follows the system's light or dark app theme.
#include "runner/runner_platform.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include <cstdio>
#include <io.h>
#include <iostream>

#include <windows.h>
#include <dwmapi.h>
#include <objbase.h>

namespace verso::runner_platform {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

bool comInitialized = false;

bool isWindowsMessage(const QByteArray &eventType)
{
    return eventType == "windows_generic_MSG" || eventType == "windows_dispatcher_MSG";
}

void reopenOnConsole(FILE *stream, int descriptor)
{
    FILE *reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

// A GUI program has no console. Output goes to the parent's console when there is one;
// under a debugger without one a new console is opened so that logs can be read.
void openConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent())
        return;
    if (!AllocConsole())
        return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}

// Looked up by name: the function exists from Windows 10 1607 on.
void enableNonClientDpiScaling(HWND window)
{
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using Function = BOOL(WINAPI *)(HWND);
    const FARPROC address = GetProcAddress(user32, "EnableNonClientDpiScaling");
    if (address)
        reinterpret_cast<Function>(reinterpret_cast<void *>(address))(window);
    FreeLibrary(user32);
}

// The call only works while the window is being created, so it has to see WM_NCCREATE,
// which reaches native event filters before Qt's own handling.
class NonClientDpiScalingFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (!isWindowsMessage(eventType))
            return false;
        const auto *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_NCCREATE)
            enableNonClientDpiScaling(msg->hwnd);
        return false;
    }
};

} // namespace

void prepareProcess()
{
    openConsole();
    comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void finishProcess()
{
    if (comInitialized)
        CoUninitialize();
    comInitialized = false;
}

void installWindowHooks()
{
    static NonClientDpiScalingFilter filter;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installNativeEventFilter(&filter);
}

void applyFrameTheme(QWidget *window)
{
    if (!window || !window->windowHandle())
        return;
    DWORD appsUseLightTheme = 0;
    DWORD size = sizeof(appsUseLightTheme);
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &appsUseLightTheme, &size);
    if (status != ERROR_SUCCESS)
        return;
    const BOOL dark = appsUseLightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), kImmersiveDarkModeAttribute,
                          &dark, sizeof(dark));
}

bool handleNativeEvent(QWidget *window, const QByteArray &eventType, void *message, qintptr *)
{
    if (!isWindowsMessage(eventType))
        return false;
    const auto *msg = static_cast<const MSG *>(message);
    // The user switched between light and dark app mode. Windows announces that as a
    // colourization change or as the "ImmersiveColorSet" setting change, depending on
    // the release; both re-read the setting.
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
        applyFrameTheme(window);
    else if (msg->message == WM_SETTINGCHANGE && msg->lParam
             && lstrcmpiW(reinterpret_cast<LPCWSTR>(msg->lParam), L"ImmersiveColorSet") == 0)
        applyFrameTheme(window);
    return false;
}

bool revealInFileManager(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return false;
    // Explorer wants "/select," and the quoted path as one raw argument; a Windows path
    // cannot itself hold a quote.
    QProcess explorer;
    explorer.setProgram(QStringLiteral("explorer.exe"));
    explorer.setNativeArguments(QStringLiteral("/select,\"")
                                + QDir::toNativeSeparators(file.absoluteFilePath())
                                + QStringLiteral("\""));
    return explorer.startDetached();
}

} // namespace verso::runner_platform
