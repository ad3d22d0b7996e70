#pragma once
// PluginRegistrar: the platform facilities the application reaches through its host —
// the audio player, the URL launcher and the share facility. The runner registers the
// real ones and makes its registrar the current one (setCurrent); without a runner
// (tests, verso-cli) the built-in registrar's defaults apply: no audio player, a URL
// launcher that opens nothing and answers false, and a share facility that does nothing.
// Main thread only.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

namespace verso {

class AudioPlayer;

class PluginRegistrar {
public:
    using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;
    using UrlLauncher = std::function<bool(const QUrl &url)>;
    // Offers the files and the text to the system; failures are the facility's own.
    using ShareFacility = std::function<void(const QStringList &files, const QString &text)>;

    static inline const QString kAudioPlayer = QStringLiteral("audioPlayer");
    static inline const QString kUrlLauncher = QStringLiteral("urlLauncher");
    static inline const QString kShareFacility = QStringLiteral("shareFacility");

    // Each replaces an earlier registration of the same facility; an empty function
    // restores the default.
    void registerAudioPlayer(AudioPlayerFactory factory);
    void registerUrlLauncher(UrlLauncher launcher);
    void registerShareFacility(ShareFacility facility);

    // Empty when no audio player is registered.
    const AudioPlayerFactory &audioPlayerFactory() const { return _audioPlayerFactory; }
    // False when nothing is registered or the launcher could not open the URL.
    bool launchUrl(const QUrl &url) const;
    void share(const QStringList &files, const QString &text) const;
    // The registered facilities' names (kAudioPlayer, ...) in the order they were registered.
    QStringList registered() const { return _registered; }

    // The registrar this module's code uses: the one given to setCurrent, else a built-in
    // one with the defaults. setCurrent does not take ownership; nullptr restores the
    // built-in one. The registrar given must outlive its use.
    static PluginRegistrar *current();
    static void setCurrent(PluginRegistrar *registrar);

private:
    void noteRegistered(const QString &name, bool present);

    AudioPlayerFactory _audioPlayerFactory;
    UrlLauncher _urlLauncher;
    ShareFacility _shareFacility;
    QStringList _registered;
};

} // namespace verso
