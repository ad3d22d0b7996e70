/*
 * Registers the runner's audio player, URL launcher and share facility with a plugin registrar.
 * The audio factory makes a new QtAudioPlayer each time it is called. URLs must pass
 * isLaunchableUrl before the desktop opens them. Shared files go one at a time to the platform's
 * file manager, and a failure is only logged.
 */
#include "runner/runner_plugins.h"

#include "core/platform/plugin_registrar.h"
#include "runner/runner_logging.h"
#include "runner/runner_platform.h"
#include "platform/qt_audio_player.h"

#include <QDesktopServices>

namespace verso {

bool isLaunchableUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mailto URL needs a path, so a bare "mailto:" is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    // Every other scheme, such as file, is refused; http and https also need a host.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

bool launchUrl(const QUrl &url)
{
    if (!isLaunchableUrl(url)) {
        qCInfo(lcRunner) << "Not opening a URL that is not a web or mail address:" << url;
        return false;
    }
    return QDesktopServices::openUrl(url);
}

void registerRunnerPlugins(PluginRegistrar &registrar)
{
    registrar.registerAudioPlayer([] { return std::make_unique<QtAudioPlayer>(); });
    registrar.registerUrlLauncher(&launchUrl);
    // Only the files can be shown; the share text has no place in a file manager.
    registrar.registerShareFacility([](const QStringList &files, const QString &) {
        for (const QString &file : files) {
            if (!runner_platform::revealInFileManager(file))
                qCInfo(lcRunner) << "Could not show the shared file" << file;
        }
    });
}

} // namespace verso
