/*
 * Hosts one project's view in a native window. It builds a C-style project description, creates
 * the view from a supplied factory or from an entry symbol in the project's library, and installs
 * process-wide defaults (messenger, registrar, audio factory). It then wires the title and
 * window-mode channels and shows the window once queued start-up work has run. release() tears all
 * of this down and is reached from the failure path, onWindowDestroy and the destructor, so it
 * tolerates being called repeatedly.
 */
#include "runner/host_window.h"

#include "core/platform/audio_player.h"
#include "core/platform/method_channel.h"
#include "core/platform/stall_monitor.h"
#include "runner/runner_logging.h"
#include "runner/runner_plugins.h"
#include "runner/widget_window_surface.h"
#include "runner/window_channel_handlers.h"

#include <QTimer>
#include <cstdio>

namespace verso {

HostWindow::HostWindow(RunnerProject project, ViewFactory viewFactory)
    : _project(std::move(project))
    , _viewFactory(std::move(viewFactory))
{
    // The UTF-8 bytes and the pointer vector are members so that the raw pointers inside
    // _projectDescription stay valid for the window's life; they point into _project's byte
    // arrays, which must therefore not change afterwards.
    _dataDirectoryUtf8 = _project.dataDirectory.toUtf8();
    for (const QByteArray &argument : _project.arguments)
        _argumentPointers.push_back(argument.constData());
    _projectDescription.abiVersion = VERSO_ABI_VERSION;
    _projectDescription.dataDir = _dataDirectoryUtf8.constData();
    _projectDescription.argumentCount = static_cast<int>(_argumentPointers.size());
    // An empty argument list is passed as nullptr with a count of 0, never as the data of an empty
    // vector.
    _projectDescription.arguments = _argumentPointers.empty() ? nullptr : _argumentPointers.data();
}

HostWindow::~HostWindow()
{
    release();
}

QWidget *HostWindow::loadViewFromLibrary(const VersoProject &project)
{
    _library.setFileName(_project.libraryPath());
    // resolve yields null both when the library cannot load and when the symbol is absent;
    // errorString describes whichever happened.
    const auto create = reinterpret_cast<VersoCreateViewFunction>(
        _library.resolve(VERSO_APP_ENTRY_SYMBOL));
    if (!create) {
        qCWarning(lcRunner) << "Cannot use the application module:" << _library.errorString();
        return nullptr;
    }
    return static_cast<QWidget *>(create(&project));
}

void HostWindow::installDefaults()
{
    BinaryMessenger::setDefault(&_messenger);
    PluginRegistrar::setCurrent(&_registrar);
    // The facilities are registered once the view exists, so the factory is looked up at
    // each creation rather than copied now.
    AudioPlayer::setFactory([registrar = &_registrar]() -> std::unique_ptr<AudioPlayer> {
        const PluginRegistrar::AudioPlayerFactory &factory = registrar->audioPlayerFactory();
        return factory ? factory() : nullptr;
    });
    _defaultsInstalled = true;
}

bool HostWindow::onCreate()
{
    if (!Win32Window::onCreate())
        return false;

    // Defaults are installed before the view is created, so code that runs during view
    // construction already finds the messenger and registrar.
    installDefaults();
    _view = _viewFactory ? _viewFactory(_projectDescription)
                         : loadViewFromLibrary(_projectDescription);
    if (!_view) {
        // Clears the defaults installed just above, so a failed window leaves no global pointing
        // at it.
        release();
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
        return false;
    }
    _view->resize(clientArea().size());

    // Plugins register after the view exists; the audio factory installed earlier reads the
    // registrar's factory at each creation, so it sees them.
    registerRunnerPlugins(_registrar);
    attachContent(_view);

    _titleChannel = std::make_unique<MethodChannel>(kTitleChannel, &_messenger);
    _titleChannel->setMethodCallHandler([this](const MethodCall &call) {
        QString title = windowTitle();
        // The handler edits a copy, and the window is retitled, logged and noted only when the
        // title actually changed.
        const MethodReply reply = handleTitleCall(call, &title);
        if (title != windowTitle()) {
            setWindowTitle(title);
            qCInfo(lcRunner).noquote() << "Window title:" << title;
            StallMonitor::note("title");
        }
        return reply;
    });

    _surface = std::make_unique<WidgetWindowSurface>(*this);
    _windowModeHandler = std::make_unique<WindowModeHandler>(*_surface);
    _windowModeChannel = std::make_unique<MethodChannel>(kWindowModeChannel, &_messenger);
    _windowModeChannel->setMethodCallHandler(
        [this](const MethodCall &call) { return _windowModeHandler->handle(call); });

    // A hidden widget does not paint; Qt draws the view's first frame when the window is
    // exposed. Showing is queued so that the view's start-up work already posted (polish,
    // layout, its first state) is done before that frame.
    QTimer::singleShot(0, this, [this] {
        // Skips the reveal if the view was released before this queued call ran, or if the window
        // was already revealed.
        if (_revealed || !_view)
            return;
        _revealed = true;
        reveal();
        _view->update();
        qCInfo(lcRunner) << "Window shown";
        Q_EMIT revealed();
    });
    return true;
}

void HostWindow::onWindowDestroy()
{
    release();
}

void HostWindow::release()
{
    if (_windowModeChannel) {
        _windowModeChannel->setMethodCallHandler({});
        _windowModeChannel.reset();
    }
    _windowModeHandler.reset();
    _surface.reset();
    if (_titleChannel) {
        _titleChannel->setMethodCallHandler({});
        _titleChannel.reset();
    }
    // Deleting a null view is a no-op, which keeps repeated release calls harmless.
    delete _view;
    _view = nullptr;
    if (_defaultsInstalled) {
        _defaultsInstalled = false;
        // Globals are cleared only while they still point at this window, so defaults installed by
        // a newer window are left in place.
        if (BinaryMessenger::defaultMessenger() == &_messenger)
            BinaryMessenger::setDefault(nullptr);
        if (PluginRegistrar::current() == &_registrar) {
            PluginRegistrar::setCurrent(nullptr);
            // The audio factory is cleared only together with this window's registrar, because the
            // installed factory holds a pointer to it.
            AudioPlayer::setFactory({});
        }
    }
}

} // namespace verso
