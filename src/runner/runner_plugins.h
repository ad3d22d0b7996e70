#pragma once
// The runner's own side of the application's platform facilities, registered in this
// order: the audio player, the URL launcher and the share facility.
#include <QUrl>

namespace verso {

class PluginRegistrar;

void registerRunnerPlugins(PluginRegistrar &registrar);

// The URL launcher opens web and mail addresses only: a link built from data must not
// be able to start a local program or open a file.
bool isLaunchableUrl(const QUrl &url);
bool launchUrl(const QUrl &url);

} // namespace verso
