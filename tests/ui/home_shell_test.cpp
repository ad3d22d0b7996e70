// The first window, offscreen: a progress indicator while loading, then the poem; the
// arrangement follows width and mini mode; the library's search and era chips drive the
// list.
#include "app/desktop/library_sidebar.h"
#include "app/desktop/poem_card.h"
#include "app/desktop/poem_view.h"
#include "app/home_shell.h"
#include "app/narrow/narrow_read_view.h"
#include "app/narrow/narrow_shell.h"
#include "app/mini/mini_window.h"
#include "core/services/prefs_service.h"
#include "core/state/home_state.h"
#include "support/qt_printers.h"
#include "support/test_paths.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace verso;

// The fixture prepares data, home root and preference store but builds no shell; each test calls
// shownShell, optionally with launch arguments.
class HomeShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("VERSO_DATA_DIR", test::fixturePath(QStringLiteral("home")).toUtf8());
        qputenv("VERSO_HOME_ROOT", _home.path().toUtf8());
        LocalPrefs::setStorePath(_home.filePath(QStringLiteral("prefs.sqlite")));
        LocalPrefs::saveLocaleCode(QStringLiteral("zh-CN"));
    }
    void TearDown() override
    {
        LocalPrefs::setStorePath(QString());
        qunsetenv("VERSO_DATA_DIR");
        qunsetenv("VERSO_HOME_ROOT");
    }

    // Right after show, the arrangement must still be loading; the helper then waits up to ten
    // seconds for loading to finish. It uses EXPECT rather than ASSERT because gtest's ASSERT
    // macros only work in functions returning void.
    std::unique_ptr<HomeShell> shownShell(const QStringList &arguments = {})
    {
        auto shell = std::make_unique<HomeShell>(arguments, &_clock);
        shell->resize(1200, 800);
        shell->show();
        EXPECT_EQ(shell->arrangement(), QStringLiteral("loading"));
        QSignalSpy finished(shell->state(), &HomeState::loadingFinished);
        EXPECT_TRUE(finished.wait(10000));
        return shell;
    }

    // Declared before any shell a test creates, the temporary directory and the clock outlive it.
    QTemporaryDir _home;
    ManualClock _clock;
};

// The title on screen: the poem card's in the wide arrangement, else the reading tab's.
QString shownTitle(const HomeShell &shell)
{
    // The mini arrangement has no title here, so it gives an empty string; the mini window's own
    // title is read directly.
    if (shell.arrangement() == QStringLiteral("wide"))
        return shell.poemCard()->titleText();
    return shell.arrangement() == QStringLiteral("narrow") ? shell.narrowShell()->readView()->titleText() : QString();
}

TEST_F(HomeShellTest, ShowsLoadingThenThePoem)
{
    auto shell = shownShell();
    EXPECT_EQ(shell->arrangement(), QStringLiteral("wide"));
    PoemCard *poem = shell->poemCard();
    EXPECT_TRUE(poem->isVisible());
    EXPECT_EQ(poem->titleText(), QStringLiteral("静夜思"));
    EXPECT_EQ(poem->poemView()->plainText().split(QLatin1Char('\n')).size(), 4);
    EXPECT_TRUE(poem->poemView()->plainText().startsWith(QStringLiteral("床前明月光，")));
    EXPECT_TRUE(poem->bylineText().contains(QStringLiteral("李白")));
    EXPECT_TRUE(shell->windowTitle().startsWith(QStringLiteral("静夜思 · ")));
    EXPECT_EQ(shell->sidebar()->resultList()->model()->rowCount(), 10);
}

// At 700 wide the shell turns narrow; the wait covers the poem view becoming visible. Mini mode
// overrides width, a poem chosen there (index 8, 山居秋暝) is still shown after returning to a wide
// window.
TEST_F(HomeShellTest, ArrangementFollowsWidthAndMiniMode)
{
    auto shell = shownShell();
    shell->resize(700, 800);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shell->poemView() && shell->poemView()->isVisible(); }, 5000));
    EXPECT_EQ(shell->arrangement(), QStringLiteral("narrow"));
    EXPECT_EQ(shownTitle(*shell), QStringLiteral("静夜思"));
    shell->state()->_toggleMiniWindowMode(true);
    EXPECT_EQ(shell->arrangement(), QStringLiteral("mini"));
    shell->state()->chooseFilteredPoem(8);
    EXPECT_EQ(shell->miniWindow()->titleText(), QStringLiteral("山居秋暝"));
    EXPECT_EQ(shell->miniWindow()->lineTexts().size(), 4);
    shell->state()->_toggleMiniWindowMode(false);
    shell->resize(1000, 800);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return shell->arrangement() == u"wide" && (!shell->poemView() || shell->poemView()->isVisible());
    }, 5000));
    EXPECT_EQ(shell->arrangement(), QStringLiteral("wide"));
    EXPECT_EQ(shownTitle(*shell), QStringLiteral("山居秋暝"));
}

// Typed text waits for the debounce; 140 ms on the manual clock lets it run, and the first of the
// five matches, 明月, becomes the shown poem.
TEST_F(HomeShellTest, SearchFieldAndEraChipsDriveTheList)
{
    auto shell = shownShell();
    QListView *list = shell->sidebar()->resultList();
    // Typed text, as an input method delivers it.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("明月"));
    QCoreApplication::sendEvent(shell->sidebar()->searchField(), &typed);
    EXPECT_EQ(list->model()->rowCount(), 10); // still debouncing
    _clock.advance(140);
    EXPECT_EQ(list->model()->rowCount(), 5);
    EXPECT_EQ(shownTitle(*shell), QStringLiteral("明月"));
    // A row click selects that poem.
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(shownTitle(*shell), QStringLiteral("水调歌头"));

    // Clearing the field restores the ten rows without advancing the clock; the 宋金 era chip then
    // leaves one row, 水调歌头.
    shell->sidebar()->searchField()->clear();
    EXPECT_EQ(list->model()->rowCount(), 10);
    for (QAbstractButton *chip : shell->sidebar()->findChildren<QAbstractButton *>())
        if (chip->property("era").toString() == QStringLiteral("宋金"))
            chip->click();
    EXPECT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(shownTitle(*shell), QStringLiteral("水调歌头"));
}

TEST_F(HomeShellTest, LaunchArgumentOpensThePoem)
{
    auto shell = shownShell({QStringLiteral("verso://poem/chun-xiao")});
    EXPECT_EQ(shownTitle(*shell), QStringLiteral("春晓"));
}

TEST_F(HomeShellTest, CategoryFilterChipsAndScopeChips)
{
    auto shell = shownShell();
    HomeState *state = shell->state();
    // With an empty property name, every visible sidebar button is returned; otherwise only those
    // carrying that property.
    auto buttons = [&](const char *property) {
        QList<QAbstractButton *> found;
        for (QAbstractButton *b : shell->sidebar()->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(shell.get()) && (!*property || b->property(property).isValid()))
                found.append(b);
        return found;
    };
    EXPECT_TRUE(buttons("scope").isEmpty()); // no search, no scope chips
    state->setEraFilter(QStringLiteral("唐五代"));
    state->setThemeFilter(QStringLiteral("山水田园"));
    state->setAuthorFilter(QStringLiteral("王维"));
    EXPECT_EQ(shell->sidebar()->resultList()->model()->rowCount(), 1);
    QAbstractButton *authorChip = nullptr;
    QAbstractButton *clearChip = nullptr;
    int filterChips = 0;
    for (QAbstractButton *b : buttons("")) {
        if (b->property("filterKind").isValid()) {
            ++filterChips;
            if (b->text().contains(QStringLiteral("王维")))
                authorChip = b;
        } else if (b->objectName() == QStringLiteral("clearFiltersChip")) {
            clearChip = b;
        }
    }
    // Era, theme and author are set, but only two removable chips appear, theme and author, so the
    // era is not shown as one of them.
    EXPECT_EQ(filterChips, 2);
    ASSERT_NE(authorChip, nullptr);
    authorChip->click();
    EXPECT_FALSE(state->authorFilter().has_value());
    EXPECT_TRUE(state->themeFilter().has_value());
    // Without the author filter, the era and theme filters together leave three rows.
    EXPECT_EQ(shell->sidebar()->resultList()->model()->rowCount(), 3);
    ASSERT_NE(clearChip, nullptr);
    // The chips are made anew for the remaining filter.
    for (QAbstractButton *b : buttons(""))
        if (b->objectName() == QStringLiteral("clearFiltersChip"))
            b->click();
    EXPECT_FALSE(state->themeFilter().has_value());
    EXPECT_EQ(state->eraFilter(), QStringLiteral("唐五代"));

    // After a debounced search for 王, three scope chips appear; the third is the author scope,
    // which leaves one row.
    state->_onSearchChanged(QStringLiteral("王"));
    _clock.advance(140);
    const QList<QAbstractButton *> scopes = buttons("scope");
    ASSERT_EQ(scopes.size(), 3);
    scopes.at(2)->click();
    EXPECT_EQ(state->searchScope(), QStringLiteral("author"));
    EXPECT_EQ(shell->sidebar()->resultList()->model()->rowCount(), 1);
}
