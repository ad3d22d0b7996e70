/*
 * Holds the user's skin and appearance mode with the platform brightness, and funnels every update
 * through set(), which emits changed() only when a value differs. Updates come from platform
 * signals, the deferred prefs load and the two pickers. The saved values are loaded by a
 * zero-delay timer after construction, so picker calls made before then are overwritten by them.
 */
#include "core/state/verso_app_state.h"

#include "core/platform/platform_appearance.h"
#include "core/services/prefs_service.h"

#include <QTimer>

namespace verso {

VersoAppState::VersoAppState(PlatformAppearance *platform, QObject *parent)
    : QObject(parent)
    , _platform(platform ? platform : PlatformAppearance::instance())
{
    connect(_platform, &PlatformAppearance::brightnessChanged, this,
            &VersoAppState::_readPlatformBrightness);
    // Read once here because the connection reports only later changes.
    _platformBrightness = _platform->brightness();
    // Not awaited: the first frames draw with the initial values. The timer's context
    // drops the load when this object is gone.
    QTimer::singleShot(0, this, &VersoAppState::_loadSavedAppearance);
}

VersoSkin VersoAppState::effectiveSkinFor(VersoSkin skin, VersoAppearanceMode mode,
                                          VersoBrightness platformBrightness)
{
    const bool dark = mode == VersoAppearanceMode::dark
                      || (mode == VersoAppearanceMode::system
                          && platformBrightness == VersoBrightness::dark);
    // Dark wins over any chosen skin: mode dark, or system with a dark platform, always gives
    // inkAsh.
    if (dark)
        return VersoSkin::inkAsh;
    // In light, inkAsh falls back to ricePaper: (inkAsh, light, dark) resolves to ricePaper.
    return skin == VersoSkin::inkAsh ? VersoSkin::ricePaper : skin;
}

VersoSkin VersoAppState::_effectiveSkin() const
{
    return effectiveSkinFor(_skin, _appearanceMode, _platformBrightness);
}

void VersoAppState::_handleSkinChanged(VersoSkin skin)
{
    // Picking inkAsh keeps the stored light skin and switches to dark mode, so inkAsh itself is
    // never saved as the skin.
    if (skin == VersoSkin::inkAsh)
        set(_skin, VersoAppearanceMode::dark, _platformBrightness);
    else
        set(skin, VersoAppearanceMode::light, _platformBrightness);
    if (skin != VersoSkin::inkAsh)
        LocalPrefs::saveSkin(skin);
    LocalPrefs::saveAppearanceMode(_appearanceMode);
}

void VersoAppState::_handleAppearanceChanged(VersoAppearanceMode mode)
{
    const VersoSkin skin =
        mode == VersoAppearanceMode::light && _skin == VersoSkin::inkAsh ? VersoSkin::ricePaper
                                                                          : _skin;
    set(skin, mode, _platformBrightness);
    LocalPrefs::saveAppearanceMode(mode);
}

void VersoAppState::_loadSavedAppearance()
{
    const VersoSkin skin = LocalPrefs::loadSkin();
    const VersoAppearanceMode mode = LocalPrefs::loadAppearanceMode();
    set(skin, mode, _platformBrightness);
    _savedLoaded = true;
    Q_EMIT savedAppearanceApplied();
}

void VersoAppState::_readPlatformBrightness()
{
    // _platform is a QPointer, so nothing happens once the platform object is destroyed.
    if (_platform)
        set(_skin, _appearanceMode, _platform->brightness());
}

void VersoAppState::set(VersoSkin skin, VersoAppearanceMode mode, VersoBrightness brightness)
{
    // Identical values emit nothing, so a repeated platform notification does not rebuild the
    // frame.
    if (skin == _skin && mode == _appearanceMode && brightness == _platformBrightness)
        return;
    _skin = skin;
    _appearanceMode = mode;
    _platformBrightness = brightness;
    Q_EMIT changed();
}

} // namespace verso
