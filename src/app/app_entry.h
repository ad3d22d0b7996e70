#pragma once
// The C boundary between the runner and app.so. The runner resolves
// verso_app_create_view with QLibrary and calls it once, on the UI thread, after the
// QApplication exists. The returned widget is owned by the caller. The project
// description is valid only during the call; the host's objects live until the runner
// has released the view (the window is closed), so the view may keep using them.
//
// app.so links its own copy of verso_core, so process-wide defaults such as
// BinaryMessenger::defaultMessenger() exist once in the runner and once in the app: the
// app adopts the host's objects as its defaults with verso::adoptHost before it uses them.
#include "core/platform/audio_player.h"
#include "core/platform/binary_messenger.h"
#include "core/platform/plugin_registrar.h"

#include <QtGlobal>

class QWidget;

extern "C" {

struct VersoProject {
    const char *dataDir;         // the "data" folder beside the executable (UTF-8)
    int argumentCount;           // arguments after the program path
    const char *const *arguments; // UTF-8; an argument that could not be converted is ""
};

struct VersoHost {
    // Carries the window channels ("verso/window", "inc.quoven.verso/window").
    verso::BinaryMessenger *messenger;
    // The runner's audio player, URL launcher and share facility.
    verso::PluginRegistrar *registrar;
};

typedef QWidget *(*VersoCreateViewFunction)(const VersoProject *, VersoHost *);
}

#define VERSO_APP_ENTRY_SYMBOL "verso_app_create_view"

namespace verso {

// Makes the host's messenger, registrar and audio player the defaults of the calling
// module. Inline on purpose: it must run in app.so's copy of the defaults. A null host
// leaves the built-in ones (no window channels answered, default facilities).
inline void adoptHost(const VersoHost *host)
{
    if (!host)
        return;
    BinaryMessenger::setDefault(host->messenger);
    PluginRegistrar::setCurrent(host->registrar);
    // The host registers its facilities once the view exists, so the factory is looked
    // up at each creation rather than copied now.
    if (PluginRegistrar *registrar = host->registrar) {
        AudioPlayer::setFactory([registrar]() -> std::unique_ptr<AudioPlayer> {
            const PluginRegistrar::AudioPlayerFactory &factory = registrar->audioPlayerFactory();
            return factory ? factory() : nullptr;
        });
    }
}

} // namespace verso
