// The main screen's notes step: one request per poem and locale, started after the frame,
// the loading flag around it, late answers for an old key ignored, the window title
// refreshed when notes bring a title; and the panel's size steps. The fetch is a promise
// the test completes (the real service is exercised by the reader's end-to-end test).
#include "core/services/poem_notes_service.h"
#include "core/services/prefs_service.h"
#include "core/state/home_state.h"
#include "support/qt_printers.h"
#include "support/queued_steps.h"
#include "support/test_paths.h"

#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace verso;

namespace {

// The fixture replaces the notes fetch with a hook that records each request as "slug|code" and
// hands back the future of a promise it keeps. Each test therefore decides when, and with what,
// every request completes. Window titles are recorded and the daily widget sync is ignored.
class HomeNotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting the notes service first keeps each test apart from the ones before it.
        PoemNotesService::resetForTesting();
        qputenv("VERSO_DATA_DIR", test::fixturePath(QStringLiteral("home")).toUtf8());
        qputenv("VERSO_HOME_ROOT", _home.path().toUtf8());
        LocalPrefs::setStorePath(_home.filePath(QStringLiteral("prefs.sqlite")));
        LocalPrefs::saveLocaleCode(QStringLiteral("en"));
        _state = std::make_unique<HomeState>(&_clock);
        _state->hooks().setWindowTitle = [this](const QString &title) { _titles.append(title); };
        _state->hooks().syncDailyWidget = [](const PoemList &, const LocaleItem &, VersoSkin) {};
        _state->hooks().fetchNotes = [this](const QString &slug, const QString &code) {
            _requests.append(slug + QLatin1Char('|') + code);
            // QPromise can be moved but not copied, so it lives behind a shared pointer held in
            // _pending, while the hook returns only its future.
            auto promise = std::make_shared<QPromise<std::optional<PoemNotesResult>>>();
            // Starting the promise puts its future in the running state before the state receives
            // it.
            promise->start();
            _pending.append(promise);
            return promise->future();
        };
        QSignalSpy finished(_state.get(), &HomeState::loadingFinished);
        _state->_loadData();
        // loadingFinished may fire before _loadData returns, hence the count check before any
        // wait.
        ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
        // Titles set by the load are dropped, so each test counts only the ones that notes bring.
        _titles.clear();
    }
    void TearDown() override
    {
        // The state is destroyed first, while the preference store path is still set.
        _state.reset();
        LocalPrefs::setStorePath(QString());
        qunsetenv("VERSO_DATA_DIR");
        qunsetenv("VERSO_HOME_ROOT");
    }

    // Completes request number index with notes, where nullopt means nothing arrived. It then runs
    // the queued steps, so the state has handled the answer before the caller checks anything.
    void answer(int index, std::optional<PoemNotesResult> notes)
    {
        _pending.at(index)->addResult(notes);
        _pending.at(index)->finish();
        test::runQueuedSteps();
    }
    const Poem &poem(int i) const { return _state->poems().at(i); }
    const LocaleItem &locale() const { return _state->activeLocale(); }

    QTemporaryDir _home;
    ManualClock _clock;
    std::unique_ptr<HomeState> _state;
    QStringList _requests;
    QStringList _titles;
    QList<std::shared_ptr<QPromise<std::optional<PoemNotesResult>>>> _pending;
};

} // namespace

TEST_F(HomeNotesTest, OneRequestPerKeyStartedAfterTheFrame)
{
    const Poem &first = poem(0);
    // The key "slug|en" is set at once, but loading stays off and no request goes out until the
    // queued step after the frame runs.
    _state->_ensureNotesLoaded(first, locale());
    EXPECT_EQ(_state->notesRequestKey(), std::optional<QString>(first.slug + QStringLiteral("|en")));
    EXPECT_FALSE(_state->notesLoading());
    EXPECT_TRUE(_requests.isEmpty()); // not before the frame
    // A repeat before the frame, and another while the request is in flight, add no request
    // because the key is unchanged.
    _state->_ensureNotesLoaded(first, locale());
    test::runQueuedSteps();
    EXPECT_EQ(_requests, QStringList{first.slug + QStringLiteral("|en")});
    EXPECT_TRUE(_state->notesLoading());
    _state->_ensureNotesLoaded(first, locale());
    test::runQueuedSteps();
    EXPECT_EQ(_requests.size(), 1);

    PoemNotesResult notes;
    notes.title = QStringLiteral("Quiet Night Thoughts");
    // Notes that carry a title turn loading off and set the window title once.
    answer(0, notes);
    EXPECT_FALSE(_state->notesLoading());
    EXPECT_EQ(_titles.size(), 1);
}

TEST_F(HomeNotesTest, ALateAnswerForAnOldKeyLeavesTheStateAlone)
{
    _state->_ensureNotesLoaded(poem(0), locale());
    test::runQueuedSteps();
    _state->_ensureNotesLoaded(poem(1), locale());
    test::runQueuedSteps();
    ASSERT_EQ(_requests.size(), 2);
    QSignalSpy changes(_state.get(), &HomeState::changed);
    PoemNotesResult notes;
    notes.title = QStringLiteral("Old");
    // Answering the first request, now stale, changes nothing: no change signal, no title, and
    // loading stays on for the second key.
    answer(0, notes);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(_state->notesLoading()); // only the current request switches it off
    EXPECT_TRUE(_titles.isEmpty());
    answer(1, std::nullopt); // nothing arrived: the flag goes off, no title, no message
    EXPECT_FALSE(_state->notesLoading());
    EXPECT_TRUE(_titles.isEmpty());
}

TEST_F(HomeNotesTest, AKeyReplacedBeforeTheFrameStartsNothing)
{
    _state->_ensureNotesLoaded(poem(0), locale());
    // The second key replaces the first before the frame, so only the poem(1) request is sent when
    // the queued step runs.
    _state->_ensureNotesLoaded(poem(1), locale());
    test::runQueuedSteps();
    EXPECT_EQ(_requests, QStringList{poem(1).slug + QStringLiteral("|en")});
}

TEST_F(HomeNotesTest, FontSizeStepsClampAndShiftTheSeries)
{
    // The expected sizes fit steps of 1.5 held between 15 and 24. From 18.5, five steps up go 20,
    // 21.5, 23, then 24 instead of 24.5, and stay at 24. One step down from there gives 22.5, off
    // the original series. Four steps down go 17, 15.5, 15, 15.
    const struct {
        const char *name;
        QList<int> steps;
        double expected;
    } cases[] = {
        {"A+ five times from 18.5", {1, 1, 1, 1, 1}, 24.0},
        {"then A-", {1, 1, 1, 1, 1, -1}, 22.5},
        {"A- to the floor", {-1, -1, -1, -1}, 15.0},
        {"A- then A+", {-1, 1}, 18.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from 18.5, so the cases do not depend on each other.
        _state->setTranslationFontSize(18.5);
        for (const int step : c.steps)
            _state->stepTranslationFontSize(step);
        EXPECT_DOUBLE_EQ(_state->translationFontSize(), c.expected);
    }
}
