// HomeState on the fixture assets with a real preference store, a real messenger standing
// in for the runner's window channels and a manual clock.
#include "core/models/poem_corpus.h"
#include "core/platform/method_channel.h"
#include "core/services/deep_links.h"
#include "core/services/prefs_service.h"
#include "core/state/home_state.h"
#include "support/qt_printers.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace verso;

namespace {

// Values written before loading. An empty optional or an empty bookmark list leaves that key
// unwritten, so the load sees it as never saved.
struct SavedValues {
    std::optional<QString> locale = {};
    std::optional<QString> dialect = {};
    QStringList bookmarks = {};
    std::optional<bool> cangjie = {}, phonetic = {}, quick = {};
};

class HomeStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_home.isValid());
        // Assets come from the home fixture, and preferences go to a file in a fresh temporary
        // home for each test.
        qputenv("VERSO_DATA_DIR", test::fixturePath(QStringLiteral("home")).toUtf8());
        qputenv("VERSO_HOME_ROOT", _home.path().toUtf8());
        LocalPrefs::setStorePath(_home.filePath(QStringLiteral("prefs.sqlite")));
        // The runner's window channels: record every call.
        for (const QString &channel : {QStringLiteral("verso/window"), QStringLiteral("inc.quoven.verso/window")})
            MethodChannel(channel, &_messenger).setMethodCallHandler([this, channel](const MethodCall &call) {
                // Every call is logged as "channel method". setTitle carries a string, kept in
                // _titles; every other call carries a map, kept in _windowArguments in arrival
                // order.
                _windowCalls.append(channel + QLatin1Char(' ') + call.method);
                if (call.method == QLatin1String("setTitle"))
                    _titles.append(call.arguments.toString());
                else
                    _windowArguments.append(call.arguments.toMap());
                return MethodReply::success(true);
            });
    }
    void TearDown() override
    {
        LocalPrefs::setStorePath(QString());
        qunsetenv("VERSO_DATA_DIR");
        qunsetenv("VERSO_HOME_ROOT");
    }

    // Only the values present in saved are written; the rest stay as the store has them.
    void save(const SavedValues &saved)
    {
        if (saved.locale)
            LocalPrefs::saveLocaleCode(*saved.locale);
        if (saved.dialect)
            LocalPrefs::saveTtsDialect(*saved.dialect);
        if (!saved.bookmarks.isEmpty())
            LocalPrefs::saveBookmarks(saved.bookmarks);
        if (saved.phonetic)
            LocalPrefs::setBool(LocalPrefs::kShowPhonetic, *saved.phonetic);
        if (saved.cangjie)
            LocalPrefs::setBool(LocalPrefs::kShowCangjie, *saved.cangjie);
        if (saved.quick)
            LocalPrefs::setBool(LocalPrefs::kUseQuick, *saved.quick);
    }

    // Builds an unloaded state on the manual clock and the recording messenger. Its hooks report
    // the given system languages and an en-GB current locale, count recitation stops in _stops,
    // and record the locale code of each daily widget sync.
    std::unique_ptr<HomeState> makeState(const QStringList &systemLanguages = {QStringLiteral("en-GB")},
                                         const QUrl &base = QUrl(QStringLiteral("file:///srv/verso/")))
    {
        auto state = std::make_unique<HomeState>(&_clock, &_messenger);
        state->setBaseAddress(base);
        state->hooks().preferredLanguages = [systemLanguages] { return systemLanguages; };
        state->hooks().currentLocale = [] { return QStringLiteral("en-GB"); };
        state->hooks().stopRecitation = [this] { ++_stops; };
        state->hooks().syncDailyWidget = [this](const PoemList &, const LocaleItem &locale, VersoSkin) {
            _dailySyncs.append(locale.code);
        };
        return state;
    }

    std::unique_ptr<HomeState> loadedState(const QStringList &systemLanguages = {QStringLiteral("en-GB")},
                                           const QUrl &base = QUrl(QStringLiteral("file:///srv/verso/")))
    {
        auto state = makeState(systemLanguages, base);
        QSignalSpy finished(state.get(), &HomeState::loadingFinished);
        // Loading may finish before _loadData returns, so the spy's count is checked before any
        // wait.
        state->_loadData();
        EXPECT_TRUE(finished.count() == 1 || finished.wait(5000));
        EXPECT_FALSE(state->loading());
        // Window title calls made during the load travel through the messenger; settling lets them
        // reach the handlers before the caller inspects _titles.
        settleMessages();
        return state;
    }

    // Lets queued channel calls reach their handlers and their replies come back: a probe
    // sent on the same messenger is answered after every message queued before it, and a
    // second probe after every reply those messages queued.
    void settleMessages()
    {
        for (int round = 0; round < 2; ++round) {
            bool answered = false;
            _messenger.send(QStringLiteral("verso.test/probe"), QByteArray(),
                            [&answered](const std::optional<QByteArray> &) { answered = true; });
            // qWaitFor runs the event loop until the reply callback sets answered, for at most
            // five seconds.
            EXPECT_TRUE(QTest::qWaitFor([&answered] { return answered; }, 5000));
        }
    }

    static QString currentId(const HomeState &state)
    {
        // An empty id stands for no current poem.
        const Poem *poem = state.currentPoem();
        return poem ? poem->id : QString();
    }
    static const Poem &poemById(const HomeState &state, const QString &id)
    {
        for (const Poem &poem : state.poems())
            if (poem.id == id)
                return poem;
        // On an unknown id the failure is recorded and the first poem is returned, so the caller
        // still gets a reference; this needs a non-empty corpus.
        ADD_FAILURE() << "no poem " << id.toStdString();
        return state.poems().first();
    }
    static QStringList filteredIds(const HomeState &state)
    {
        QStringList ids;
        // Each hit's index points into poems(), so the ids come out in filtered order.
        for (const SearchHit &hit : state._filteredPoems())
            ids << state.poems().at(hit.index).id;
        return ids;
    }

    QTemporaryDir _home;
    // A fixed start time makes every timer deadline depend only on the advance calls.
    ManualClock _clock{QDateTime(QDate(2024, 3, 5), QTime(8, 0))};
    BinaryMessenger _messenger;
    QStringList _windowCalls;
    QStringList _titles;
    QList<QVariantMap> _windowArguments;
    QStringList _dailySyncs;
    int _stops = 0;
};

} // namespace

TEST_F(HomeStateTest, InitialValuesBeforeLoading)
{
    // Before _loadData runs, every value holds its default.
    auto state = makeState();
    EXPECT_TRUE(state->loading());
    EXPECT_TRUE(state->poems().isEmpty());
    EXPECT_EQ(state->eraFilter(), QStringLiteral("全部"));
    EXPECT_EQ(state->searchScope(), QStringLiteral("all"));
    EXPECT_EQ(state->corpusVersion(), QStringLiteral("bundled"));
    EXPECT_EQ(state->ttsDialect(), QStringLiteral("zh-CN"));
    EXPECT_TRUE(state->showPhonetic());
    EXPECT_FALSE(state->showCangjie());
    EXPECT_TRUE(state->miniPinned());
    EXPECT_TRUE(state->followSystemLocale());
    EXPECT_EQ(state->mobileFontSize(), 15.5);
    EXPECT_EQ(state->translationFontSize(), 18.5);
    EXPECT_EQ(state->lastScrolledLineStart(), -1);
    EXPECT_EQ(state->currentPoem(), nullptr);
    // The loading layout takes precedence at any width.
    EXPECT_EQ(homeLayoutFor(state->loading(), false, 1200), HomeLayout::Loading);
}

TEST(HomeLayoutTest, ChoosesByModeAndWidth)
{
    // 900 is the first wide width and 899.5 is narrow. Mini mode wins at any width, and loading
    // wins over mini.
    EXPECT_EQ(homeLayoutFor(false, false, 900), HomeLayout::Wide);
    EXPECT_EQ(homeLayoutFor(false, false, 899.5), HomeLayout::Narrow);
    EXPECT_EQ(homeLayoutFor(false, true, 1600), HomeLayout::Mini);
    EXPECT_EQ(homeLayoutFor(false, true, 300), HomeLayout::Mini);
    EXPECT_EQ(homeLayoutFor(true, true, 300), HomeLayout::Loading);
}

TEST_F(HomeStateTest, LoadingWithSavedValues)
{
    // A few rows worked through. With nothing saved, a Hong Kong system gives locale zh-HK,
    // dialect zh-HK and Cangjie on. A saved code turns following off, and a saved dialect zh-HK
    // outlives locale zh-TW. The route in the base address picks the locale and poem over a saved
    // en: slug CHUN-XIAO matches p3, and P9 matches by id, case ignored. With nothing saved, the
    // bookmark list holds p1.
    const struct {
        const char *name;
        SavedValues saved;
        QStringList system;
        QString base;
        QString locale;
        bool follow;
        QString dialect;
        bool phonetic, cangjie, quick;
        QStringList bookmarks;
        QString poem;
    } cases[] = {
        {"fresh install, English system", {}, {"en-US"}, "file:///srv/", "en", true, "zh-CN",
         true, false, false, {"p1"}, "p1"},
        {"fresh install, Hong Kong system", {}, {"zh-Hant-HK"}, "file:///srv/", "zh-HK", true,
         "zh-HK", true, true, false, {"p1"}, "p1"},
        {"saved auto follows the system", {QStringLiteral("auto")}, {"ja-JP"}, "file:///srv/",
         "ja", true, "zh-CN", true, false, false, {"p1"}, "p1"},
        {"saved code wins over the system", {QStringLiteral("en")}, {"ja-JP"}, "file:///srv/",
         "en", false, "zh-CN", true, false, false, {"p1"}, "p1"},
        {"every value saved",
         {QStringLiteral("zh-TW"), QStringLiteral("zh-HK"), {"p3", "p2"}, true, false, true},
         {"en"}, "file:///srv/", "zh-TW", false, "zh-HK", false, true, true, {"p3", "p2"}, "p1"},
        {"unknown saved code falls back to the first locale", {QStringLiteral("xx")}, {"en"},
         "file:///srv/", "zh-CN", false, "zh-CN", true, false, false, {"p1"}, "p1"},
        {"route locale and slug, case ignored", {QStringLiteral("en")}, {"en"},
         "file:///srv/app/zh-TW/CHUN-XIAO/", "zh-TW", false, "zh-TW", true, false, false, {"p1"}, "p3"},
        {"route slug by id", {}, {"en"}, "file:///srv/app/fr/P9", "fr", true, "zh-CN", true,
         false, false, {"p1"}, "p9"},
        {"unmatched route slug keeps the first poem", {}, {"en"}, "file:///srv/app/en/nothing",
         "en", true, "zh-CN", true, false, false, {"p1"}, "p1"},
        {"lang parameter when the route has no locale", {}, {"en"}, "file:///srv/index.html?lang=fr",
         "fr", true, "zh-CN", true, false, false, {"p1"}, "p1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A separate preference file per case, named after it, keeps one case's saved values out
        // of the next.
        LocalPrefs::setStorePath(_home.filePath(QString::fromUtf8(c.name) + QStringLiteral(".sqlite")));
        save(c.saved);
        auto state = loadedState(c.system, QUrl(c.base));
        EXPECT_EQ(state->activeLocale().code, c.locale);
        EXPECT_EQ(state->followSystemLocale(), c.follow);
        EXPECT_EQ(state->ttsDialect(), c.dialect);
        EXPECT_EQ(state->showPhonetic(), c.phonetic);
        EXPECT_EQ(state->showCangjie(), c.cangjie);
        EXPECT_EQ(state->useQuick(), c.quick);
        EXPECT_EQ(state->bookmarks(), c.bookmarks);
        EXPECT_EQ(currentId(*state), c.poem);
        // No cached-corpus hooks are set, so every case keeps the bundled corpus and version.
        EXPECT_EQ(state->corpusVersion(), QStringLiteral("bundled"));
    }
}

TEST_F(HomeStateTest, LoadingAppliesInOneChangeAndAnnounces)
{
    auto state = makeState();
    QSignalSpy changed(state.get(), &HomeState::changed);
    QSignalSpy finished(state.get(), &HomeState::loadingFinished);
    state->_loadData();
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    settleMessages();
    // The whole load lands in one change: the ten poems, the inspector on the first character of
    // the first poem with its two-character word, one window title and one daily widget sync for
    // en.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state->poems().size(), 10);
    EXPECT_EQ(state->inspectedChar()->character, QStringLiteral("床"));
    EXPECT_EQ(state->inspectedChar()->pinyin, QStringLiteral("chuáng"));
    EXPECT_EQ(state->inspectedWord(), QStringLiteral("床前"));
    ASSERT_EQ(_titles.size(), 1);
    EXPECT_TRUE(_titles.first().startsWith(QStringLiteral("静夜思 · ")));
    EXPECT_TRUE(_titles.first().endsWith(QStringLiteral(" — Verso")));
    EXPECT_EQ(_dailySyncs, QStringList{QStringLiteral("en")});
}

TEST_F(HomeStateTest, BrokenAssetLeavesTheScreenLoading)
{
    // Each pass breaks one of the three start-up assets in its own temporary data folder, which
    // holds copies of all three.
    for (const QString &asset : {QStringLiteral("data/poems_corpus.json"), QStringLiteral("data/char_lexicon.json"),
                                QStringLiteral("i18n/locales_30.json")}) {
        SCOPED_TRACE(asset.toStdString());
        QTemporaryDir data;
        for (const QString &file : {QStringLiteral("data/poems_corpus.json"), QStringLiteral("data/char_lexicon.json"),
                                   QStringLiteral("i18n/locales_30.json")}) {
            QDir().mkpath(data.filePath(QStringLiteral("assets/") + file.section(QLatin1Char('/'), 0, 0)));
            QFile::copy(test::fixturePath(QStringLiteral("home/assets/") + file),
                        data.filePath(QStringLiteral("assets/") + file));
        }
        QFile broken(data.filePath(QStringLiteral("assets/") + asset));
        // QFile::copy keeps the source's permissions, so the owner gets read and write access
        // before the copy is truncated.
        broken.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The written text opens an array that never closes, so the file cannot be parsed.
        broken.write("[{\"id\": 7}");
        broken.close();
        // Points the load at this copy of the data folder; TearDown clears the variable.
        qputenv("VERSO_DATA_DIR", data.path().toUtf8());
        auto state = makeState();
        QSignalSpy changed(state.get(), &HomeState::changed);
        state->_loadData();
        // The only change names the file; nothing of the load is applied.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !state->loadFailure().isEmpty(); }, 5000));
        EXPECT_EQ(state->loadFailure(), data.filePath(QStringLiteral("assets/") + asset));
        EXPECT_TRUE(state->loading());
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(state->poems().isEmpty());
    }
}

TEST_F(HomeStateTest, InspectorWordAfterLoadingKeepsPunctuationAfterSelectingDoesNot)
{
    auto state = loadedState({QStringLiteral("zh-CN")}, QUrl(QStringLiteral("file:///srv/app/zh-CN/jiang-xue")));
    // The route slug jiang-xue opens p7.
    EXPECT_EQ(currentId(*state), QStringLiteral("p7"));
    // After loading, the inspected word includes the comma after the character. Selecting through
    // _selectPoemAndRead gives the word without it.
    EXPECT_EQ(state->inspectedWord(), QStringLiteral("江，"));
    // Going to p1 and back makes the selection path set the inspector.
    state->_selectPoemAndRead(poemById(*state, QStringLiteral("p1")), state->activeLocale());
    state->_selectPoemAndRead(poemById(*state, QStringLiteral("p7")), state->activeLocale());
    EXPECT_EQ(state->inspectedWord(), QStringLiteral("江"));
    EXPECT_EQ(state->inspectedChar()->character, QStringLiteral("江"));
    // A poem without lines keeps the previous inspector values.
    state->_selectPoemAndRead(poemById(*state, QStringLiteral("p10")), state->activeLocale());
    EXPECT_EQ(state->inspectedWord(), QStringLiteral("江"));
    EXPECT_EQ(currentId(*state), QStringLiteral("p10"));
}

TEST_F(HomeStateTest, SelectingAPoemOutsideTheFiltersClearsThem)
{
    auto state = loadedState();
    // These filters, the title scope and the search 水 narrow the list to p4 alone once the 140 ms
    // debounce passes.
    state->setEraFilter(QStringLiteral("宋金"));
    state->setThemeFilter(QStringLiteral("思乡怀人"));
    state->setSearchScope(QStringLiteral("title"));
    state->_onSearchChanged(QStringLiteral("水"));
    _clock.advance(140);
    ASSERT_EQ(filteredIds(*state), QStringList{QStringLiteral("p4")});
    state->setMobileTab(2);
    _titles.clear();
    // The stop count is taken here, so only the stop caused by selecting is checked.
    const int stopsBefore = _stops;
    QSignalSpy changed(state.get(), &HomeState::changed);

    // p3 lies outside the filtered list, so selecting it does all of this in one change with one
    // recitation stop. The era goes back to 全部 and the theme, search text and query are cleared,
    // but the title scope stays. The narrow layout returns to tab 0, and the selection points at
    // p3's position 2 in the full list.
    state->_selectPoemAndRead(poemById(*state, QStringLiteral("p3")), state->activeLocale());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(_stops, stopsBefore + 1);
    EXPECT_EQ(state->eraFilter(), QStringLiteral("全部"));
    EXPECT_FALSE(state->themeFilter().has_value());
    EXPECT_EQ(state->searchQuery(), QString());
    EXPECT_EQ(state->searchText(), QString());
    EXPECT_EQ(state->searchScope(), QStringLiteral("title"));
    EXPECT_EQ(state->selectedIndex(), 2);
    EXPECT_EQ(state->mobileTab(), 0);
    EXPECT_EQ(currentId(*state), QStringLiteral("p3"));
    // The title travels through the messenger, so it is checked after settling.
    settleMessages();
    ASSERT_EQ(_titles.size(), 1);
    EXPECT_TRUE(_titles.first().startsWith(QStringLiteral("春晓")));
}

// The poem is shown as soon as the corpus can be listed; the index's text search follows
// on a worker. A search committed in between waits for it and then runs, once.
TEST_F(HomeStateTest, ASearchCommittedBeforeTheIndexSearchesTextWaitsForIt)
{
    auto state = makeState();
    bool sawWindow = false;
    // The handler acts on the first change after loading turns off. At that point the list is
    // shown but the index cannot search text yet. The list is therefore the whole corpus, and a
    // committed search stays pending with an empty query.
    QObject::connect(state.get(), &HomeState::fieldsChanged, state.get(), [&](HomeChanges) {
        if (state->loading() || sawWindow)
            return;
        sawWindow = true;
        EXPECT_FALSE(state->searchIndex().searchable());
        EXPECT_EQ(state->_filteredPoems().size(), size_t(state->poems().size()));
        state->_onSearchChanged(QStringLiteral("水"));
        _clock.advance(140);
        EXPECT_TRUE(state->searchPending());
        EXPECT_EQ(state->searchQuery(), QString());
    });
    QSignalSpy finished(state.get(), &HomeState::loadingFinished);
    QSignalSpy dropped(state.get(), &HomeState::searchDropped);
    state->_loadData();
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    ASSERT_TRUE(sawWindow);
    EXPECT_TRUE(state->searchIndex().searchable());
    // Once the index can search, the pending search runs once with no drop, and its result must
    // match a state that searched only after loading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->searchPending(); }, 5000));
    EXPECT_EQ(state->searchQuery(), QStringLiteral("水"));
    EXPECT_EQ(dropped.count(), 0);
    const QStringList found = filteredIds(*state);
    // The same list a search after loading gives.
    auto reference = loadedState();
    reference->_onSearchChanged(QStringLiteral("水"));
    _clock.advance(140);
    EXPECT_FALSE(found.isEmpty());
    EXPECT_EQ(found, filteredIds(*reference));
}

TEST_F(HomeStateTest, SelectingInsideTheFiltersKeepsThem)
{
    auto state = loadedState();
    state->setAuthorFilter(QStringLiteral("李白"));
    // p2 passes the author filter, so the filter stays and the selection points at p2's position 1
    // in the filtered list.
    state->_selectPoemAndRead(poemById(*state, QStringLiteral("p2")), state->activeLocale());
    EXPECT_EQ(state->authorFilter(), std::optional<QString>(QStringLiteral("李白")));
    EXPECT_EQ(state->selectedIndex(), 1);
    EXPECT_EQ(currentId(*state), QStringLiteral("p2"));
}

TEST_F(HomeStateTest, DebounceCommitsOnce140msAfterTheLastKeystroke)
{
    auto state = loadedState();
    QSignalSpy changed(state.get(), &HomeState::changed);
    // Keystrokes at 0, 60 and 120 ms each restart the timer. Nothing commits at 259 ms, and the
    // commit lands at 260 ms, 140 ms after the last keystroke, with one change and one matching
    // poem, p4.
    state->_onSearchChanged(QStringLiteral("明"));
    _clock.advance(60);
    state->_onSearchChanged(QStringLiteral("明月"));
    _clock.advance(60);
    state->_onSearchChanged(QStringLiteral("明月几"));
    _clock.advance(139);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(state->searchQuery(), QString());
    EXPECT_EQ(state->searchText(), QStringLiteral("明月几"));
    _clock.advance(1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state->searchQuery(), QStringLiteral("明月几"));
    EXPECT_EQ(filteredIds(*state), QStringList{QStringLiteral("p4")});
    // The fired timer does not stay pending.
    EXPECT_EQ(_clock.pendingTimers(), 0);

    // Clearing is immediate and cancels a pending commit.
    state->_onSearchChanged(QStringLiteral("春"));
    // Empty text commits at once, and the pending 春 never fires, even 500 ms later.
    state->_onSearchChanged(QString());
    EXPECT_EQ(changed.count(), 2);
    _clock.advance(500);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(state->searchQuery(), QString());
}

TEST_F(HomeStateTest, DebounceDoesNotFireAfterTheStateIsGone)
{
    auto state = loadedState();
    state->_onSearchChanged(QStringLiteral("月"));
    // The keystroke leaves exactly one debounce timer on the manual clock.
    EXPECT_EQ(_clock.pendingTimers(), 1);
    state.reset();
    // Destruction cancels the debounce: nothing is left to fire at the dead state.
    EXPECT_EQ(_clock.pendingTimers(), 0);
    _clock.advance(200);
    EXPECT_EQ(_clock.pendingTimers(), 0);
}

TEST_F(HomeStateTest, MemoReturnsTheSameListUntilTheKeyChanges)
{
    auto state = loadedState();
    // The address of the cached list is compared, so equal contents alone would not pass.
    const SearchResult *first = &state->_filteredPoems();
    EXPECT_EQ(first, &state->_filteredPoems());
    // The key holds the poem count, the era, four slots that read null while unset, the scope and
    // the query. Setting a filter changes the key, and with it the list.
    EXPECT_EQ(state->filteredCacheKey(), QStringLiteral("10|全部|null|null|null|null|all|"));
    state->setEraFilter(QStringLiteral("唐五代"));
    EXPECT_EQ(filteredIds(*state), (QStringList{"p1", "p2", "p3", "p7", "p9"}));
    EXPECT_EQ(state->filteredCacheKey(), QStringLiteral("10|唐五代|null|null|null|null|all|"));
    state->setThemeFilter(QStringLiteral("山水田园"));
    EXPECT_EQ(filteredIds(*state), (QStringList{"p3", "p7", "p9"}));
    // Clearing the category filters removes the theme but keeps the era.
    state->_clearCategoryFilters();
    EXPECT_EQ(state->eraFilter(), QStringLiteral("唐五代"));
    EXPECT_EQ(filteredIds(*state), (QStringList{"p1", "p2", "p3", "p7", "p9"}));
    state->setEraFilter(QStringLiteral("全部"));
    // The query is stored trimmed and lowercased: "  MOON " becomes moon in the key and matches
    // only p6.
    state->_onSearchChanged(QStringLiteral("  MOON "));
    _clock.advance(140);
    EXPECT_EQ(filteredIds(*state), QStringList{QStringLiteral("p6")});
    EXPECT_EQ(state->filteredCacheKey(), QStringLiteral("10|全部|null|null|null|null|all|moon"));
}

TEST_F(HomeStateTest, EmptyFilteredListShowsTheFirstPoem)
{
    auto state = loadedState();
    // With the fourth poem chosen, a search that matches nothing shows the first poem, p1, and
    // reports position -1.
    state->chooseFilteredPoem(3);
    state->_onSearchChanged(QStringLiteral("无此诗"));
    _clock.advance(140);
    EXPECT_TRUE(state->_filteredPoems().empty());
    EXPECT_EQ(currentId(*state), QStringLiteral("p1"));
    EXPECT_EQ(state->currentFilteredPosition(), -1);
}

TEST_F(HomeStateTest, SelectionIsClampedToTheFilteredList)
{
    auto state = loadedState();
    // Position 8 in the unfiltered list is p9. The author filter then shrinks the list and the
    // current poem becomes p1. After choosing 1, replacing the corpus with a single poem brings it
    // back to p1.
    state->chooseFilteredPoem(8);
    EXPECT_EQ(currentId(*state), QStringLiteral("p9"));
    state->setAuthorFilter(QStringLiteral("李白"));
    EXPECT_EQ(currentId(*state), QStringLiteral("p1"));
    state->chooseFilteredPoem(1);
    state->replaceCorpus(state->poems().mid(0, 1));
    EXPECT_EQ(currentId(*state), QStringLiteral("p1"));
}

// Searches forced onto a worker: a keystroke drops the running one, only the latest text
// is ever applied, and until then the state keeps the last applied search.
TEST_F(HomeStateTest, SearchOnAWorkerAppliesOnlyTheLatestText)
{
    auto state = loadedState();
    // A negative quick-search cost sends every search to a worker.
    state->setQuickSearchCost(-1);
    QStringList applied;
    // Every applied change must hold exactly the linear search result for the current filters and
    // query, so a stale result would fail here.
    QObject::connect(state.get(), &HomeState::changed, [&] {
        applied << state->searchQuery();
        EXPECT_EQ(state->_filteredPoems(), state->searchIndex().searchLinear(state->filters(), state->searchQuery()));
    });
    QSignalSpy dropped(state.get(), &HomeState::searchDropped);
    QSignalSpy changed(state.get(), &HomeState::changed);

    // After the debounce, 月 is running and the applied query is still empty. The next keystroke
    // drops it at once, searchDropped follows, and no change is applied.
    state->_onSearchChanged(QStringLiteral("月"));
    _clock.advance(HomeState::kSearchDebounceMs);
    EXPECT_TRUE(state->searchPending());
    EXPECT_EQ(state->searchQuery(), QString());
    state->_onSearchChanged(QStringLiteral("明月"));
    EXPECT_FALSE(state->searchPending());
    ASSERT_TRUE(dropped.wait(10000));
    EXPECT_TRUE(applied.isEmpty());

    // The debounce for 明月 starts a new search, applied once, with the selection reset to 0.
    _clock.advance(HomeState::kSearchDebounceMs);
    ASSERT_TRUE(state->searchPending());
    while (state->searchPending())
        ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(applied, QStringList{QStringLiteral("明月")});
    EXPECT_EQ(state->selectedIndex(), 0);
    EXPECT_FALSE(state->_filteredPoems().empty());

    // Clearing the box is immediate and drops a search still running.
    state->_onSearchChanged(QStringLiteral("月"));
    _clock.advance(HomeState::kSearchDebounceMs);
    state->_onSearchChanged(QString());
    EXPECT_FALSE(state->searchPending());
    EXPECT_EQ(state->searchQuery(), QString());
    ASSERT_TRUE(dropped.wait(10000));
    EXPECT_EQ(applied.last(), QString());
}

// A corpus update keeps the search text and searches the new corpus, also when the
// search was still running on a worker for the old one.
TEST_F(HomeStateTest, CorpusUpdateWhileSearchingKeepsTheQuery)
{
    // Both passes replace the corpus with its first four poems while 月 is committed; on a worker,
    // the search is still pending at that moment.
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "search on a worker" : "quick search");
        auto state = loadedState();
        const PoemList smaller = state->poems().mid(0, 4);
        if (onWorker)
            state->setQuickSearchCost(-1);
        QSignalSpy changed(state.get(), &HomeState::changed);
        state->_onSearchChanged(QStringLiteral("月"));
        _clock.advance(HomeState::kSearchDebounceMs);
        EXPECT_EQ(state->searchPending(), onWorker);
        state->replaceCorpus(smaller);
        while (state->searchPending())
            ASSERT_TRUE(changed.wait(10000));
        EXPECT_EQ(state->searchText(), QStringLiteral("月"));
        EXPECT_EQ(state->searchQuery(), QStringLiteral("月"));
        const SearchResult &filtered = state->_filteredPoems();
        // The result must equal a fresh linear search of the new index with no filters, and every
        // hit must fall within the four poems.
        EXPECT_EQ(filtered, state->searchIndex().searchLinear({}, QStringLiteral("月")));
        EXPECT_FALSE(filtered.empty());
        for (const SearchHit &hit : filtered)
            EXPECT_LT(hit.index, smaller.size());
    }
}

TEST_F(HomeStateTest, OpenPoemBySlugAndLaunchArguments)
{
    auto state = makeState();
    // The unknown option is passed along with the deep link, whose slug Shan-Ju matches p9 with
    // case ignored.
    state->setLaunchArguments({QStringLiteral("--service-url=http://127.0.0.1:1"),
                               QStringLiteral("verso://poem/Shan-Ju")});
    QSignalSpy finished(state.get(), &HomeState::loadingFinished);
    state->_loadData();
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    EXPECT_EQ(currentId(*state), QStringLiteral("p9"));
    // Slugs are trimmed and matched with case ignored, here to id p4; an unknown slug leaves the
    // current poem as it is.
    state->_openPoemBySlug(QStringLiteral("  P4 "));
    EXPECT_EQ(currentId(*state), QStringLiteral("p4"));
    state->_openPoemBySlug(QStringLiteral("no-such-poem"));
    EXPECT_EQ(currentId(*state), QStringLiteral("p4"));
}

TEST_F(HomeStateTest, DeepLinkFromTheWidgetChannelOpensThePoem)
{
    auto state = loadedState();
    settleMessages();
    QSignalSpy changed(state.get(), &HomeState::changed);
    // The widget channel call goes through the messenger, so the test waits for the change it
    // causes; the three-slash link form opens p3.
    MethodChannel(QStringLiteral("verso/widget"), &_messenger)
        .invokeMethod(QStringLiteral("onDeepLink"), QStringLiteral("verso:///poem/chun-xiao"), {});
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(currentId(*state), QStringLiteral("p3"));
}

TEST_F(HomeStateTest, TogglesAndBookmarksAreSaved)
{
    auto state = loadedState();
    QSignalSpy changed(state.get(), &HomeState::changed);
    state->setShowCangjie(true);
    state->setUseQuick(true);
    state->setShowPhonetic(false);
    state->setShowPhonetic(false); // no change, no signal
    // Three toggles changed value, so there are three changes; the repeated setShowPhonetic adds
    // none.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(LocalPrefs::loadAnnotationToggles(),
              (AnnotationToggles{true, false, true}));
    // p1 is bookmarked by default, so toggling p3 and then p1 leaves only p3 saved.
    state->toggleBookmark(QStringLiteral("p3"));
    state->toggleBookmark(QStringLiteral("p1"));
    EXPECT_EQ(LocalPrefs::loadBookmarks(), QStringList{QStringLiteral("p3")});
    state->setTtsDialect(QStringLiteral("zh-TW"));
    EXPECT_EQ(LocalPrefs::loadTtsDialect(), std::optional<QString>(QStringLiteral("zh-TW")));
}

TEST_F(HomeStateTest, RecitePracticeResetsRevealedCharacters)
{
    auto state = loadedState();
    state->setReciteMode(true);
    const QStringList characters = splitCharacters(QStringLiteral("床前明月光，"));
    const QString key = revealKey(QStringLiteral("p1"), GlyphLayout::DesktopHorizontal, 0, 1);
    // Tapping index 1 in recite mode reveals that glyph under its key and inspects the word 前明.
    state->applyGlyphTap(tapDesktopHorizontal(state->lexicon(), characters, 1, true, key));
    EXPECT_TRUE(state->revealedChars().contains(key));
    EXPECT_EQ(state->inspectedWord(), QStringLiteral("前明"));
    state->setReciteMode(false);
    // Leaving recite mode and entering it again clears every revealed character.
    state->setReciteMode(true);
    EXPECT_TRUE(state->revealedChars().isEmpty());
}

TEST_F(HomeStateTest, SwitchLocale)
{
    LocalPrefs::saveTtsDialect(QStringLiteral("zh-TW"));
    auto state = loadedState({QStringLiteral("zh-TW")});
    ASSERT_EQ(state->activeLocale().code, QStringLiteral("zh-TW"));
    state->setUseQuick(true);
    _titles.clear();
    _dailySyncs.clear();
    const LocaleList &locales = state->locales();
    // Switching to en keeps the saved dialect zh-TW, turns useQuick off, stops following the
    // system and saves en.
    state->_switchLocale(locales.at(3), false); // en
    EXPECT_EQ(state->ttsDialect(), QStringLiteral("zh-TW"));
    EXPECT_FALSE(state->useQuick());
    EXPECT_FALSE(state->followSystemLocale());
    EXPECT_EQ(LocalPrefs::loadLocaleCode(), std::optional<QString>(QStringLiteral("en")));
    // Switching to zh-HK sets dialect zh-HK and turns Cangjie on, and that toggle is saved.
    state->_switchLocale(locales.at(2), false); // zh-HK: Cangjie on by default
    EXPECT_EQ(state->ttsDialect(), QStringLiteral("zh-HK"));
    EXPECT_TRUE(state->showCangjie());
    EXPECT_EQ(LocalPrefs::loadAnnotationToggles().cangjie, std::optional<bool>(true));
    // Following the system again returns to zh-TW and saves auto.
    state->followSystemLocaleAgain();
    EXPECT_EQ(state->activeLocale().code, QStringLiteral("zh-TW"));
    EXPECT_TRUE(state->followSystemLocale());
    EXPECT_EQ(LocalPrefs::loadLocaleCode(), std::optional<QString>(QStringLiteral("auto")));
    settleMessages();
    // Each of the three switches sets one title and syncs the daily widget once, in the order en,
    // zh-HK, zh-TW.
    EXPECT_EQ(_titles.size(), 3);
    EXPECT_EQ(_dailySyncs, (QStringList{"en", "zh-HK", "zh-TW"}));
}

TEST_F(HomeStateTest, PageTitleUsesCachedNotes)
{
    auto state = loadedState();
    const Poem &poem = poemById(*state, QStringLiteral("p1"));
    const LocaleItem en = state->locales().at(3);
    const LocaleItem zh = state->locales().at(0);
    const QString plain = state->_pageTitleFor(poem, en);
    EXPECT_TRUE(plain.startsWith(QStringLiteral("静夜思 · "))) << plain.toStdString();
    // With cached notes supplying a translated title and an author, the English title reads the
    // translation with the original in brackets and the author between separators. zh,
    // locales.at(0), shows the translated title alone.
    state->hooks().cachedNotes = [](const QString &, const QString &) {
        return std::optional<HomeState::CachedNotes>({QStringLiteral("Quiet Night"), QStringLiteral("Li Bai")});
    };
    EXPECT_TRUE(state->_pageTitleFor(poem, en).startsWith(QStringLiteral("Quiet Night (静夜思) · ")));
    EXPECT_TRUE(state->_pageTitleFor(poem, en).contains(QStringLiteral(" · Li Bai · ")));
    EXPECT_TRUE(state->_pageTitleFor(poem, zh).startsWith(QStringLiteral("Quiet Night · ")));
}

TEST_F(HomeStateTest, MiniModeCallsTheWindowService)
{
    auto state = loadedState();
    _windowCalls.clear();
    // Toggling the pin off first makes the mini-mode call send alwaysOnTop false.
    state->_toggleMiniPinned();
    state->_toggleMiniWindowMode(true);
    EXPECT_TRUE(state->miniMode());
    EXPECT_EQ(homeLayoutFor(state->loading(), state->miniMode(), 1400), HomeLayout::Mini);
    state->_toggleMiniWindowMode(false);
    settleMessages();
    // All three calls go to verso/window and the second channel gets none. The second argument
    // map, from entering mini mode, asks for width 360.
    EXPECT_EQ(_windowCalls, (QStringList{"verso/window setAlwaysOnTop", "verso/window setMiniMode",
                                         "verso/window setMiniMode"}));
    ASSERT_EQ(_windowArguments.size(), 3);
    EXPECT_EQ(_windowArguments[1].value(QStringLiteral("alwaysOnTop")).toBool(), false);
    EXPECT_EQ(_windowArguments[1].value(QStringLiteral("mini")).toBool(), true);
    EXPECT_EQ(_windowArguments[1].value(QStringLiteral("width")).toInt(), 360);
}

TEST_F(HomeStateTest, MatchedSnippet)
{
    auto state = loadedState({QStringLiteral("zh-TW")});
    const Poem &poem = poemById(*state, QStringLiteral("p1"));
    state->_onSearchChanged(QStringLiteral("明月"));
    _clock.advance(140);
    // The Taiwan lines first, then the Simplified ones.
    EXPECT_EQ(state->_matchedSnippet(poem, state->activeLocale()), std::optional<QString>(QStringLiteral("牀前明月光，")));
    state->_onSearchChanged(QStringLiteral("举头"));
    _clock.advance(140);
    EXPECT_EQ(state->_matchedSnippet(poem, state->activeLocale()), std::optional<QString>(QStringLiteral("举头望明月，")));
    state->_onSearchChanged(QStringLiteral("   "));
    _clock.advance(140);
    EXPECT_FALSE(state->_matchedSnippet(poem, state->activeLocale()).has_value());
}

TEST_F(HomeStateTest, SkinChangeRewritesTheDailyWidgetOnceLoaded)
{
    auto state = makeState();
    state->setSkin(VersoSkin::vintageBrown); // still loading: nothing to send
    EXPECT_TRUE(_dailySyncs.isEmpty());
    QSignalSpy finished(state.get(), &HomeState::loadingFinished);
    state->_loadData();
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    EXPECT_EQ(_dailySyncs.size(), 1);
    state->setSkin(VersoSkin::vintageBrown); // unchanged
    state->setSkin(VersoSkin::inkAsh);
    // Only the change to inkAsh triggers a second sync; setting the unchanged skin adds none.
    EXPECT_EQ(_dailySyncs.size(), 2);
}

static PoemList poemsWithIds(const QStringList &ids)
{
    // Makes poems that carry only an id, which is enough for the corpus size and version checks.
    PoemList poems;
    for (const QString &id : ids) {
        Poem poem;
        poem.id = id;
        poems.append(poem);
    }
    return poems;
}

TEST_F(HomeStateTest, CachedCorpusAndVersion)
{
    // A non-empty cached corpus replaces the bundled one and brings its version. An empty one is
    // ignored, and cancelled reads fall back to the bundled corpus and version. The index size
    // always follows the corpus.
    const struct {
        const char *name;
        bool cancel;
        std::optional<PoemList> cached;
        QString version;
        qsizetype poems;
        QString expectedVersion;
    } cases[] = {
        {"a cached corpus replaces the built-in one", false,
         poemsWithIds({QStringLiteral("ota1"), QStringLiteral("ota2")}),
         QStringLiteral("2024.5"), 2, QStringLiteral("2024.5")},
        {"an empty cached corpus falls back", false, PoemList{}, QStringLiteral("bundled"), 10,
         QStringLiteral("bundled")},
        {"cancelled reads fall back", true, std::nullopt, QString(), 10, QStringLiteral("bundled")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto state = makeState();
        // Produces a future of the given value's type that is started, cancelled and finished
        // without a result.
        auto cancelled = [](auto value) {
            QFutureInterface<decltype(value)> interface;
            interface.reportStarted();
            interface.cancel();
            interface.reportFinished();
            return interface.future();
        };
        if (c.cancel) {
            // The hooks capture by reference; they are called only within this iteration, while c
            // and cancelled are still alive.
            state->hooks().loadCachedPoems = [&] { return cancelled(std::optional<PoemList>()); };
            state->hooks().getSavedVersion = [&] { return cancelled(QString()); };
        } else {
            state->hooks().loadCachedPoems = [&] { return QtFuture::makeReadyFuture(c.cached); };
            state->hooks().getSavedVersion = [&] { return QtFuture::makeReadyFuture(c.version); };
        }
        QSignalSpy finished(state.get(), &HomeState::loadingFinished);
        state->_loadData();
        ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
        EXPECT_EQ(state->poems().size(), c.poems);
        EXPECT_EQ(state->corpusVersion(), c.expectedVersion);
        EXPECT_EQ(state->searchIndex().size(), c.poems);
    }
}

// A desktop reader has no start address: a working directory that happens to contain a
// folder named "app" chooses neither the locale nor the poem.
TEST_F(HomeStateTest, TheWorkingDirectoryChoosesNoRoute)
{
    QTemporaryDir folder;
    // The folder app/ar/p4 has the shape of a route with locale ar and poem p4.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("app/ar/p4")));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.filePath(QStringLiteral("app/ar/p4"))));
    // The application base address stays empty even from inside that folder.
    EXPECT_TRUE(DeepLinks::applicationBaseAddress().isEmpty());

    HomeState state(&_clock, &_messenger);
    state.hooks().preferredLanguages = [] { return QStringList{QStringLiteral("en-GB")}; };
    state.hooks().currentLocale = [] { return QStringLiteral("en-GB"); };
    QSignalSpy finished(&state, &HomeState::loadingFinished);
    state._loadData();
    EXPECT_TRUE(finished.count() == 1 || finished.wait(5000));
    // The previous directory is restored right after loading, before any check.
    QDir::setCurrent(previous);
    // The load falls back to the system language en and the first poem, p1.
    EXPECT_EQ(state.activeLocale().code, QStringLiteral("en"));
    EXPECT_EQ(currentId(state), QStringLiteral("p1"));
}

// A start-up asset that is missing, damaged or not a file keeps the progress indicator
// and names the file in one plain sentence, in the system's language.
TEST_F(HomeStateTest, ABrokenStartUpAssetIsNamedOnTheLoadingScreen)
{
    // The cases damage the assets in four ways: a missing file, an array of records with no
    // fields, truncated JSON and an empty locale list. The sentence follows the system language:
    // zh-Hant-TW gets the Chinese one, while en-GB and de-DE get the English one.
    const struct {
        const char *name;
        const char *asset;
        const char *damage; // replaces the file's content; nullptr removes it
        QStringList languages;
        const char *sentenceStart;
    } cases[] = {
        {"missing corpus", "assets/data/poems_corpus.json", nullptr, {QStringLiteral("en-GB")}, "The file "},
        {"corpus of empty records", "assets/data/poems_corpus.json", "[{},{}]", {QStringLiteral("en-GB")},
         "The file "},
        {"lexicon that is not JSON", "assets/data/char_lexicon.json", "{\"月\":", {QStringLiteral("zh-Hant-TW")},
         "无法读取文件 "},
        {"empty locale list", "assets/i18n/locales_30.json", "[]", {QStringLiteral("de-DE")}, "The file "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        for (const char *asset : {"assets/data/poems_corpus.json", "assets/data/char_lexicon.json",
                                  "assets/i18n/locales_30.json"}) {
            const QString target = data.filePath(QString::fromUtf8(asset));
            QDir().mkpath(QFileInfo(target).absolutePath());
            ASSERT_TRUE(QFile::copy(test::fixturePath(QStringLiteral("home/") + QString::fromUtf8(asset)), target));
        }
        const QString broken = data.filePath(QString::fromUtf8(c.asset));
        // Removing the copy first makes the damaged file a new one, so the copy's permissions do
        // not affect the write.
        QFile::remove(broken);
        if (c.damage) {
            QFile file(broken);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.damage);
        }
        qputenv("VERSO_DATA_DIR", data.path().toUtf8());

        auto state = makeState(c.languages);
        QSignalSpy changed(state.get(), &HomeState::changed);
        QSignalSpy finished(state.get(), &HomeState::loadingFinished);
        // Before loading there is no failure text.
        EXPECT_TRUE(state->loadFailureText().isEmpty());
        state->_loadData();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !state->loadFailure().isEmpty(); }, 5000));
        EXPECT_TRUE(state->loading());
        // The load never finishes; the single change names the path, and loading stays on.
        EXPECT_EQ(finished.count(), 0);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(state->loadFailure(), broken);
        const QString sentence = state->loadFailureText();
        EXPECT_TRUE(sentence.startsWith(QString::fromUtf8(c.sentenceStart))) << sentence.toStdString();
        EXPECT_TRUE(sentence.contains(broken));
        // The sentence stays on one line and contains the full path.
        EXPECT_FALSE(sentence.contains(QLatin1Char('\n')));
    }
    // Points the data folder back at the fixture assets.
    qputenv("VERSO_DATA_DIR", test::fixturePath(QStringLiteral("home")).toUtf8());
}

TEST_F(HomeStateTest, NarrowBookmarksListInCorpusOrderAndSkipUnknownIds)
{
    // The bookmarks are saved out of corpus order and include an id that no poem has.
    save({.bookmarks = {QStringLiteral("p9"), QStringLiteral("gone"), QStringLiteral("p2"), QStringLiteral("p5")}});
    auto state = loadedState();
    QStringList ids;
    // Indexes come in corpus order, p2, p5, p9, and skip gone, which still counts as bookmarked.
    for (const qsizetype i : state->bookmarkedPoemIndexes())
        ids.append(state->poems().at(i).id);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("p2"), QStringLiteral("p5"), QStringLiteral("p9")}));
    EXPECT_TRUE(state->isBookmarked(QStringLiteral("gone"))) << "an unknown id stays in the set";
    // Toggling the three known ids removes them; gone stays in the set but is never listed.
    for (const QString &id : {QStringLiteral("p2"), QStringLiteral("p5"), QStringLiteral("p9")})
        state->toggleBookmark(id);
    EXPECT_TRUE(state->bookmarkedPoemIndexes().isEmpty());
}

TEST_F(HomeStateTest, NarrowMetaTagOpensTheLibraryOnTheNarrowedListAndChipsKeepTheSelection)
{
    auto state = loadedState();
    state->chooseFilteredPoem(3);
    QSignalSpy changes(state.get(), &HomeState::fieldsChanged);
    // With the fourth poem chosen, opening the library on a theme does three things in one
    // fieldsChanged: it sets the filter, resets the selection to 0 and switches to tab 1. The
    // narrowed list starts with p3.
    state->openLibraryFiltered(screen_texts::FilterKind::theme, QStringLiteral("山水田园"));
    ASSERT_EQ(changes.count(), 1) << "one change";
    EXPECT_EQ(state->themeFilter(), QStringLiteral("山水田园"));
    EXPECT_EQ(state->selectedIndex(), 0);
    EXPECT_EQ(state->mobileTab(), 1);
    EXPECT_EQ(currentId(*state), QStringLiteral("p3"));

    // Deleting a chip in the library keeps the index (clamped when used), where the
    // desktop's chip goes back to the first entry.
    state->chooseFilteredPoem(3);
    // Position 3 in the theme list lands on p9.
    EXPECT_EQ(currentId(*state), QStringLiteral("p9"));
    state->removeCategoryFilter(screen_texts::FilterKind::theme);
    // Removing the theme keeps index 3, which in the full list is p4.
    EXPECT_EQ(state->selectedIndex(), 3);
    EXPECT_FALSE(state->themeFilter().has_value());
    EXPECT_EQ(currentId(*state), QStringLiteral("p4"));
    changes.clear();
    // No author filter is set, so removing it emits nothing.
    state->removeCategoryFilter(screen_texts::FilterKind::author);
    EXPECT_EQ(changes.count(), 0) << "nothing to remove, nothing changes";
}

TEST_F(HomeStateTest, NarrowFontSizeStepsByOneWithin13AndAHalfAnd20)
{
    auto state = loadedState();
    EXPECT_DOUBLE_EQ(state->mobileFontSize(), 15.5);
    const struct {
        int direction;
        int presses;
        double from;
        double size;
        double appreciation;
    } cases[] = {
        {+1, 5, 15.5, 20, 19.5}, {+1, 4, 15.5, 19.5, 19}, {-1, 2, 15.5, 13.5, 13.5},
        {-1, 5, 15.5, 13.5, 13.5}, {-1, 1, 20, 19, 18.5},
    };
    // Each press moves one point within 13.5 to 20. The expected appreciation size is half a point
    // below the mobile size and never under 13.5. For example, 15.5 up four times gives 19.5 and
    // 19, while two steps down from 15.5 already reach the floor, 13.5.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.direction << " x" << c.presses);
        state->setMobileFontSize(c.from);
        for (int i = 0; i < c.presses; ++i)
            state->stepMobileFontSize(c.direction);
        EXPECT_DOUBLE_EQ(state->mobileFontSize(), c.size);
        EXPECT_DOUBLE_EQ(mobileAppreciationFontSize(state->mobileFontSize()), c.appreciation);
    }
}
