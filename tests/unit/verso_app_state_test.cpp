/*
 * Checks how the app state derives the drawn skin from the chosen skin, the appearance mode and
 * the platform brightness, and how it saves and reloads those choices. The rule itself is tested
 * as a pure function. The fixture tests give each state a real preference store in a temporary
 * folder and a fixed platform whose brightness they set. Saved values arrive after construction
 * and announce themselves through savedAppearanceApplied, so tests wait for that signal before
 * reading them. Tests also count changed emissions to see which steps altered what is drawn.
 */
#include "core/state/verso_app_state.h"

#include "core/platform/platform_appearance.h"
#include "core/services/prefs_service.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace verso;

namespace {

// A real preference store in a fresh folder, and a platform whose brightness the test sets.
class VersoAppStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        // Every preference read and write in these tests goes to this file, so each test starts
        // from an empty store.
        LocalPrefs::setStorePath(_dir.filePath(QStringLiteral("prefs.sqlite")));
    }
    // Clearing the path keeps later tests from using this test's folder once it is deleted.
    void TearDown() override { LocalPrefs::setStorePath(QString()); }

    // A state whose saved values have arrived.
    std::unique_ptr<VersoAppState> loadedState()
    {
        auto state = std::make_unique<VersoAppState>(&_platform);
        // The spy is attached after construction, so it only works if the load lands later from
        // the event loop. If the load does not arrive within five seconds, wait fails the test
        // without stopping it.
        QSignalSpy applied(state.get(), &VersoAppState::savedAppearanceApplied);
        EXPECT_TRUE(applied.wait(5000));
        return state;
    }

    // Raw stored indices, as the tests below pin them: skin 1 is minimalStudy, 2 celadonScroll, 3
    // inkAsh and 4 vintageBrown. Mode 0 is system, 1 light and 2 dark.
    std::optional<qint64> savedSkin() { return LocalPrefs::getInt(LocalPrefs::kSkin); }
    std::optional<qint64> savedMode() { return LocalPrefs::getInt(LocalPrefs::kAppearance); }

    QTemporaryDir _dir;
    FixedPlatformAppearance _platform;
};

} // namespace

TEST(VersoAppStateRule, EffectiveSkin)
{
    using S = VersoSkin;
    using M = VersoAppearanceMode;
    using B = VersoBrightness;
    // Each row gives the chosen skin, the mode, the platform brightness and the skin that must be
    // drawn. A dark result is always inkAsh, and inkAsh chosen under a light result turns into
    // ricePaper.
    const struct {
        S skin;
        M mode;
        B platform;
        S effective;
    } cases[] = {
        {S::ricePaper, M::system, B::light, S::ricePaper},
        {S::ricePaper, M::system, B::dark, S::inkAsh},
        {S::vintageBrown, M::dark, B::light, S::inkAsh},
        {S::vintageBrown, M::light, B::dark, S::vintageBrown},
        {S::celadonScroll, M::light, B::light, S::celadonScroll},
        {S::inkAsh, M::light, B::light, S::ricePaper},
        {S::inkAsh, M::system, B::light, S::ricePaper},
        {S::inkAsh, M::system, B::dark, S::inkAsh},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(skinValueName(c.skin).toStdString() + " / "
                     + appearanceModeValueName(c.mode).toStdString());
        EXPECT_EQ(VersoAppState::effectiveSkinFor(c.skin, c.mode, c.platform), c.effective);
    }
    // Over every combination: a dark appearance always draws inkAsh's dark palette, and a
    // light one never draws inkAsh (celadonScroll is the one light choice with a dark palette).
    for (S skin : kAllSkins)
        for (M mode : kAllAppearanceModes)
            for (B platform : {B::light, B::dark}) {
                const bool dark = mode == M::dark || (mode == M::system && platform == B::dark);
                const S effective = VersoAppState::effectiveSkinFor(skin, mode, platform);
                const VersoPalette &palette = paletteFor(effective);
                EXPECT_EQ(effective == S::inkAsh, dark);
                if (dark)
                    EXPECT_EQ(palette.brightness, B::dark);
                else
                    EXPECT_EQ(palette.brightness == B::dark, effective == S::celadonScroll);
            }
}

TEST_F(VersoAppStateTest, FreshInstallFollowsThePlatformFromTheFirstFrame)
{
    _platform.setBrightness(VersoBrightness::dark);
    // Constructed without waiting, so these checks see the defaults before any saved value is
    // read.
    VersoAppState state(&_platform);
    // Before the saved values arrive.
    EXPECT_FALSE(state.savedAppearanceLoaded());
    EXPECT_EQ(state.skin(), VersoSkin::ricePaper);
    EXPECT_EQ(state.appearanceMode(), VersoAppearanceMode::system);
    EXPECT_EQ(state._effectiveSkin(), VersoSkin::inkAsh);
    QSignalSpy changed(&state, &VersoAppState::changed);
    QSignalSpy applied(&state, &VersoAppState::savedAppearanceApplied);
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(changed.count(), 0); // the defaults were already in place
    EXPECT_EQ(state._effectiveSkin(), VersoSkin::inkAsh);
}

TEST_F(VersoAppStateTest, PickingInkAshMeansDarkAndKeepsTheSavedSkin)
{
    auto state = loadedState();
    // Picking a skin other than inkAsh writes both keys: the skin index and light mode.
    state->_handleSkinChanged(VersoSkin::vintageBrown);
    EXPECT_EQ(state->appearanceMode(), VersoAppearanceMode::light);
    EXPECT_EQ(savedSkin(), 4);
    EXPECT_EQ(savedMode(), 1);

    QSignalSpy changed(state.get(), &VersoAppState::changed);
    // inkAsh is never stored as a skin. Picking it only flips the mode to dark, in one change, and
    // leaves the saved skin for when light returns.
    state->_handleSkinChanged(VersoSkin::inkAsh);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state->skin(), VersoSkin::vintageBrown);
    EXPECT_EQ(state->appearanceMode(), VersoAppearanceMode::dark);
    EXPECT_EQ(state->_effectiveSkin(), VersoSkin::inkAsh);
    EXPECT_EQ(savedSkin(), 4);
    EXPECT_EQ(savedMode(), 2);

    // Going back to light draws the kept skin again, without touching the saved skin index.
    state->_handleAppearanceChanged(VersoAppearanceMode::light);
    EXPECT_EQ(state->_effectiveSkin(), VersoSkin::vintageBrown);
    EXPECT_EQ(savedMode(), 1);
    EXPECT_EQ(savedSkin(), 4);
}

TEST_F(VersoAppStateTest, PickingAnotherSkinSwitchesToLight)
{
    // Both rounds share the same store, so the second state loads what the first round saved
    // before its mode is changed.
    for (VersoAppearanceMode from : {VersoAppearanceMode::dark, VersoAppearanceMode::system}) {
        SCOPED_TRACE(appearanceModeValueName(from).toStdString());
        _platform.setBrightness(VersoBrightness::dark);
        auto state = loadedState();
        state->_handleAppearanceChanged(from);
        EXPECT_EQ(state->_effectiveSkin(), VersoSkin::inkAsh);
        // From dark, and from system on a dark platform, picking a light skin forces light mode so
        // the pick shows at once.
        state->_handleSkinChanged(VersoSkin::minimalStudy);
        EXPECT_EQ(state->appearanceMode(), VersoAppearanceMode::light);
        EXPECT_EQ(state->_effectiveSkin(), VersoSkin::minimalStudy);
        EXPECT_EQ(savedSkin(), 1);
        EXPECT_EQ(savedMode(), 1);
    }
}

TEST_F(VersoAppStateTest, SystemModeFollowsPlatformSwitches)
{
    auto state = loadedState();
    state->_handleSkinChanged(VersoSkin::celadonScroll);
    state->_handleAppearanceChanged(VersoAppearanceMode::system);
    QSignalSpy changed(state.get(), &VersoAppState::changed);

    // In system mode, each platform switch emits changed once and swaps the drawn skin.
    _platform.setBrightness(VersoBrightness::dark);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state->_effectiveSkin(), VersoSkin::inkAsh);
    _platform.setBrightness(VersoBrightness::light);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(state->_effectiveSkin(), VersoSkin::celadonScroll);

    // In an explicit mode the platform's brightness is recorded but draws nothing new.
    state->_handleAppearanceChanged(VersoAppearanceMode::light);
    _platform.setBrightness(VersoBrightness::dark);
    EXPECT_EQ(state->platformBrightness(), VersoBrightness::dark);
    EXPECT_EQ(state->_effectiveSkin(), VersoSkin::celadonScroll);
}

TEST_F(VersoAppStateTest, SavedValuesApply)
{
    LocalPrefs::setInt(LocalPrefs::kSkin, 2);
    LocalPrefs::setInt(LocalPrefs::kAppearance, 1);
    // With skin 2 and mode 1 stored, the load applies both in a single changed emission.
    VersoAppState state(&_platform);
    QSignalSpy changed(&state, &VersoAppState::changed);
    QSignalSpy applied(&state, &VersoAppState::savedAppearanceApplied);
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state.skin(), VersoSkin::celadonScroll);
    EXPECT_EQ(state.appearanceMode(), VersoAppearanceMode::light);
}

// The store writes a pick before the load reads it, so a choice made in the first
// frames is what the load brings back rather than being undone by older values.
TEST_F(VersoAppStateTest, AChoiceBeforeTheLoadSurvivesIt)
{
    LocalPrefs::setInt(LocalPrefs::kSkin, 2);
    LocalPrefs::setInt(LocalPrefs::kAppearance, 1);
    VersoAppState state(&_platform);
    // The pick runs before the load and saves mode 2 at once, leaving the stored skin at 2. The
    // load therefore reads back dark, with celadonScroll kept underneath.
    state._handleSkinChanged(VersoSkin::inkAsh);
    QSignalSpy applied(&state, &VersoAppState::savedAppearanceApplied);
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(state.skin(), VersoSkin::celadonScroll);
    EXPECT_EQ(state.appearanceMode(), VersoAppearanceMode::dark);
    EXPECT_EQ(state._effectiveSkin(), VersoSkin::inkAsh);
}

TEST_F(VersoAppStateTest, SavedInkAshOrBadValuesDrawALightSkin)
{
    // Bad indices fall back rather than fail: an unknown skin becomes ricePaper, an unknown mode
    // becomes system, and a stored inkAsh index draws ricePaper whenever the result is light. In
    // the last row, skin 4 in system mode on a dark platform draws inkAsh.
    const struct {
        const char *name;
        qint64 skin;
        qint64 mode;
        VersoBrightness platform;
        VersoSkin effective;
    } cases[] = {
        {"inkAsh index in light mode", 3, 1, VersoBrightness::dark, VersoSkin::ricePaper},
        {"inkAsh index in system-light", 3, 0, VersoBrightness::light, VersoSkin::ricePaper},
        {"skin index out of range", 7, 1, VersoBrightness::light, VersoSkin::ricePaper},
        {"negative skin index", -1, 1, VersoBrightness::light, VersoSkin::ricePaper},
        {"mode out of range means system", 4, 3, VersoBrightness::dark, VersoSkin::inkAsh},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LocalPrefs::setInt(LocalPrefs::kSkin, c.skin);
        LocalPrefs::setInt(LocalPrefs::kAppearance, c.mode);
        _platform.setBrightness(c.platform);
        EXPECT_EQ(loadedState()->_effectiveSkin(), c.effective);
    }
    // A text under the skin key is a failed load: the default, left as it is.
    LocalPrefs::setText(LocalPrefs::kSkin, QStringLiteral("inkAsh"));
    LocalPrefs::setInt(LocalPrefs::kAppearance, 1);
    EXPECT_EQ(loadedState()->_effectiveSkin(), VersoSkin::ricePaper);
    // The load leaves the bad text in the store rather than overwriting it with the default.
    EXPECT_EQ(LocalPrefs::getText(LocalPrefs::kSkin), QStringLiteral("inkAsh"));
}

TEST_F(VersoAppStateTest, ALoadThatArrivesAfterDestructionIsDropped)
{
    LocalPrefs::setInt(LocalPrefs::kSkin, 2);
    auto state = std::make_unique<VersoAppState>(&_platform);
    QSignalSpy applied(state.get(), &VersoAppState::savedAppearanceApplied);
    QSignalSpy changed(state.get(), &VersoAppState::changed);
    // Destroyed before its load lands. The spies keep their counts, which must stay at zero.
    state.reset();
    // A second state's load is queued after the first one's: once it has arrived, the
    // first one's turn has passed too.
    const std::unique_ptr<VersoAppState> later = loadedState();
    EXPECT_EQ(later->_effectiveSkin(), VersoSkin::celadonScroll);
    EXPECT_EQ(applied.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    // The platform no longer reaches the dead state; the live one still follows it.
    QSignalSpy laterChanged(later.get(), &VersoAppState::changed);
    // Shows that the dead state's link to the platform went away with it.
    _platform.setBrightness(VersoBrightness::dark);
    EXPECT_EQ(laterChanged.count(), 1);
    EXPECT_EQ(changed.count(), 0);
}
