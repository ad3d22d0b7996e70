/*
 * Stores one function per platform facility and keeps the names of the registered facilities in
 * registration order. The current registrar is the installed one, else a static built-in one with
 * nothing registered.
 */
#include "core/platform/plugin_registrar.h"

namespace verso {

namespace {

PluginRegistrar *&installedRegistrar()
{
    static PluginRegistrar *registrar = nullptr;
    return registrar;
}

} // namespace

// Removing the name first keeps each name at most once and moves a re-registered name to the end:
// registering url, then share, then url again gives share, url. An empty function only removes the
// name.
void PluginRegistrar::noteRegistered(const QString &name, bool present)
{
    _registered.removeAll(name);
    if (present)
        _registered.append(name);
}

void PluginRegistrar::registerAudioPlayer(AudioPlayerFactory factory)
{
    _audioPlayerFactory = std::move(factory);
    noteRegistered(kAudioPlayer, bool(_audioPlayerFactory));
}

void PluginRegistrar::registerUrlLauncher(UrlLauncher launcher)
{
    _urlLauncher = std::move(launcher);
    noteRegistered(kUrlLauncher, bool(_urlLauncher));
}

void PluginRegistrar::registerShareFacility(ShareFacility facility)
{
    _shareFacility = std::move(facility);
    noteRegistered(kShareFacility, bool(_shareFacility));
}

bool PluginRegistrar::launchUrl(const QUrl &url) const
{
    // With no launcher registered, answers false without trying anything.
    return _urlLauncher ? _urlLauncher(url) : false;
}

void PluginRegistrar::share(const QStringList &files, const QString &text) const
{
    if (_shareFacility)
        _shareFacility(files, text);
}

PluginRegistrar *PluginRegistrar::current()
{
    // The built-in registrar is created on the first call. The installed one is held as a plain
    // pointer, so it must be cleared with setCurrent(nullptr) before it is destroyed.
    static PluginRegistrar builtIn;
    PluginRegistrar *installed = installedRegistrar();
    return installed ? installed : &builtIn;
}

void PluginRegistrar::setCurrent(PluginRegistrar *registrar)
{
    installedRegistrar() = registrar;
}

} // namespace verso
