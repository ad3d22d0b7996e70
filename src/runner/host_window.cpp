#include "runner/host_window.h"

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
    _dataDirectoryUtf8 = _project.dataDirectory.toUtf8();
    for (const QByteArray &argument : _project.arguments)
        _argumentPointers.push_back(argument.constData());
    _projectDescription.dataDir = _dataDirectoryUtf8.constData();
    _projectDescription.argumentCount = static_cast<int>(_argumentPointers.size());
    _projectDescription.arguments = _argumentPointers.empty() ? nullptr : _argumentPointers.data();
    _host.messenger = &_messenger;
    _host.registrar = &_registrar;
}

HostWindow::~HostWindow()
{
    release();
}

QWidget *HostWindow::loadViewFromLibrary(const VersoProject &project, VersoHost &host)
{
    _library.setFileName(_project.libraryPath());
    const auto create = reinterpret_cast<VersoCreateViewFunction>(
        _library.resolve(VERSO_APP_ENTRY_SYMBOL));
    if (!create) {
        qCWarning(lcRunner) << "Cannot use the application module:" << _library.errorString();
        return nullptr;
    }
    return create(&project, &host);
}

bool HostWindow::onCreate()
{
    if (!Win32Window::onCreate())
        return false;

    _view = _viewFactory ? _viewFactory(_projectDescription, _host)
                         : loadViewFromLibrary(_projectDescription, _host);
    if (!_view) {
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
        return false;
    }
    _view->resize(clientArea().size());

    registerRunnerPlugins(_registrar);
    attachContent(_view);

    _titleChannel = std::make_unique<MethodChannel>(kTitleChannel, &_messenger);
    _titleChannel->setMethodCallHandler([this](const MethodCall &call) {
        QString title = windowTitle();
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
    delete _view;
    _view = nullptr;
}

} // namespace verso
