#pragma once
// HostWindow: the runner's main window. Once its native window exists it loads the
// application module (data/app.so), shows the application's view as its only content,
// registers the runner's platform facilities and answers the title channel
// ("inc.quoven.verso/window") and the window-mode channel ("verso/window") on its
// messenger. While it holds a view, its messenger, registrar and audio player are the
// process's defaults (the core is one shared library, so the application module sees the
// same ones). It shows itself once the view can draw its first frame. Closing it releases
// the window-mode channel, then the title channel, then the view, then the defaults.
// Main thread only.
#include "abi/verso_abi.h"
#include "core/platform/binary_messenger.h"
#include "core/platform/plugin_registrar.h"
#include "runner/runner_project.h"
#include "runner/win32_window.h"

#include <QLibrary>
#include <functional>
#include <memory>
#include <vector>

namespace verso {

class MethodChannel;
class WidgetWindowSurface;
class WindowModeHandler;

class HostWindow : public Win32Window {
    Q_OBJECT
public:
    // Makes the application's view; the default loads it from the project's app.so.
    // Returns null when no view can be made.
    using ViewFactory = std::function<QWidget *(const VersoProject &project)>;

    explicit HostWindow(RunnerProject project, ViewFactory viewFactory = {});
    ~HostWindow() override;

    BinaryMessenger &messenger() { return _messenger; }
    PluginRegistrar &registrar() { return _registrar; }
    QWidget *view() const { return _view; }

Q_SIGNALS:
    // The window has been shown for the first time.
    void revealed();

protected:
    bool onCreate() override;
    void onWindowDestroy() override;

private:
    QWidget *loadViewFromLibrary(const VersoProject &project);
    void installDefaults();
    void release();

    RunnerProject _project;
    ViewFactory _viewFactory;
    // The C view of _project handed to the application; points into these buffers.
    QByteArray _dataDirectoryUtf8;
    std::vector<const char *> _argumentPointers;
    VersoProject _projectDescription{};

    BinaryMessenger _messenger;
    PluginRegistrar _registrar;
    // Never unloaded: the view and whatever it leaves queued run code from it.
    QLibrary _library;
    QWidget *_view = nullptr;
    std::unique_ptr<WidgetWindowSurface> _surface;
    std::unique_ptr<WindowModeHandler> _windowModeHandler;
    std::unique_ptr<MethodChannel> _titleChannel;
    std::unique_ptr<MethodChannel> _windowModeChannel;
    bool _revealed = false;
    bool _defaultsInstalled = false;
};

} // namespace verso
