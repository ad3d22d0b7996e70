// The library list model follows the state: a new filtered list resets it once, a new
// current poem or bookmark announces only that, and a change that leaves the list alone
// does not touch it.
#include "app/desktop/poem_list_model.h"
#include "core/services/prefs_service.h"
#include "core/state/home_state.h"
#include "support/test_paths.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace verso;

// Drives a bare HomeState with no shell, over the same fixture data and a temporary preference
// store, with a list model refreshed on every state change.
class PoemListModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("VERSO_DATA_DIR", test::fixturePath(QStringLiteral("home")).toUtf8());
        qputenv("VERSO_HOME_ROOT", _home.path().toUtf8());
        LocalPrefs::setStorePath(_home.filePath(QStringLiteral("prefs.sqlite")));
        LocalPrefs::saveLocaleCode(QStringLiteral("zh-CN"));
        QSignalSpy finished(&_state, &HomeState::loadingFinished);
        _state._loadData();
        ASSERT_TRUE(finished.wait(10000));
        // The model is filled once by hand before the connection, so every case starts from a full
        // list.
        _model.refresh();
        // From here every change signal calls refresh, and the cases check whether refresh then
        // resets, announces a role or stays silent.
        QObject::connect(&_state, &HomeState::changed, &_model, &PoemListModel::refresh);
    }
    void TearDown() override
    {
        LocalPrefs::setStorePath(QString());
        qunsetenv("VERSO_DATA_DIR");
        qunsetenv("VERSO_HOME_ROOT");
    }

    QTemporaryDir _home;
    ManualClock _clock;
    // Declared after _clock and before _model, so the model's state and the state's clock outlive
    // their users.
    HomeState _state{&_clock};
    PoemListModel _model{&_state};
};

TEST_F(PoemListModelTest, ResetsOnceForANewListAndOnlyThen)
{
    ASSERT_GT(_model.rowCount(), 3);
    // The cases run in order on the same state, so the era filter from "era chip" is still set
    // during the search. "all eras again" then clears it.
    const struct {
        const char *name;
        std::function<void(HomeState &, ManualClock &)> act;
        int resets;
        QList<int> changedRoles; // roles announced by dataChanged, in order
    } cases[] = {
        {"toggle unrelated to the list", [](HomeState &s, ManualClock &) { s.setShowPhonetic(!s.showPhonetic()); }, 0, {}},
        {"another poem chosen", [](HomeState &s, ManualClock &) { s.chooseFilteredPoem(2); }, 0,
         {PoemListModel::CurrentRole, PoemListModel::CurrentRole}},
        {"bookmark", [](HomeState &s, ManualClock &) { s.toggleBookmark(s.currentPoem()->id); }, 0,
         {PoemListModel::BookmarkedRole}},
        {"era chip", [](HomeState &s, ManualClock &) { s.setEraFilter(QStringLiteral("唐五代")); }, 1, {}},
        {"search committed",
         [](HomeState &s, ManualClock &c) {
             s._onSearchChanged(QStringLiteral("明月"));
             c.advance(HomeState::kSearchDebounceMs);
         },
         1, {}},
        {"typing before the debounce", [](HomeState &s, ManualClock &) { s._onSearchChanged(QStringLiteral("月")); }, 0, {}},
        {"all eras again", [](HomeState &s, ManualClock &) { s.setEraFilter(HomeState::kAllEras); }, 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh spies for each case, so counts do not carry over between cases.
        QSignalSpy resets(&_model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy changes(&_model, &QAbstractItemModel::dataChanged);
        c.act(_state, _clock);
        EXPECT_EQ(resets.size(), c.resets);
        QList<int> roles;
        // Argument 2 of dataChanged is the role list. The roles of all signals are flattened in
        // order, so "another poem chosen" yields CurrentRole twice.
        for (const QList<QVariant> &change : changes)
            for (int role : change.at(2).value<QList<int>>())
                roles << role;
        EXPECT_EQ(roles, c.changedRoles);
    }
}
