// The wide reader against the real companion service (started on a free loopback port),
// the real notes fetch, the real speech cache and the real Qt Multimedia player: notes
// replace the corpus texts with a spinner in between and are cached on the way back; a
// service that is down leaves the corpus texts; the translation's controls follow the
// recitation and its highlighted run moves forward; the poem's cells light in order and
// each recited line is brought into view once; the inspector, the size buttons and the
// accent bar's side.
#include "app/desktop/inspector_card.h"
#include "app/desktop/poem_card.h"
#include "app/desktop/poem_view.h"
#include "app/desktop/top_toolbar.h"
#include "app/home_shell.h"
#include "app/kit/karaoke_text.h"
#include "app/kit/section_audio_controls.h"
#include "core/services/poem_notes_service.h"
#include "core/services/prefs_service.h"
#include "core/services/service_endpoints.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/state/home_state.h"
#include "platform/qt_audio_player.h"
#include "support/qt_printers.h"
#include "support/queued_steps.h"
#include "support/service_process.h"
#include "support/test_paths.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace verso;

namespace {

// Slug of the poem that every test opens; writeNotes stores the service's notes under this same
// slug.
const QString kQuietNight = QStringLiteral("jingyesi-libai");
// The same slug under a second name, so the notes tests open exactly the poem that writeNotes gave
// notes to.
const QString kNotedSlug = kQuietNight;
// One ceiling shared by every qWaitFor in the file, so a slow real service or a slow playback
// fails a wait instead of hanging the run.
constexpr int kWaitMs = 60000;

// The service's notes for the poem in Simplified Chinese: texts unlike the corpus's, so the
// switch is visible. Other poems and locales have none.
const QJsonObject kNotes{
    {"title", "静夜思"},
    {"author", "李白"},
    {"translation", "笔记译文：床前的月光像地上的霜，抬头看月，低头想家。"},
    {"appreciation", "笔记赏析：二十个字写尽思乡。"},
    {"notes", "床：一说井栏。"},
};

// Lays out <folder>/notes/<slug>/zh-CN.json in the content folder that SetUp hands to the service.
// It returns false if the directory can't be made, the file can't be opened, or write reports zero
// or fewer bytes. The && means nothing is written after a failed open.
bool writeNotes(const QString &folder)
{
    // For folder "/tmp/c" this gives "/tmp/c/notes/jingyesi-libai".
    const QString dir = folder + QStringLiteral("/notes/") + kQuietNight;
    if (!QDir().mkpath(dir))
        return false;
    QFile file(dir + QStringLiteral("/zh-CN.json"));
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(kNotes).toJson()) > 0;
}

// Each test gets fresh temporary home and content folders and its own service process. The shell
// is built only when a test calls openShell, after SetUp has pointed the environment, prefs and
// endpoints at this test's values.
class ReaderRecitationTest : public ::testing::Test {
protected:
    // Environment, prefs and the player are set before any shell exists. The notes are written
    // before the service is launched with that content folder.
    void SetUp() override
    {
        ASSERT_TRUE(_home.isValid());
        // Home and data roots come from the environment, so each test's shell reads its own
        // temporary home.
        qputenv("VERSO_HOME_ROOT", _home.path().toUtf8());
        qputenv("VERSO_DATA_DIR", test::buildPath(QStringLiteral("data")).toUtf8());
        // Prefs go to a store inside the temporary home, and zh-CN is saved there so the shell
        // opens in the one locale that has notes.
        LocalPrefs::setStorePath(_home.filePath(QStringLiteral("prefs.sqlite")));
        LocalPrefs::saveLocaleCode(QStringLiteral("zh-CN"));
        // Reset before any shell exists, so nothing from an earlier test in the same process
        // carries into this test's notes checks.
        PoemNotesService::resetForTesting();
        QtAudioPlayer::registerAsDefault();
        ASSERT_TRUE(writeNotes(_content.path()));
        test::ServiceProcess::Options options;
        options.contentFolder = _content.path();
        // A failed start prints the service's own error text.
        ASSERT_TRUE(_service.start(options)) << _service.errorString().toStdString();
        // Points the application's endpoints at the service's loopback address; the call reports
        // success as a bool, which is asserted.
        ASSERT_TRUE(ServiceEndpoints::setBaseUrlOverride(_service.baseUrlText()));
    }
    // The shell is destroyed first, while the endpoint override and prefs path still hold this
    // test's values. The service and temporary folders are members, so they go after TearDown.
    void TearDown() override
    {
        _shell.reset();
        ServiceEndpoints::setBaseUrlOverride(QString());
        LocalPrefs::setStorePath(QString());
        qunsetenv("VERSO_DATA_DIR");
        qunsetenv("VERSO_HOME_ROOT");
    }

    // The 1440 x 900 size is what the wide arrangement asserted below needs. The 30 s wait covers
    // the shell's first load.
    void openShell()
    {
        _shell = std::make_unique<HomeShell>();
        _shell->resize(1440, 900);
        _shell->show();
        QSignalSpy finished(_shell->state(), &HomeState::loadingFinished);
        ASSERT_TRUE(finished.wait(30000));
        ASSERT_EQ(_shell->arrangement(), QStringLiteral("wide"));
        // The first poem's own notes request settles before the test chooses its poem.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !state()->notesLoading(); }, kWaitMs));
    }

    HomeState *state() const { return _shell->state(); }
    InspectorCard *inspector() const { return _shell->inspectorCard(); }
    PoemCard *card() const { return _shell->poemCard(); }
    const Poem &current() const { return *state()->currentPoem(); }
    // Counts GET /api/poem-notes entries in the service log. Tests compare counts before and after
    // a step, because openShell's first poem has already made a request.
    int notesRequests() const { return int(_service.log().count("GET /api/poem-notes")); }

    // Switches by finding the item with a matching code. The assert catches a code that isn't in
    // locales(), since then no switch happens.
    void switchTo(const QString &code)
    {
        for (const LocaleItem &item : state()->locales())
            if (item.code == code)
                state()->_switchLocale(item, false);
        ASSERT_EQ(state()->activeLocale().code, code);
    }

    QTemporaryDir _home;
    QTemporaryDir _content;
    test::ServiceProcess _service;
    // Held by pointer so TearDown can destroy it before the environment and prefs are cleared.
    std::unique_ptr<HomeShell> _shell;
};

} // namespace

TEST_F(ReaderRecitationTest, NotesReplaceTheCorpusTextsWithASpinnerBetweenAndStayCached)
{
    openShell();
    state()->_openPoemBySlug(kNotedSlug);
    ASSERT_EQ(current().slug, kNotedSlug);
    // The corpus translation for zh-CN. Asserting that it differs from the notes' text makes the
    // later equality prove the notes really replaced it.
    const QString corpus = current().translationFor(state()->activeLocale());
    const QJsonObject &notes = kNotes;
    ASSERT_NE(notes.value(QStringLiteral("translation")).toString(), corpus);

    // At once: the corpus translation, no notes section.
    EXPECT_EQ(inspector()->translationText()->text(), corpus);
    EXPECT_FALSE(inspector()->notesShown());
    // After the frame the request starts and the spinner follows the title.
    ASSERT_TRUE(QTest::qWaitFor([this] { return inspector()->notesSpinnerShown(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state()->notesLoading(); }, kWaitMs));
    EXPECT_FALSE(inspector()->notesSpinnerShown());
    EXPECT_EQ(inspector()->translationText()->text(), notes.value(QStringLiteral("translation")).toString());
    EXPECT_EQ(inspector()->appreciationText()->text(), notes.value(QStringLiteral("appreciation")).toString());
    EXPECT_TRUE(inspector()->notesShown());
    EXPECT_EQ(inspector()->notesText()->text(), notes.value(QStringLiteral("notes")).toString());
    // Baseline taken once the zh-CN notes are on screen.
    const int requests = notesRequests();

    // Another locale asks again; coming back shows the cached notes without a spinner.
    switchTo(QStringLiteral("en"));
    // The count rising proves the en switch made its own request. The next wait lets that request
    // settle before afterEnglish is read.
    ASSERT_TRUE(QTest::qWaitFor([this, requests] { return notesRequests() > requests; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state()->notesLoading(); }, kWaitMs));
    const int afterEnglish = notesRequests();
    switchTo(QStringLiteral("zh-CN"));
    // A fetch would start in a step queued by the switch; once the steps queued so far have
    // run, none has.
    test::runQueuedSteps();
    EXPECT_FALSE(inspector()->notesSpinnerShown());
    EXPECT_FALSE(state()->notesLoading());
    EXPECT_EQ(inspector()->translationText()->text(), notes.value(QStringLiteral("translation")).toString());
    // An unchanged count means returning to zh-CN made no request, so the notes shown came from
    // the cache.
    EXPECT_EQ(notesRequests(), afterEnglish);
}

TEST_F(ReaderRecitationTest, AServiceThatIsDownLeavesTheCorpusTextsAndNoMessage)
{
    openShell();
    // Stopped before the poem is opened, so the notes request the poem triggers has nothing to
    // reach.
    ASSERT_TRUE(_service.stop());
    state()->_openPoemBySlug(kNotedSlug);
    const QString corpus = current().translationFor(state()->activeLocale());
    // Waiting for loading to turn on and then off proves the failed request really ran, rather
    // than the checks passing before it began.
    ASSERT_TRUE(QTest::qWaitFor([this] { return state()->notesLoading(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state()->notesLoading(); }, kWaitMs));
    EXPECT_EQ(inspector()->translationText()->text(), corpus);
    EXPECT_EQ(inspector()->appreciationText()->text(), current().appreciationFor(state()->activeLocale()));
    EXPECT_FALSE(inspector()->notesShown());
    EXPECT_FALSE(inspector()->notesSpinnerShown());
}

TEST_F(ReaderRecitationTest, TranslationControlsFollowTheRecitationAndTheWordMovesForward)
{
    openShell();
    state()->_openPoemBySlug(kQuietNight);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state()->notesLoading(); }, kWaitMs));
    SectionAudioControls *controls = inspector()->translationControls();
    KaraokeText *text = inspector()->translationText();
    // Idle translation controls show mode "play".
    EXPECT_EQ(controls->mode(), QStringLiteral("play"));
    EXPECT_EQ(controls->label(), QStringLiteral("朗读"));

    // Holds the translation controls' modes, adding one only when it differs from the last, so
    // repeated stateChanged emissions with the same mode are recorded once.
    QStringList modes;
    // The appreciation controls' and the poem card's modes at every state change; they must stay
    // idle while the translation recites.
    QStringList otherModes;
    // The start offset of every word run, recorded at every highlight change.
    QList<int> wordStarts;
    VersoTtsService *tts = state()->tts();
    // Both connections are tied to this object, so they are dropped when it leaves scope, before
    // the locals the lambdas capture are destroyed.
    QObject context;
    auto record = [&] {
        if (modes.isEmpty() || modes.last() != controls->mode())
            modes.append(controls->mode());
        otherModes.append(inspector()->appreciationControls()->mode());
        otherModes.append(card()->recitationMode());
    };
    QObject::connect(tts, &VersoTtsService::stateChanged, &context, record);
    QObject::connect(tts, &VersoTtsService::highlightChanged, &context, [&] {
        for (const KaraokeRun &run : text->runs())
            if (run.kind == KaraokeRun::Kind::word)
                wordStarts.append(run.start);
    });

    // The first click starts the recitation; the second pauses it, the third resumes it, and then
    // the recitation is left to run to idle.
    controls->mainButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls->mode() == QStringLiteral("playing"); }, kWaitMs));
    EXPECT_TRUE(controls->label().startsWith(QStringLiteral("暂停")));
    EXPECT_TRUE(controls->stopButton()->isVisible());
    controls->mainButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls->mode() == QStringLiteral("paused"); }, kWaitMs));
    EXPECT_EQ(controls->label(), QStringLiteral("继续"));
    controls->mainButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls->mode() == QStringLiteral("playing"); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tts->state() == PoemPlaybackState::idle; }, kWaitMs));
    EXPECT_EQ(controls->mode(), QStringLiteral("play"));
    EXPECT_FALSE(controls->stopButton()->isVisible());

    // Only the first start passes through "loading"; resuming from pause goes straight back to
    // "playing".
    EXPECT_EQ(modes, QStringList({"loading", "playing", "paused", "playing", "play"}));
    for (const QString &other : otherModes)
        EXPECT_TRUE(other == QStringLiteral("play") || other == QStringLiteral("read")) << other.toStdString();
    // Two or more highlights that are sorted, with the last beyond the first, show the highlighted
    // word only moves forward. For example, starts 0, 0, 3, 7 pass.
    ASSERT_GE(wordStarts.size(), 2);
    EXPECT_TRUE(std::is_sorted(wordStarts.begin(), wordStarts.end()));
    EXPECT_GT(wordStarts.last(), wordStarts.first());
    // Back to plain text at the end.
    EXPECT_EQ(text->runs(), QList<KaraokeRun>({{KaraokeRun::Kind::plain, 0, int(text->text().size())}}));
    EXPECT_GE(text->scrollCount(), 1);

    // The toolbar's "trans" entry speaks the same translation in the interface language.
    _shell->toolbar()->chooseRecitation(QStringLiteral("trans"));
    EXPECT_EQ(tts->section(), QStringLiteral("translation"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls->mode() == QStringLiteral("playing"); }, kWaitMs));
    // Stop returns the controls to "play" without waiting for the end.
    controls->stopButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls->mode() == QStringLiteral("play"); }, kWaitMs));
}

TEST_F(ReaderRecitationTest, PlayOnAnotherSectionMovesTheRecitationThere)
{
    openShell();
    state()->_openPoemBySlug(kQuietNight);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state()->notesLoading(); }, kWaitMs));
    SectionAudioControls *translation = inspector()->translationControls();
    SectionAudioControls *appreciation = inspector()->appreciationControls();
    VersoTtsService *tts = state()->tts();
    // The translation held in pause, so it is still under way when the other play is pressed.
    translation->mainButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return translation->mode() == QStringLiteral("playing"); }, kWaitMs));
    // A screen reader hears the visible labels.
    EXPECT_EQ(translation->mainButton()->accessibleName(), translation->mainButton()->text());
    EXPECT_TRUE(translation->label().startsWith(QStringLiteral("暂停")));
    // The stop button has no visible text, so its accessible name must be non-empty and match its
    // tooltip.
    EXPECT_FALSE(translation->stopButton()->accessibleName().isEmpty());
    EXPECT_EQ(translation->stopButton()->accessibleName(), translation->stopButton()->toolTip());
    translation->mainButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return translation->mode() == QStringLiteral("paused"); }, kWaitMs));
    // While the translation is paused, the appreciation controls are still idle.
    EXPECT_EQ(appreciation->mode(), QStringLiteral("play"));

    // Checked without waiting: the section switch and the translation controls' drop to "play"
    // happen during the click itself.
    appreciation->mainButton()->click();
    EXPECT_EQ(tts->section(), QStringLiteral("appreciation"));
    EXPECT_EQ(translation->mode(), QStringLiteral("play"));
    EXPECT_NE(appreciation->mode(), QStringLiteral("play"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tts->state() == PoemPlaybackState::idle; }, kWaitMs));
    EXPECT_EQ(appreciation->mode(), QStringLiteral("play"));
    EXPECT_EQ(translation->mode(), QStringLiteral("play"));
}

TEST_F(ReaderRecitationTest, ThePoemsCellsLightInOrderAndEachLineScrollsOnce)
{
    openShell();
    state()->_openPoemBySlug(kQuietNight);
    PoemView *view = card()->poemView();
    QList<int> lit;
    QObject context;
    // Records the first lit cell at every highlight change; a change that lights no cell adds
    // nothing.
    QObject::connect(state()->tts(), &VersoTtsService::highlightChanged, &context, [&] {
        if (!view->litCells().isEmpty())
            lit.append(view->litCells().first());
    });
    // Baseline taken because opening the poem may already have scrolled the view.
    const int scrollsBefore = view->scrollCount();
    // One button when idle; while playing there are two.
    ASSERT_EQ(card()->recitationButtons().size(), 1);
    card()->recitationButtons().first()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card()->recitationMode() == QStringLiteral("playing"); }, kWaitMs));
    ASSERT_EQ(card()->recitationButtons().size(), 2); // pause, stop
    ASSERT_TRUE(QTest::qWaitFor([&] { return state()->tts()->state() == PoemPlaybackState::idle; }, kWaitMs));
    EXPECT_EQ(card()->recitationMode(), QStringLiteral("read"));

    // Three or more sorted indices show the cells lit in reading order.
    ASSERT_GE(lit.size(), 3);
    EXPECT_TRUE(std::is_sorted(lit.begin(), lit.end()));
    QSet<int> lines;
    for (const int cell : lit)
        lines.insert(view->glyphLayout().cells.at(cell).line);
    EXPECT_EQ(view->scrollCount() - scrollsBefore, lines.size());
    // No cell is left lit once the recitation is idle.
    EXPECT_TRUE(view->litCells().isEmpty());
}

TEST_F(ReaderRecitationTest, InspectorShowsTheTappedCharacterAndTheSizeButtonsStep)
{
    openShell();
    state()->_openPoemBySlug(kQuietNight);
    PoemView *view = card()->poemView();
    // Cell 0 is the poem's first character; the click lands on its box's centre.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->glyphLayout().cells.at(0).box.center().toPoint());
    ASSERT_TRUE(inspector()->inspectorBox()->isVisible());
    EXPECT_EQ(inspector()->characterTile()->text(), QStringLiteral("床"));
    EXPECT_EQ(inspector()->characterTile()->accessibleName(), QStringLiteral("床"));
    EXPECT_TRUE(inspector()->readingsText().startsWith(QStringLiteral("拼音 chuáng · 注音 ")));
    EXPECT_TRUE(inspector()->codesText().startsWith(QStringLiteral("仓颉: ")));
    EXPECT_TRUE(inspector()->readWordChip()->isVisible());
    EXPECT_EQ(inspector()->readWordChip()->text(), QStringLiteral("读词语「床前」"));
    // The word's English gloss sits under the character's.
    const QList<GlyphCell> &cells = view->glyphLayout().cells;
    // Cell 2 falls within the word 明月, so the inspector shows that word and its gloss after a
    // newline.
    QTest::mouseClick(view, Qt::LeftButton, {}, cells.at(2).box.center().toPoint());
    EXPECT_EQ(state()->inspectedWord(), QStringLiteral("明月"));
    EXPECT_TRUE(inspector()->glossText().contains(QStringLiteral("\n词义「明月」: bright moon")))
        << inspector()->glossText().toStdString();
    // Punctuation hides the inspector.
    for (int i = 0; i < cells.size(); ++i)
        if (cells.at(i).character == QStringLiteral("，")) {
            QTest::mouseClick(view, Qt::LeftButton, {}, cells.at(i).box.center().toPoint());
            break;
        }
    EXPECT_FALSE(inspector()->inspectorBox()->isVisible());

    // Five larger presses from 18.5 end at 24.0, and one smaller press from there gives 22.5. A
    // 1.5 step capped at 24 fits both: 18.5, 20, 21.5, 23, then 24.5 held at 24, then 22.5.
    ASSERT_DOUBLE_EQ(state()->translationFontSize(), 18.5);
    for (int i = 0; i < 5; ++i)
        inspector()->largerButton()->click();
    EXPECT_DOUBLE_EQ(state()->translationFontSize(), 24.0);
    // At this size the appreciation is 1 px below the translation and the notes 3 px below it.
    EXPECT_DOUBLE_EQ(inspector()->translationText()->style().pixels, 24.0);
    EXPECT_DOUBLE_EQ(inspector()->appreciationText()->style().pixels, 23.0);
    EXPECT_DOUBLE_EQ(inspector()->notesText()->style().pixels, 21.0);
    inspector()->smallerButton()->click();
    EXPECT_DOUBLE_EQ(state()->translationFontSize(), 22.5);
}

TEST_F(ReaderRecitationTest, TheAccentBarSitsOnTheLeadingEdge)
{
    openShell();
    QWidget *panel = inspector()->translationPanel();
    // Left to right, the bar starts at x = 0.
    EXPECT_EQ(inspector()->accentBarRect().left(), 0);
    // The queued steps apply the layout direction before it is read.
    switchTo(QStringLiteral("ar"));
    test::runQueuedSteps();
    EXPECT_EQ(panel->layoutDirection(), Qt::RightToLeft);
    // QRect::right() is left + width - 1, so for a 400 px panel the bar must end at 399, the
    // trailing pixel on the right.
    EXPECT_EQ(inspector()->accentBarRect().right(), panel->width() - 1);
    // The poem's own lines still run left to right.
    EXPECT_EQ(card()->horizontalView()->layoutDirection(), Qt::LeftToRight);
}
