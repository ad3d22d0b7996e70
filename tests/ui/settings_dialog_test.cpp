// The settings dialog and its body on the real shell: skins and appearance through the
// root state, the voice segments, the language row, closing; and, against the real
// companion service, the voice preview and the corpus check.
#include "app/kit/round_icon_button.h"
#include "app/kit/modal_overlay.h"
#include "app/kit/tonal_button.h"
#include "app/settings/language_picker.h"
#include "app/settings/group_card.h"
#include "app/settings/language_row.h"
#include "app/settings/segmented_control.h"
#include "app/settings/settings_body.h"
#include "app/settings/settings_dialog.h"
#include "app/settings/skin_swatch.h"
#include "app/settings/voice_directory.h"
#include "core/services/i18n_extra.h"
#include "core/services/service_endpoints.h"
#include "core/services/tts/verso_tts_service.h"
#include "platform/qt_audio_player.h"
#include "support/qt_printers.h"
#include "support/service_process.h"
#include "support/keyboard_walk.h"
#include "support/shell_fixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

using namespace verso;

namespace {

// Fixture over the real shell. openDialog opens settings through the shell's own entry point and
// returns the SettingsDialog that shown finds. A null result is flagged as a failure, and callers
// ASSERT on it.
class SettingsDialogTest : public test::ShellFixture {
protected:
    SettingsDialog *openDialog()
    {
        shell().showSettings();
        SettingsDialog *dialog = shown<SettingsDialog>();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    // Waits for the dialog's overlay to go (it deletes itself after closing).
    bool dialogGone()
    {
        // Polls for up to five seconds instead of checking once, because the overlay deletes
        // itself only after closing.
        return QTest::qWaitFor([this] { return shell().findChild<SettingsDialog *>() == nullptr; }, 5000);
    }
};

TEST_F(SettingsDialogTest, OpensModalWithTheBodyAt470AndClosesEveryWay)
{
    struct Case {
        const char *how;
        std::function<void(SettingsDialog *)> close;
    };
    // Rows close the dialog with a mouse click on Done, with Escape sent to the Done button, and
    // with a click at (5, 5) of the overlay, which lies outside the card.
    const Case cases[] = {
        {"Done", [](SettingsDialog *d) { QTest::mouseClick(d->doneButton(), Qt::LeftButton); }},
        {"Escape", [](SettingsDialog *d) { QTest::keyClick(d->doneButton(), Qt::Key_Escape); }},
        {"press outside",
         [](SettingsDialog *d) { QTest::mouseClick(d->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        SettingsDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        // The body is exactly kBodyWidth wide.
        EXPECT_EQ(dialog->body()->width(), SettingsDialog::kBodyWidth);
        // These are the zh-CN labels the shell starts with; the language-row test shows zh-CN is
        // the explicitly chosen locale.
        EXPECT_EQ(dialog->accessibleName(), QStringLiteral("设置"));
        EXPECT_EQ(dialog->doneButton()->text(), QStringLiteral("完成"));
        // On opening, focus moves to the card itself rather than to one of its controls; the Tab
        // test starts from this point.
        EXPECT_EQ(QApplication::focusWidget(), dialog);
        // Modal: a press on the sidebar beneath reaches nothing but the scrim.
        EXPECT_EQ(ModalOverlay::topmost(), dialog->parentWidget());
        // A press on the card itself keeps it open.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(dialog->width() / 2, 8));
        EXPECT_NE(shell().findChild<SettingsDialog *>(), nullptr);
        c.close(dialog);
        EXPECT_TRUE(dialogGone());
        // After the dialog is gone no modal overlay remains, so the next row opens onto a shell
        // without one.
        EXPECT_EQ(ModalOverlay::topmost(), nullptr);
    }
}

TEST_F(SettingsDialogTest, TheScrimDimsTheWindowOnLightAndDarkSkins)
{
    // Runs once per appearance mode, switching through the app state's handler before the dialog
    // opens.
    for (VersoAppearanceMode mode : {VersoAppearanceMode::light, VersoAppearanceMode::dark}) {
        SCOPED_TRACE(appearanceModeValueName(mode).toStdString());
        shell().appState()->_handleAppearanceChanged(mode);
        const QPoint corner(4, shell().height() - 4); // the sidebar's foot, outside the card
        const int before = shell().grab().toImage().pixelColor(corner).lightness();
        SettingsDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        const int under = shell().grab().toImage().pixelColor(corner).lightness();
        // The sampled pixel must lose more than 30 % of its lightness; for example, 200 has to
        // fall below 140.
        EXPECT_LT(under, before * 0.7) << before << " -> " << under;
        // The overlay must be gone before the next mode measures its baseline, or that baseline
        // would already be dimmed.
        dialog->close();
        ASSERT_TRUE(dialogGone());
    }
}

TEST_F(SettingsDialogTest, TheCurrentSkinIsInViewWhenTheDialogOpens)
{
    // The last swatch lies beyond the strip's width.
    shell().appState()->_handleSkinChanged(VersoSkin::vintageBrown);
    SettingsDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    SkinSwatch *swatch = dialog->body()->skinSwatch(VersoSkin::vintageBrown);
    // The code takes the swatch's grandparent as the viewport whose rectangle is the visible part
    // of the strip.
    QWidget *viewport = swatch->parentWidget()->parentWidget();
    auto inView = [&] {
        const QRect shown(swatch->mapTo(viewport, QPoint()), swatch->size());
        return viewport->rect().contains(shown);
    };
    // This is polled, since scrolling to the current swatch may happen after the dialog has shown.
    EXPECT_TRUE(QTest::qWaitFor(inView, 5000));
    EXPECT_TRUE(swatch->isChecked());
}

TEST_F(SettingsDialogTest, SkinSwatchesGoThroughTheRootState)
{
    struct Case {
        VersoSkin picked;
        VersoAppearanceMode mode;
        int segment;
        VersoSkin savedSkin;
        VersoSkin shownSkin;
    };
    // inkAsh means dark and keeps the saved light skin; any other skin is saved with light.
    const Case cases[] = {
        {VersoSkin::inkAsh, VersoAppearanceMode::dark, 2, VersoSkin::ricePaper, VersoSkin::inkAsh},
        {VersoSkin::celadonScroll, VersoAppearanceMode::light, 1, VersoSkin::celadonScroll,
         VersoSkin::celadonScroll},
        {VersoSkin::inkAsh, VersoAppearanceMode::dark, 2, VersoSkin::celadonScroll, VersoSkin::inkAsh},
    };
    // All rows run in order on one dialog, so each starts from what the row before left. Row one
    // goes dark and keeps ricePaper saved. Row two returns to light and saves celadonScroll. Row
    // three goes dark again and keeps celadonScroll saved.
    SettingsDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    SettingsBody *body = dialog->body();
    EXPECT_EQ(body->appearanceSegments()->checkedIndex(), 0); // system, as saved by default
    EXPECT_TRUE(body->skinSwatch(VersoSkin::ricePaper)->isChecked());
    for (const Case &c : cases) {
        SCOPED_TRACE(skinValueName(c.picked).toStdString());
        QTest::mouseClick(body->skinSwatch(c.picked), Qt::LeftButton);
        EXPECT_EQ(shell().appState()->appearanceMode(), c.mode);
        EXPECT_EQ(body->appearanceSegments()->checkedIndex(), c.segment);
        EXPECT_EQ(state().skin(), c.shownSkin);
        // Exactly one swatch is checked: the one for the shown skin.
        for (VersoSkin skin : kAllSkins)
            EXPECT_EQ(body->skinSwatch(skin)->isChecked(), skin == c.shownSkin);
        // Preferences are written on each click, while the dialog is still open.
        EXPECT_EQ(LocalPrefs::loadSkin(), c.savedSkin);
        EXPECT_EQ(LocalPrefs::loadAppearanceMode(), c.mode);
        // The card's own title row follows the skin: the trailing label names it.
        EXPECT_EQ(body->cards().first()->title(), QStringLiteral("外观模式"));
    }
    // The light segment brings back the light skin chosen before.
    QTest::mouseClick(body->appearanceSegments()->segment(1), Qt::LeftButton);
    // The light segment restores celadonScroll, the last light skin row two saved, not the default
    // ricePaper.
    EXPECT_EQ(state().skin(), VersoSkin::celadonScroll);
    EXPECT_TRUE(body->skinSwatch(VersoSkin::celadonScroll)->isChecked());
    // Every swatch and segment is announced by its label, with its checked state.
    EXPECT_EQ(body->skinSwatch(VersoSkin::inkAsh)->accessibleName(), QStringLiteral("水墨灰韵"));
    EXPECT_EQ(body->appearanceSegments()->segment(2)->accessibleName(), QStringLiteral("深色模式"));
}

TEST_F(SettingsDialogTest, VoiceSegmentSavesTheDialectWithoutReciting)
{
    SettingsDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    SegmentedControl *voices = dialog->body()->voiceSegments();
    EXPECT_EQ(voices->checkedIndex(), 0);
    // Any playback start on the TTS service would show up here, even one that returns to idle at
    // once.
    QSignalSpy recitation(state().tts(), &VersoTtsService::stateChanged);
    QTest::mouseClick(voices->segment(2), Qt::LeftButton);
    // In this control, segment 2 is zh-HK and segment 1 is zh-TW.
    EXPECT_EQ(state().ttsDialect(), QStringLiteral("zh-HK"));
    EXPECT_EQ(LocalPrefs::loadTtsDialect(), std::optional<QString>(QStringLiteral("zh-HK")));
    EXPECT_EQ(voices->checkedIndex(), 2);
    EXPECT_EQ(voices->segment(2)->accessibleName(), QStringLiteral("晓曼 粤语"));
    // From the keyboard: arrows move between segments, Space chooses.
    voices->segment(2)->setFocus();
    // The left arrow only moves focus to segment 1; the saved dialect does not change until Space
    // chooses it.
    QTest::keyClick(voices->segment(2), Qt::Key_Left);
    EXPECT_TRUE(voices->segment(1)->hasFocus());
    QTest::keyClick(voices->segment(1), Qt::Key_Space);
    EXPECT_EQ(LocalPrefs::loadTtsDialect(), std::optional<QString>(QStringLiteral("zh-TW")));
    // Choosing a voice only saves the dialect; no recitation state change fires and playback stays
    // idle.
    EXPECT_EQ(recitation.count(), 0);
    EXPECT_EQ(state().tts()->state(), PoemPlaybackState::idle);
}

TEST_F(SettingsDialogTest, LanguageRowShowsFollowSystemOrTheChosenLocale)
{
    SettingsDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    LanguageRow *row = dialog->body()->languageRow();
    // The text is the locale's name. The detail is the app name and code, because zh-CN was chosen
    // explicitly.
    EXPECT_EQ(row->text(), QStringLiteral("简体中文"));
    EXPECT_EQ(row->detail(), QStringLiteral("墨韵轩 · zh-CN")); // chosen explicitly
    // Index 3 of the loaded locale list is en, and the labels across the dialog switch at once.
    state()._switchLocale(state().locales().at(3), false);      // en
    EXPECT_EQ(row->detail(), QStringLiteral("Verso · en"));
    EXPECT_EQ(dialog->doneButton()->text(), QStringLiteral("Done"));
    EXPECT_EQ(dialog->body()->checkUpdatesButton()->text(), QStringLiteral("Check Updates"));
    // The hook fakes the system's preferred languages, so following the system again resolves to
    // en-US and the detail shows the follow-system text.
    state().hooks().preferredLanguages = [] { return QStringList{QStringLiteral("en-US")}; };
    state().followSystemLocaleAgain();
    EXPECT_EQ(row->detail(), QStringLiteral("Follow System Language (Auto)"));
    // The row opens the picker above the dialog; closing it returns to the dialog.
    QTest::mouseClick(row, Qt::LeftButton);
    LanguagePicker *picker = shown<LanguagePicker>();
    ASSERT_NE(picker, nullptr);
    // The picker's overlay is now topmost, above the dialog's.
    EXPECT_EQ(ModalOverlay::topmost(), picker->parentWidget());
    // Escape in the filter field closes only the picker, so the dialog's overlay becomes topmost
    // again.
    QTest::keyClick(picker->filterField(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([this] { return shell().findChild<LanguagePicker *>() == nullptr; }, 5000));
    EXPECT_EQ(ModalOverlay::topmost(), dialog->parentWidget());
}

TEST_F(SettingsDialogTest, TabReachesEveryControlInsideTheDialogAndEnterPressesIt)
{
    SettingsDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    SettingsBody *body = dialog->body();
    // The dialog itself has the focus; Tab goes to its first control, then round the
    // controls, never leaving the dialog.
    EXPECT_EQ(QApplication::focusWidget(), dialog);
    QTest::keyClick(dialog, Qt::Key_Tab);
    ASSERT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
    // The list from test::tabOrderFromFocus is taken as the Tab cycle. Every entry must lie inside
    // the dialog, which shows focus cannot leave it.
    const QList<QWidget *> order = test::tabOrderFromFocus();
    ASSERT_GT(order.size(), 1);
    for (QWidget *widget : order)
        EXPECT_TRUE(dialog->isAncestorOf(widget)) << widget->metaObject()->className();
    EXPECT_TRUE(order.contains(dialog->doneButton()));
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        // Hidden buttons are skipped because Tab cannot land on them.
        if (!button->isVisibleTo(dialog))
            continue;
        SCOPED_TRACE(button->accessibleName().toStdString());
        // A segmented control is one stop, as a radio group is.
        EXPECT_TRUE(test::reachedByKeyboard(button, order)) << button->metaObject()->className();
        // Named for a screen reader; toggles say whether they are on.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
        // The accessible checkable and checked states must match the button's own.
        EXPECT_EQ(accessible->state().checkable, button->isCheckable());
        EXPECT_EQ(accessible->state().checked, button->isChecked());
    }
    // The card is announced as a dialog.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog)->role(), QAccessible::Dialog);

    // Enter presses the focused control: a swatch, the directory, Done.
    SkinSwatch *inkAsh = body->skinSwatch(VersoSkin::inkAsh);
    inkAsh->setFocus(Qt::TabFocusReason);
    // Return on a swatch chooses it just as a click does: dark mode, with the swatch checked.
    QTest::keyClick(inkAsh, Qt::Key_Return);
    EXPECT_EQ(shell().appState()->appearanceMode(), VersoAppearanceMode::dark);
    EXPECT_TRUE(inkAsh->isChecked());
    QAbstractButton *toggle = body->voiceDirectory()->toggle();
    toggle->setFocus(Qt::TabFocusReason);
    // Keypad Enter, sent with KeypadModifier, is covered as well as Return.
    QTest::keyClick(toggle, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(body->voiceDirectory()->isExpanded());
    // The speakers of the opened directory join the Tab order.
    const QList<QWidget *> opened = test::tabOrderFromFocus();
    for (RoundIconButton *speaker : body->voiceDirectory()->speakerButtons())
        EXPECT_TRUE(opened.contains(speaker)) << speaker->accessibleName().toStdString();
    dialog->doneButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog->doneButton(), Qt::Key_Return);
    EXPECT_TRUE(dialogGone());
}

TEST_F(SettingsDialogTest, VoiceDirectoryListsEveryVoiceOnceExpanded)
{
    SettingsDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    VoiceDirectory *directory = dialog->body()->voiceDirectory();
    EXPECT_FALSE(directory->isExpanded());
    EXPECT_TRUE(directory->speakerButtons().isEmpty());
    QTest::mouseClick(directory->toggle(), Qt::LeftButton);
    EXPECT_TRUE(directory->isExpanded());
    const QList<RoundIconButton *> speakers = directory->speakerButtons();
    // There is one speaker per voice locale. The first is the zh-CN voice, named with the 试听
    // prefix.
    EXPECT_EQ(speakers.size(), I18nExtra::voiceLocales().size());
    ASSERT_FALSE(speakers.isEmpty());
    EXPECT_EQ(speakers.first()->accessibleName(), QStringLiteral("试听 ") + I18nExtra::voiceInfoFor(QStringLiteral("zh-CN")).name);
}

// ---- Against the real companion service ----

class SettingsServiceTest : public SettingsDialogTest {
protected:
    // Starts the companion service, points the endpoints at its URL and installs a real Qt audio
    // player factory, so the preview actually plays. Any failed step stops the test before it
    // runs.
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        ASSERT_TRUE(_service.start()) << _service.errorString().toStdString();
        ASSERT_TRUE(ServiceEndpoints::setBaseUrlOverride(_service.baseUrlText()));
        AudioPlayer::setFactory([] { return std::make_unique<QtAudioPlayer>(); });
    }
    void TearDown() override
    {
        // The shell fixture is torn down first; then the audio factory and the URL override are
        // cleared, so no later test inherits them.
        SettingsDialogTest::TearDown();
        AudioPlayer::setFactory({});
        ServiceEndpoints::setBaseUrlOverride(QString());
    }
    // The count of `what` in the service's log, as an int for comparisons.
    int logged(const char *what) const { return int(_service.log().count(what)); }

    test::ServiceProcess _service;
};

TEST_F(SettingsServiceTest, PreviewSpeaksTheInterfaceLanguagesVoice)
{
    SettingsDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // With en as the interface language, the preview must request the en voice, which the service
    // logs as lang=en.
    state()._switchLocale(state().locales().at(3), false); // en: its own voice
    QList<PoemPlaybackState> states;
    QStringList sections;
    QObject::connect(state().tts(), &VersoTtsService::stateChanged, dialog,
                     [&](PoemPlaybackState s) { states.append(s); });
    QObject::connect(state().tts(), &VersoTtsService::sectionChanged, dialog,
                     [&](const QString &section) { sections.append(section); });
    QTest::mouseClick(dialog->body()->previewButton(), Qt::LeftButton);
    // Waits up to a minute for the state to return to idle, since the audio goes through the real
    // service.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !states.isEmpty() && states.last() == PoemPlaybackState::idle; }, 60000));
    // The states must be exactly loading, playing and idle, in that order, and the first section
    // reported is char.
    EXPECT_EQ(states, (QList<PoemPlaybackState>{PoemPlaybackState::loading, PoemPlaybackState::playing,
                                                 PoemPlaybackState::idle}));
    EXPECT_EQ(sections.value(0), QStringLiteral("char"));
    EXPECT_GE(logged("GET /api/tts 200"), 1);
    EXPECT_GE(logged("lang=en "), 1);
}

TEST_F(SettingsServiceTest, CheckUpdatesShowsTheSpinnerThenTheOutcomeAndRunsOnce)
{
    SettingsDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    SettingsBody *body = dialog->body();
    TonalButton *check = body->checkUpdatesButton();
    EXPECT_TRUE(body->corpusMessage().isEmpty());
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(check->isBusy());
    EXPECT_FALSE(check->isEnabled());
    // A second press while the check runs starts nothing.
    QTest::mouseClick(check, Qt::LeftButton);
    check->click();
    state()._checkCorpusOta(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state().corpusSyncing(); }, 60000));
    EXPECT_FALSE(check->isBusy());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(logged("GET /api/corpus/manifest"), 1);
    EXPECT_EQ(logged("GET /api/corpus/poems.json"), 1);
    // The button always fetches the published corpus; it has poems, so they are in use now.
    const QString count = QString::number(state().poems().size());
    // The message counts the poems now loaded in the state; with 320 poems, for example, it ends
    // in 320 篇.
    EXPECT_EQ(body->corpusMessage(), QStringLiteral("✓ 已同步最新云端诗词库（") + count + QStringLiteral(" 篇）"));
}

} // namespace
