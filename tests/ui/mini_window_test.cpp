// The mini poetry window on the real shell: stepping through the filtered list, the
// play/pause button with the real recitation service, pinning, and what entering and
// leaving keep.
#include "app/kit/round_icon_button.h"
#include "app/kit/tonal_button.h"
#include "app/mini/mini_window.h"
#include "core/platform/method_channel.h"
#include "core/services/service_endpoints.h"
#include "core/services/tts/verso_tts_service.h"
#include "platform/qt_audio_player.h"
#include "support/keyboard_walk.h"
#include "support/qt_printers.h"
#include "support/service_process.h"
#include "support/shell_fixture.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace verso;

namespace {

class MiniWindowTest : public test::ShellFixture {
protected:
    // Switches the state into mini mode directly, skipping any button. It checks that the shell
    // rearranged and returns the shell's mini window. The window is a member of the shell, so the
    // reference stays valid across later toggles that reuse it.
    MiniWindow &enterMini()
    {
        state()._toggleMiniWindowMode(true);
        EXPECT_EQ(shell().arrangement(), QStringLiteral("mini"));
        return *shell().miniWindow();
    }
    // Reads titleSc whatever the interface language is, so comparisons track which poem is current
    // rather than what is displayed.
    QString currentTitle() { return state().currentPoem()->titleSc; }
};

TEST_F(MiniWindowTest, ShowsTheCurrentPoemsFirstFourLines)
{
    MiniWindow &mini = enterMini();
    EXPECT_TRUE(mini.isVisible());
    EXPECT_EQ(mini.titleText(), QStringLiteral("静夜思"));
    EXPECT_TRUE(mini.bylineText().startsWith(QStringLiteral("〔")));
    EXPECT_TRUE(mini.bylineText().endsWith(QStringLiteral("李白")));
    // Only the first four lines are shown, even when the poem is longer.
    EXPECT_EQ(mini.lineTexts().size(), 4);
    EXPECT_EQ(mini.lineTexts().first(), QStringLiteral("床前明月光，"));
    // Named by their tooltips, in the interface language.
    EXPECT_EQ(mini.previousButton()->accessibleName(), QStringLiteral("上一首"));
    EXPECT_EQ(mini.nextButton()->accessibleName(), QStringLiteral("下一首"));
    EXPECT_EQ(mini.expandButton()->toolTip(), QStringLiteral("还原完整窗口"));
    EXPECT_EQ(mini.mainButton()->text(), QStringLiteral("朗读全诗"));
    EXPECT_EQ(mini.accessibleName(), QStringLiteral("迷你置顶小窗")); // it takes the focus
    // Stop stays hidden while nothing is being recited.
    EXPECT_FALSE(mini.stopButton()->isVisible());
    state()._switchLocale(state().locales().at(3), false); // en
    // Accessible names and tooltips follow a locale switch without reopening the window.
    EXPECT_EQ(mini.nextButton()->accessibleName(), QStringLiteral("Next"));
    EXPECT_EQ(mini.expandButton()->toolTip(), QStringLiteral("Expand Window"));
}

// How far apart two images of one size are: the mean difference of their channels.
double imageDistance(const QImage &a, const QImage &b)
{
    // Both images are converted to ARGB32 so that pixel() reads comparable values whatever format
    // each grab came in.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    // 1e9 stands for "not comparable", so any "closer than" test involving a mismatched or null
    // image fails.
    if (x.size() != y.size() || x.isNull())
        return 1e9;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            // All four channels are summed as absolute differences, so one pixel contributes
            // between 0 and 1020.
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                + std::abs(qAlpha(p) - qAlpha(q));
        }
    // Example: a 2×1 pair with one pixel differing by 10 in red and 20 in alpha gives 30 / 2 = 15.
    return sum / (x.width() * x.height());
}

TEST_F(MiniWindowTest, InRightToLeftTheSkipArrowsSwapPlacesAndPointTheOtherWay)
{
    MiniWindow &mini = enterMini();
    // Focusing the window keeps a focus ring out of the button grabs, which would otherwise differ
    // between captures.
    mini.setFocus(); // no ring on the buttons
    const QImage previous = mini.previousButton()->grab().toImage();
    const QImage next = mini.nextButton()->grab().toImage();
    EXPECT_LT(mini.previousButton()->x(), mini.nextButton()->x());
    // The glyphs are not symmetric, so a mirrored one is told apart from an unmirrored one.
    ASSERT_GT(imageDistance(previous, previous.mirrored(true, false)), 1.0);

    const auto arabic = std::find_if(state().locales().begin(), state().locales().end(),
                                     [](const LocaleItem &item) { return item.code == u"ar"; });
    ASSERT_NE(arabic, state().locales().end());
    state()._switchLocale(*arabic, false);
    ASSERT_EQ(mini.layoutDirection(), Qt::RightToLeft);
    // Lets the layout apply the new direction before positions are read and the buttons are
    // grabbed again.
    QApplication::processEvents();
    // Previous now sits on the right and points right, next on the left pointing left.
    EXPECT_GT(mini.previousButton()->x(), mini.nextButton()->x());
    for (const auto &[button, ltr] : {std::pair{mini.previousButton(), previous}, std::pair{mini.nextButton(), next}}) {
        SCOPED_TRACE(button->accessibleName().toStdString());
        const QImage rtl = button->grab().toImage();
        // The RTL grab must be more than four times closer to the mirrored LTR grab than to the
        // unmirrored one. For example, distances of 2 and 10 give 8 < 10 and pass, while 3 and 10
        // give 12 and fail.
        EXPECT_LT(imageDistance(rtl, ltr.mirrored(true, false)) * 4, imageDistance(rtl, ltr));
    }
}

TEST_F(MiniWindowTest, SteppingWrapsAndNeedsAList)
{
    MiniWindow &mini = enterMini();
    const int count = int(state()._filteredPoems().size());
    // More than two poems keeps "last" (count − 1) distinct from positions 0 and 1 used below.
    ASSERT_GT(count, 2);
    // Previous from the first wraps to the last, next from the last back to the first.
    QTest::mouseClick(mini.previousButton(), Qt::LeftButton);
    EXPECT_EQ(state().currentFilteredPosition(), count - 1);
    // The title shown is the one for the active locale, not titleSc.
    EXPECT_EQ(mini.titleText(), state().currentPoem()->titleFor(state().activeLocale()));
    QTest::mouseClick(mini.nextButton(), Qt::LeftButton);
    EXPECT_EQ(state().currentFilteredPosition(), 0);
    QTest::mouseClick(mini.nextButton(), Qt::LeftButton);
    EXPECT_EQ(state().currentFilteredPosition(), 1);
    // The arrows step while the window has focus.
    mini.setFocus();
    QTest::keyClick(&mini, Qt::Key_Left);
    EXPECT_EQ(state().currentFilteredPosition(), 0);
    QTest::keyClick(&mini, Qt::Key_Right);
    EXPECT_EQ(state().currentFilteredPosition(), 1);

    // One poem: both directions stay on it.
    state().setEraFilter(QStringLiteral("宋金"));
    ASSERT_EQ(state()._filteredPoems().size(), 1u);
    const QString only = currentTitle();
    QTest::mouseClick(mini.nextButton(), Qt::LeftButton);
    EXPECT_EQ(currentTitle(), only);
    QTest::mouseClick(mini.previousButton(), Qt::LeftButton);
    EXPECT_EQ(currentTitle(), only);

    // None: the corpus's first poem shows and the buttons do nothing.
    state().setAuthorFilter(QStringLiteral("无名氏之外"));
    ASSERT_TRUE(state()._filteredPoems().empty());
    // With an empty list, stepping must not emit changed at all, not merely leave the position
    // alone.
    QSignalSpy changes(&state(), &HomeState::changed);
    QTest::mouseClick(mini.nextButton(), Qt::LeftButton);
    QTest::mouseClick(mini.previousButton(), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(mini.titleText(), state().poems().first().titleFor(state().activeLocale()));
}

TEST_F(MiniWindowTest, TabReachesEveryButtonAndEnterPressesIt)
{
    MiniWindow &mini = enterMini();
    EXPECT_TRUE(mini.hasFocus()) << "the window takes the focus when it is entered";
    // Walks the tab order from the currently focused widget using the support helper.
    const QList<QWidget *> order = test::tabOrderFromFocus();
    for (QAbstractButton *button : mini.findChildren<QAbstractButton *>()) {
        // Only buttons visible within the mini window are required to be reachable, so the hidden
        // stop button is skipped.
        if (button->isVisibleTo(&mini)) {
            EXPECT_TRUE(test::reachedByKeyboard(button, order)) << button->accessibleName().toStdString();
        }
    }
    mini.nextButton()->setFocus(Qt::TabFocusReason);
    // Return on a focused button presses it: position 0 becomes 1.
    QTest::keyClick(mini.nextButton(), Qt::Key_Return);
    EXPECT_EQ(state().currentFilteredPosition(), 1);
    mini.expandButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(mini.expandButton(), Qt::Key_Return);
    EXPECT_EQ(shell().arrangement(), QStringLiteral("wide"));
}

TEST_F(MiniWindowTest, PinFollowsTheStateAndStartsPinnedAfterARestart)
{
    MiniWindow &mini = enterMini();
    RoundIconButton *pin = mini.pinButton();
    // Mini mode starts pinned, with a filled icon and the "unpin" tooltip.
    EXPECT_TRUE(state().miniPinned());
    EXPECT_EQ(pin->iconStyle(), IconStyle::filled);
    EXPECT_EQ(pin->toolTip(), QStringLiteral("取消置顶"));
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_FALSE(state().miniPinned());
    EXPECT_EQ(pin->iconStyle(), IconStyle::outlined);
    EXPECT_EQ(pin->toolTip(), QStringLiteral("窗口置顶"));
    EXPECT_EQ(pin->accessibleName(), QStringLiteral("窗口置顶"));
    // Leave and come back: still unpinned.
    QTest::mouseClick(mini.expandButton(), Qt::LeftButton);
    EXPECT_EQ(shell().arrangement(), QStringLiteral("wide"));
    enterMini();
    EXPECT_FALSE(state().miniPinned());
    EXPECT_EQ(shell().miniWindow()->pinButton()->iconStyle(), IconStyle::outlined);
    // The pin is not saved: a new state starts pinned.
    HomeState restarted(&_clock);
    EXPECT_TRUE(restarted.miniPinned());
}

TEST_F(MiniWindowTest, PinAndExpandReachTheWindowChannel)
{
    // The runner's side of "verso/window", recorded.
    BinaryMessenger messenger;
    QStringList calls;
    // Each call is logged as the method name followed by the mini and alwaysOnTop flags as 0/1
    // digits. An argument that is missing converts to false and logs as 0.
    MethodChannel(QStringLiteral("verso/window"), &messenger).setMethodCallHandler([&](const MethodCall &call) {
        const QVariantMap arguments = call.arguments.toMap();
        calls << call.method + QLatin1Char(' ') + QString::number(arguments.value(QStringLiteral("mini")).toBool())
                     + QString::number(arguments.value(QStringLiteral("alwaysOnTop")).toBool());
        return MethodReply::success(true);
    });
    // A separate shell built on this messenger, rather than the fixture's shell, so that its
    // window calls reach the handler above.
    HomeShell shell({}, &_clock, &messenger);
    shell.resize(1200, 800);
    shell.show();
    QSignalSpy finished(shell.state(), &HomeState::loadingFinished);
    ASSERT_TRUE(finished.wait(10000));
    shell.state()->_toggleMiniWindowMode(true);
    QTest::mouseClick(shell.miniWindow()->pinButton(), Qt::LeftButton);
    QTest::mouseClick(shell.miniWindow()->expandButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() == 3; }, 5000));
    // Entering sends mini on top (11). Unpinning sends alwaysOnTop off (mini flag absent, 00).
    // Expanding sends mini off (00).
    EXPECT_EQ(calls, (QStringList{"setMiniMode 11", "setAlwaysOnTop 00", "setMiniMode 00"}));
}

class MiniRecitationTest : public MiniWindowTest {
protected:
    // The base fixture is set up first. Then a real recitation service process is started, the
    // endpoints are pointed at its URL and real Qt audio playback is installed. An ASSERT failure
    // here ends the test before its body runs.
    void SetUp() override
    {
        MiniWindowTest::SetUp();
        ASSERT_TRUE(_service.start()) << _service.errorString().toStdString();
        ASSERT_TRUE(ServiceEndpoints::setBaseUrlOverride(_service.baseUrlText()));
        AudioPlayer::setFactory([] { return std::make_unique<QtAudioPlayer>(); });
    }
    // The base teardown runs first, while the service and factory are still in place. The global
    // player factory and URL override are reset afterwards so later tests start clean.
    void TearDown() override
    {
        MiniWindowTest::TearDown();
        AudioPlayer::setFactory({});
        ServiceEndpoints::setBaseUrlOverride(QString());
    }
    bool waitFor(PoemPlaybackState wanted)
    {
        // Allows 60 s because the state depends on real synthesis by the service process.
        return QTest::qWaitFor([&] { return state().tts()->state() == wanted; }, 60000);
    }

    test::ServiceProcess _service;
};

TEST_F(MiniRecitationTest, MainButtonGoesThroughLoadingPlayingPausedAndStop)
{
    MiniWindow &mini = enterMini();
    TonalButton *main = mini.mainButton();
    // What the row shows on each change (the window updates before this records).
    QList<PoemPlaybackState> states;
    QStringList texts;
    // The lambda's context is the mini window, so the connection goes away with the window.
    QObject::connect(state().tts(), &VersoTtsService::stateChanged, &mini, [&](PoemPlaybackState s) {
        states.append(s);
        texts.append(main->text() + (mini.stopButton()->isVisible() ? QStringLiteral(" +stop") : QString()));
    });
    QTest::mouseClick(main, Qt::LeftButton);
    ASSERT_TRUE(waitFor(PoemPlaybackState::playing));
    // A click first passes through loading before playing.
    ASSERT_EQ(states.value(0), PoemPlaybackState::loading);
    EXPECT_EQ(texts.value(0), QStringLiteral("朗读全诗")); // loading reads "read poem", no stop
    EXPECT_EQ(main->text(), QStringLiteral("暂停"));
    EXPECT_EQ(main->iconName(), QStringLiteral("pause"));
    EXPECT_TRUE(mini.stopButton()->isVisible());
    // A second click pauses, and the stop button stays visible while paused.
    QTest::mouseClick(main, Qt::LeftButton);
    ASSERT_TRUE(waitFor(PoemPlaybackState::paused));
    EXPECT_EQ(main->text(), QStringLiteral("朗读全诗"));
    EXPECT_EQ(main->iconName(), QStringLiteral("play_arrow"));
    EXPECT_TRUE(mini.stopButton()->isVisible());
    // Space resumes while the window has focus.
    mini.setFocus();
    // Space toggles playback when the window itself has focus, resuming from paused.
    QTest::keyClick(&mini, Qt::Key_Space);
    ASSERT_TRUE(waitFor(PoemPlaybackState::playing));
    // Stop returns to idle and hides the stop button again.
    QTest::mouseClick(mini.stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor(PoemPlaybackState::idle));
    EXPECT_FALSE(mini.stopButton()->isVisible());
    EXPECT_EQ(states.mid(0, 3), (QList<PoemPlaybackState>{PoemPlaybackState::loading, PoemPlaybackState::playing,
                                                           PoemPlaybackState::paused}));
    // The service log shows at least one request carrying the active locale's code.
    EXPECT_GE(_service.log().count("lang=zh-CN"), 1);
}

TEST_F(MiniRecitationTest, EnteringAndLeavingKeepSelectionFiltersTogglesAndRecitation)
{
    state().setEraFilter(QStringLiteral("唐五代"));
    state().chooseFilteredPoem(1);
    state().setShowCangjie(true);
    state().setVertical(true);
    const QString chosen = currentTitle();
    // Recitation is started before the toggles, so each switch of arrangement must leave it
    // playing.
    state().readPoem();
    ASSERT_TRUE(waitFor(PoemPlaybackState::playing));
    // mini, wide, mini: every transition in both directions must keep the selection, filters,
    // toggles and playback.
    for (bool mini : {true, false, true}) {
        SCOPED_TRACE(mini);
        state()._toggleMiniWindowMode(mini);
        EXPECT_EQ(shell().arrangement(), mini ? QStringLiteral("mini") : QStringLiteral("wide"));
        EXPECT_EQ(state().tts()->state(), PoemPlaybackState::playing);
        EXPECT_EQ(currentTitle(), chosen);
        EXPECT_EQ(state().eraFilter(), QStringLiteral("唐五代"));
        EXPECT_TRUE(state().showCangjie());
        EXPECT_TRUE(state().vertical());
    }
    EXPECT_EQ(shell().miniWindow()->mainButton()->text(), QStringLiteral("暂停"));
    // Stops playback so that the recitation does not outlive the test.
    state().tts()->stop();
}

} // namespace
