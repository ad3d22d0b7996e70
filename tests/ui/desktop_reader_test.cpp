// The wide reader driven through its real widgets on the offscreen platform: the sidebar
// (list, search, chips, footer, keyboard), the toolbar (toggles, bookmark, appearance,
// skins, recitation menu), the theme (a skin change recolours, Arabic mirrors the
// arrangement) and what a screen reader is told.
#include "app/desktop/library_sidebar.h"
#include "app/desktop/poem_card.h"
#include "app/desktop/poem_list_model.h"
#include "app/desktop/top_toolbar.h"
#include "app/home_shell.h"
#include "app/kit/chips.h"
#include "app/kit/poem_text_view.h"
#include "core/services/prefs_service.h"
#include "core/state/home_state.h"
#include "core/state/verso_app_state.h"
#include "support/qt_printers.h"
#include "support/queued_steps.h"
#include "support/test_paths.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace verso;

namespace {

// Each test builds a fresh wide shell over the "home" fixture, with its preferences in a per-test
// temporary store and pinned to zh-CN, the rice paper skin and light appearance, so the colours,
// tooltips and counts the tests compare start from the same state.
class DesktopReaderTest : public ::testing::Test {
protected:
    // The data directory, the store path and the saved choices are put in place before the shell
    // is constructed, so the shell starts from them rather than from whatever an earlier test left
    // behind.
    void SetUp() override
    {
        qputenv("VERSO_DATA_DIR", test::fixturePath(QStringLiteral("home")).toUtf8());
        LocalPrefs::setStorePath(_home.filePath(QStringLiteral("prefs.sqlite")));
        LocalPrefs::saveLocaleCode(QStringLiteral("zh-CN"));
        LocalPrefs::saveSkin(VersoSkin::ricePaper);
        LocalPrefs::saveAppearanceMode(VersoAppearanceMode::light);
        // The shell gets the manual clock, so debounced searches run only when a test calls
        // _clock.advance; until then the list keeps its old rows.
        shell = std::make_unique<HomeShell>(QStringList(), &_clock);
        shell->resize(1280, 820);
        shell->show();
        QSignalSpy finished(shell->state(), &HomeState::loadingFinished);
        ASSERT_TRUE(finished.wait(10000));
        // The flag is checked first because the signal may already have fired before a spy could
        // connect, and waiting for it then would only time out.
        if (!shell->appState()->savedAppearanceLoaded()) {
            QSignalSpy applied(shell->appState(), &VersoAppState::savedAppearanceApplied);
            ASSERT_TRUE(applied.wait(10000));
        }
        ASSERT_EQ(shell->arrangement(), QStringLiteral("wide"));
    }
    // The shell is destroyed before the store path is cleared, so its whole lifetime stays on the
    // temporary store; the unset variable keeps the fixture data from leaking into other tests.
    void TearDown() override
    {
        shell.reset();
        LocalPrefs::setStorePath(QString());
        qunsetenv("VERSO_DATA_DIR");
    }

    HomeState *state() const { return shell->state(); }
    LibrarySidebar *sidebar() const { return shell->sidebar(); }
    TopToolbar *toolbar() const { return shell->toolbar(); }
    QListView *list() const { return sidebar()->resultList(); }
    int rows() const { return list()->model()->rowCount(); }
    QString title() const { return shell->poemCard()->titleText(); }
    QString footer() const { return sidebar()->footer()->text(); }
    // Only direct children that are not hidden are counted, so the sizes the tests compare match
    // what is on screen.
    QList<Chip *> filterChips() const
    {
        QList<Chip *> shown;
        for (Chip *chip : sidebar()->filterChips()->findChildren<Chip *>(Qt::FindDirectChildrenOnly))
            if (!chip->isHidden())
                shown.append(chip);
        return shown;
    }
    // Removable filter chips carry a filterKind property and the clear chip does not, so this
    // returns the first removable chip whose label contains the text, or nullptr if none does.
    Chip *inputChip(const QString &containing) const
    {
        for (Chip *chip : filterChips())
            if (chip->property("filterKind").isValid() && chip->label().contains(containing))
                return chip;
        return nullptr;
    }
    // The row is scrolled into view first, because the visual rect of an off-screen row lies
    // outside the viewport and a click there would miss it.
    void clickRow(int row)
    {
        list()->scrollTo(list()->model()->index(row, 0));
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // grab() returns an image in device pixels, so the logical point is scaled: at a ratio of 2,
    // the point (10, 20) reads the pixel at (20, 40).
    static QColor pixel(QWidget *widget, QPoint at)
    {
        return widget->grab().toImage().pixelColor(at * widget->devicePixelRatioF());
    }

    // Members are destroyed in reverse order, so the shell goes before the clock and the directory
    // it points to or stores into.
    QTemporaryDir _home;
    ManualClock _clock;
    std::unique_ptr<HomeShell> shell;
};

// The fixture library lists ten poems, and row 2 is 春晓; only the clicked row reports CurrentRole
// true afterwards.
TEST_F(DesktopReaderTest, AClickOnAnEntryShowsThePoemAndTitlesTheWindow)
{
    EXPECT_EQ(rows(), 10);
    EXPECT_TRUE(footer().endsWith(QStringLiteral(" · 10/10"))) << footer().toStdString();
    clickRow(2);
    EXPECT_EQ(title(), QStringLiteral("春晓"));
    EXPECT_TRUE(shell->windowTitle().startsWith(QStringLiteral("春晓 · "))) << shell->windowTitle().toStdString();
    EXPECT_EQ(list()->model()->index(2, 0).data(PoemListModel::CurrentRole), QVariant(true));
    EXPECT_EQ(list()->model()->index(0, 0).data(PoemListModel::CurrentRole), QVariant(false));
}

TEST_F(DesktopReaderTest, TypingSearchesAfterTheDebounceAndCountsInTheFooter)
{
    // An input method delivers the text at once.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("明月"));
    QCoreApplication::sendEvent(sidebar()->searchField(), &typed);
    EXPECT_EQ(rows(), 10) << "the list waits for the debounce";
    // Scope chips are hidden until a search has actually run, so they are still hidden while the
    // debounce is pending.
    EXPECT_FALSE(sidebar()->scopeChips().first()->isVisibleTo(shell.get()));
    // Advancing by exactly the debounce interval is enough for the search to run: five of the ten
    // poems contain 明月.
    _clock.advance(HomeState::kSearchDebounceMs);
    EXPECT_EQ(rows(), 5);
    EXPECT_TRUE(footer().endsWith(QStringLiteral(" · 5/10"))) << footer().toStdString();
    EXPECT_TRUE(sidebar()->scopeChips().first()->isVisibleTo(shell.get()));
    // Entries show the matched line while searching.
    QStringList snippets;
    for (int row = 0; row < rows(); ++row)
        snippets.append(list()->model()->index(row, 0).data(PoemListModel::SnippetRole).toString());
    EXPECT_TRUE(snippets.contains(QStringLiteral("• 床前明月光，"))) << snippets.join(QLatin1Char('|')).toStdString();

    // Escape empties the field and the list comes back at once.
    sidebar()->searchField()->setFocus();
    // Clearing the field does not wait for the debounce: the full list and the 10/10 footer are
    // back without the clock being advanced.
    QTest::keyClick(sidebar()->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(sidebar()->searchField()->text().isEmpty());
    EXPECT_EQ(rows(), 10);
    EXPECT_TRUE(footer().endsWith(QStringLiteral(" · 10/10")));
}

// Setting the theme and then removing it leaves only the author filter, which gives two rows and
// two visible chips.
TEST_F(DesktopReaderTest, CategoryFilterChipsAppearNarrowAndDelete)
{
    EXPECT_TRUE(sidebar()->filterChips()->isHidden());
    // What the poem card's author and theme chips do.
    state()->setAuthorFilter(QStringLiteral("李白"));
    state()->setThemeFilter(QStringLiteral("山水田园"));
    state()->setThemeFilter(std::nullopt);
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(sidebar()->filterChips()->isHidden());
    Chip *author = inputChip(QStringLiteral("李白"));
    ASSERT_NE(author, nullptr);
    EXPECT_EQ(author->label(), QStringLiteral("作者: 李白"));
    EXPECT_EQ(author->accessibleName(), author->label());
    ASSERT_EQ(filterChips().size(), 2); // the author chip and the clear chip

    // Removing the author chip drops only that filter; the era filter stays, and it alone gives
    // five rows.
    state()->setEraFilter(QStringLiteral("唐五代"));
    author->click();
    EXPECT_FALSE(state()->authorFilter().has_value());
    EXPECT_EQ(state()->eraFilter(), QStringLiteral("唐五代")) << "deleting a chip keeps the era";
    EXPECT_EQ(rows(), 5);

    // The clear chip clears dynasty and emotion, but the row count stays at five, the count of the
    // era filter alone, so the era is not one of the filters it clears.
    state()->setDynastyFilter(QStringLiteral("唐五代"));
    state()->setEmotionFilter(QStringLiteral("思乡"));
    Chip *clear = sidebar()->filterChips()->findChild<Chip *>(QStringLiteral("clearFiltersChip"));
    ASSERT_NE(clear, nullptr);
    clear->click();
    EXPECT_FALSE(state()->dynastyFilter() || state()->emotionFilter());
    EXPECT_TRUE(sidebar()->filterChips()->isHidden());
    EXPECT_EQ(rows(), 5);
}

// The 宋金 era holds one poem, which becomes the shown one; clicking a chosen era chip again leaves
// it checked rather than unchecking it.
TEST_F(DesktopReaderTest, EraAndScopeChipsAreCheckedChoices)
{
    Chip *song = nullptr;
    for (Chip *chip : sidebar()->eraChips())
        if (chip->property("era").toString() == QStringLiteral("宋金"))
            song = chip;
    ASSERT_NE(song, nullptr);
    song->click();
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(song->isChecked());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(song);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().checkable);
    EXPECT_TRUE(accessible->state().checked);
    EXPECT_EQ(title(), QStringLiteral("水调歌头"));
    // Choosing it again keeps it chosen.
    song->click();
    EXPECT_TRUE(song->isChecked());

    // The search is set through the state and then debounced; scope chip 2 is the author scope,
    // and it narrows the 王 results to one row.
    state()->setEraFilter(HomeState::kAllEras);
    state()->_onSearchChanged(QStringLiteral("王"));
    _clock.advance(HomeState::kSearchDebounceMs);
    sidebar()->scopeChips().at(2)->click();
    EXPECT_EQ(state()->searchScope(), QStringLiteral("author"));
    EXPECT_TRUE(sidebar()->scopeChips().at(2)->isChecked());
    EXPECT_FALSE(sidebar()->scopeChips().at(0)->isChecked());
    EXPECT_EQ(rows(), 1);
}

// Down from the search field moves focus into the list, and two more Downs move from row 0 to row
// 2 without opening it; only Return opens 春晓.
TEST_F(DesktopReaderTest, KeyboardFindsMovesAndOpens)
{
    QTest::keyClick(shell.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(sidebar()->searchField()->hasFocus());
    QTest::keyClick(sidebar()->searchField(), Qt::Key_Down);
    EXPECT_TRUE(list()->hasFocus());
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(title(), QStringLiteral("静夜思")) << "moving does not open";
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(title(), QStringLiteral("春晓"));
    EXPECT_EQ(state()->selectedIndex(), 2);
}

TEST_F(DesktopReaderTest, ToolbarTogglesChangeTheStateAndReportCheckedState)
{
    // Each case pairs a chip with a reader of the state it drives, so one loop checks that a click
    // flips the state, the checked mark and the accessible checked flag together.
    struct Case {
        const char *name;
        Chip *chip;
        std::function<bool()> value;
    };
    const Case cases[] = {
        {"phonetic", toolbar()->phoneticChip(), [this] { return state()->showPhonetic(); }},
        {"cangjie", toolbar()->cangjieChip(), [this] { return state()->showCangjie(); }},
        {"vertical", toolbar()->verticalChip(), [this] { return state()->vertical(); }},
        {"recite", toolbar()->reciteChip(), [this] { return state()->reciteMode(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool before = c.value();
        EXPECT_EQ(c.chip->isChecked(), before);
        c.chip->click();
        EXPECT_EQ(c.value(), !before);
        EXPECT_EQ(c.chip->isChecked(), !before);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(c.chip)->state().checked, !before);
        EXPECT_FALSE(c.chip->accessibleName().isEmpty());
    }
    // The annotation toggles are saved; vertical and recite are not.
    EXPECT_EQ(LocalPrefs::loadAnnotationToggles().phonetic, std::optional<bool>(false));
    EXPECT_EQ(LocalPrefs::loadAnnotationToggles().cangjie, std::optional<bool>(true));
    // A toggle keeps the library list as it was.
    EXPECT_EQ(rows(), 10);
}

// The quick code chip shows only under the zh-HK locale with Cangjie on; turning Cangjie off hides
// the chip again without resetting useQuick.
TEST_F(DesktopReaderTest, QuickCodeChipOnlyInHongKongWithCangjie)
{
    EXPECT_TRUE(toolbar()->quickChip()->isHidden());
    for (const LocaleItem &item : state()->locales())
        if (item.code == u"zh-HK")
            state()->_switchLocale(item, false);
    state()->setShowCangjie(true);
    EXPECT_FALSE(toolbar()->quickChip()->isHidden());
    toolbar()->quickChip()->click();
    EXPECT_TRUE(state()->useQuick());
    toolbar()->cangjieChip()->click();
    EXPECT_TRUE(toolbar()->quickChip()->isHidden());
    EXPECT_TRUE(state()->useQuick()) << "hiding the chip keeps the choice";
}

// Row 1 is the poem with the id p2, which is the id the saved bookmark list must contain; the
// button's ligature switches between bookmark and bookmark_border as the mark is set and cleared.
TEST_F(DesktopReaderTest, BookmarkButtonTogglesTheListMark)
{
    clickRow(1);
    const QModelIndex entry = list()->model()->index(1, 0);
    EXPECT_EQ(entry.data(PoemListModel::BookmarkedRole), QVariant(false));
    EXPECT_FALSE(toolbar()->bookmarkButton()->isChecked());
    toolbar()->bookmarkButton()->click();
    EXPECT_EQ(entry.data(PoemListModel::BookmarkedRole), QVariant(true));
    EXPECT_TRUE(toolbar()->bookmarkButton()->isChecked());
    EXPECT_EQ(toolbar()->bookmarkButton()->ligature(), QStringLiteral("bookmark"));
    EXPECT_TRUE(LocalPrefs::loadBookmarks().contains(QStringLiteral("p2")));
    toolbar()->bookmarkButton()->click();
    EXPECT_EQ(entry.data(PoemListModel::BookmarkedRole), QVariant(false));
    EXPECT_EQ(toolbar()->bookmarkButton()->ligature(), QStringLiteral("bookmark_border"));
}

// The locale is switched to en first, so the test shows that the tooltips stay in Chinese. Each
// step checks the mode before clicking: light goes to dark, dark to system, and system back to
// light.
TEST_F(DesktopReaderTest, AppearanceButtonCyclesWithFixedChineseTooltips)
{
    IconButton *button = toolbar()->appearanceButton();
    struct Step {
        VersoAppearanceMode mode;
        const char *tooltip;
    };
    const Step steps[] = {
        {VersoAppearanceMode::light, "外观：浅色模式（点击切深色）"},
        {VersoAppearanceMode::dark, "外观：深色模式（点击跟随系统）"},
        {VersoAppearanceMode::system, "外观：跟随系统（点击切浅色）"},
    };
    for (const LocaleItem &item : state()->locales())
        if (item.code == u"en")
            state()->_switchLocale(item, false);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.tooltip);
        EXPECT_EQ(shell->appState()->appearanceMode(), step.mode);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(step.tooltip));
        EXPECT_EQ(button->accessibleName(), button->toolTip());
        button->click();
    }
}

// The sample point near the bottom middle of the sidebar reads its surface colour; after the skin
// change, the same point, the theme and each palette listed must already show the new skin.
TEST_F(DesktopReaderTest, ASkinChangeRecoloursEverythingAtOnce)
{
    const QColor ricePaper = QColor::fromRgba(paletteFor(VersoSkin::ricePaper).surface);
    EXPECT_EQ(pixel(sidebar(), {sidebar()->width() / 2, sidebar()->height() - 40}), ricePaper);
    Chip *celadon = nullptr;
    for (Chip *chip : toolbar()->skinChips())
        if (chip->property("skin").toInt() == skinIndex(VersoSkin::celadonScroll))
            celadon = chip;
    ASSERT_NE(celadon, nullptr);
    celadon->click();
    EXPECT_EQ(shell->theme().skin(), VersoSkin::celadonScroll);
    EXPECT_TRUE(celadon->isChecked());
    const VersoPalette &palette = paletteFor(VersoSkin::celadonScroll);
    EXPECT_EQ(shell->theme().color(Theme::Role::background), QColor::fromRgba(palette.background));
    EXPECT_EQ(pixel(sidebar(), {sidebar()->width() / 2, sidebar()->height() - 40}), QColor::fromRgba(palette.surface));
    EXPECT_EQ(LocalPrefs::loadSkin(), VersoSkin::celadonScroll);
    EXPECT_EQ(shell->palette().color(QPalette::Highlight), QColor::fromRgba(palette.accent)) << "shell";
    EXPECT_EQ(list()->palette().color(QPalette::Highlight), QColor::fromRgba(palette.accent)) << "list";
    EXPECT_EQ(sidebar()->palette().color(QPalette::Base), QColor::fromRgba(palette.surface)) << "sidebar";

    // Dark appearance draws with inkAsh and marks its chip.
    toolbar()->appearanceButton()->click(); // light -> dark
    EXPECT_EQ(shell->theme().skin(), VersoSkin::inkAsh);
    for (Chip *chip : toolbar()->skinChips())
        EXPECT_EQ(chip->isChecked(), chip->property("skin").toInt() == skinIndex(VersoSkin::inkAsh));
}

// The Arabic locale item is built by hand with rtl set. The queued steps are run before measuring,
// because the mirrored layout is only checked after they have run.
TEST_F(DesktopReaderTest, RightToLeftLocalesPutTheSidebarOnTheRight)
{
    const int ltrX = sidebar()->mapTo(shell.get(), QPoint()).x();
    EXPECT_EQ(ltrX, 0);
    LocaleItem arabic;
    arabic.code = QStringLiteral("ar");
    arabic.slug = QStringLiteral("ar");
    arabic.nativeName = QStringLiteral("العربية");
    arabic.rtl = true;
    state()->_switchLocale(arabic, false);
    test::runQueuedSteps();
    EXPECT_EQ(shell->layoutDirection(), Qt::RightToLeft);
    // Mirrored, the sidebar's right edge meets the shell's right edge. The first column then
    // differs from the surface (the hairline) and the last column matches it.
    EXPECT_EQ(sidebar()->mapTo(shell.get(), QPoint()).x() + sidebar()->width(), shell->width());
    // The hairline stands on the sidebar's left edge, facing the workspace.
    const QColor surface = QColor::fromRgba(paletteFor(VersoSkin::ricePaper).surface);
    EXPECT_NE(pixel(sidebar(), {0, sidebar()->height() / 2}), surface);
    EXPECT_EQ(pixel(sidebar(), {sidebar()->width() - 1, sidebar()->height() / 2}), surface);
    EXPECT_EQ(shell->theme().opticalScale(), 1.06);
    EXPECT_EQ(shell->theme().families().first(), QStringLiteral("VersoArabic"));
}

// The menu holds five entries: three dialects, translation and stop, with one separator. Choosing
// a dialect sets it in the state and saves it in the preferences.
TEST_F(DesktopReaderTest, RecitationMenuHasItsFiveEntries)
{
    QMenu *menu = toolbar()->recitationMenu();
    QStringList values;
    int separators = 0;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            ++separators;
        else
            values.append(action->data().toString());
    }
    EXPECT_EQ(values, (QStringList{QStringLiteral("dialect:zh-CN"), QStringLiteral("dialect:zh-TW"),
                                   QStringLiteral("dialect:zh-HK"), QStringLiteral("trans"), QStringLiteral("stop")}));
    EXPECT_EQ(separators, 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("CN · 晓晓普通话朗读原诗"));
    toolbar()->chooseRecitation(QStringLiteral("dialect:zh-TW"));
    EXPECT_EQ(state()->ttsDialect(), QStringLiteral("zh-TW"));
    EXPECT_EQ(LocalPrefs::loadTtsDialect(), std::optional<QString>(QStringLiteral("zh-TW")));
    toolbar()->chooseRecitation(QStringLiteral("stop"));
}

// Unnamed buttons are collected rather than failed one by one, so a single failure lists every
// object name missing an accessible name; each visible button must also accept Tab focus.
TEST_F(DesktopReaderTest, EveryControlHasANameAndTabReachesIt)
{
    QStringList unnamed;
    for (QAbstractButton *button : shell->findChildren<QAbstractButton *>()) {
        // A line edit's icon buttons are its actions, named through the field.
        if (!button->isVisibleTo(shell.get()) || qobject_cast<QLineEdit *>(button->parentWidget()))
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
        if (name.isEmpty())
            unnamed.append(button->objectName());
        EXPECT_NE(button->focusPolicy() & Qt::TabFocus, 0) << button->objectName().toStdString();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(toolbar()->bookmarkButton())->text(QAccessible::Name),
              QStringLiteral("收藏"));
    EXPECT_FALSE(sidebar()->searchField()->accessibleName().isEmpty());
}

// The spies count model resets and field changes. The two toggles each send one change tagged
// Annotations and no reset, while each era change resets the list.
TEST_F(DesktopReaderTest, AToggleDoesNotResetTheListAndAFilterDoesNotRedrawThePoem)
{
    QSignalSpy resets(list()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy fields(state(), &HomeState::fieldsChanged);
    toolbar()->verticalChip()->click();
    toolbar()->phoneticChip()->click();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(fields.count(), 2);
    EXPECT_EQ(fields.at(0).at(0).value<HomeChanges>(), HomeChanges(HomeChange::Annotations));

    // The current poem stays the first entry: the filter change names no selection change.
    state()->setEraFilter(QStringLiteral("唐五代"));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(fields.last().at(0).value<HomeChanges>(), HomeChanges(HomeChange::Filters));
    // This one makes another poem current.
    state()->setEraFilter(QStringLiteral("宋金"));
    EXPECT_EQ(fields.last().at(0).value<HomeChanges>(), HomeChange::Filters | HomeChange::Selection);
}

} // namespace
