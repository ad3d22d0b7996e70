#pragma once
// The root application state: the user's skin and appearance mode and the platform's
// brightness, and from them the effective skin every screen draws with.
//
// On creation it reads the platform brightness, follows its changes for its whole life,
// and loads the saved skin and mode from LocalPrefs on the next turn of the event loop;
// until they arrive (and when the store is unavailable) the initial values ricePaper and
// system apply, and a choice made before they arrive is overwritten by them.
// `changed()` is emitted once per real change of any of the three values; the frame is
// rebuilt from it. UI thread only.
#include "core/theme/app_themes.h"

#include <QObject>
#include <QPointer>

namespace verso {

class PlatformAppearance;

class VersoAppState : public QObject {
    Q_OBJECT
public:
    // `platform` defaults to the process-wide instance and must outlive this object.
    explicit VersoAppState(PlatformAppearance *platform = nullptr, QObject *parent = nullptr);

    // The effective skin: inkAsh whenever the appearance resolves to dark, otherwise the
    // chosen skin with inkAsh replaced by ricePaper.
    static VersoSkin effectiveSkinFor(VersoSkin skin, VersoAppearanceMode mode,
                                      VersoBrightness platformBrightness);

    VersoSkin _effectiveSkin() const;
    VersoSkin skin() const { return _skin; }
    VersoAppearanceMode appearanceMode() const { return _appearanceMode; }
    VersoBrightness platformBrightness() const { return _platformBrightness; }
    // Whether the saved values have been applied.
    bool savedAppearanceLoaded() const { return _savedLoaded; }

    // The settings' skin picker. inkAsh means "dark": it switches the mode and keeps the
    // light skin; any other skin is kept and switches to light. Saves without waiting.
    void _handleSkinChanged(VersoSkin skin);
    // The settings' appearance picker. Light replaces a stored inkAsh by ricePaper.
    // Saves the mode only.
    void _handleAppearanceChanged(VersoAppearanceMode mode);

Q_SIGNALS:
    void changed();
    // Emitted once, after the saved values were applied.
    void savedAppearanceApplied();

private:
    void _loadSavedAppearance();
    void _readPlatformBrightness();
    void set(VersoSkin skin, VersoAppearanceMode mode, VersoBrightness brightness);

    QPointer<PlatformAppearance> _platform;
    VersoSkin _skin = VersoSkin::ricePaper;
    VersoAppearanceMode _appearanceMode = VersoAppearanceMode::system;
    VersoBrightness _platformBrightness = VersoBrightness::light;
    bool _savedLoaded = false;
};

} // namespace verso
