// The narrow arrangement on the real shell, offscreen at 420×860 and 650×900: the
// navigation bar and Ctrl+1…4, the library tab opening the reading tab, the narrow cells'
// masking, reveal keys and tap pairing, right-to-left columns, A+ stopping at 20, the
// bookmarks tab in corpus order, the settings tab, zh-HK defaults, and resizing across 900
// both ways keeping the state (with a recitation running against the real service).
#include "app/desktop/library_sidebar.h"
#include "app/desktop/poem_card.h"
#include "app/desktop/poem_view.h"
#include "app/kit/chips.h"
#include "app/kit/karaoke_text.h"
#include "app/kit/plain_label.h"
#include "app/kit/round_icon_button.h"
#include "app/kit/section_audio_controls.h"
#include "app/kit/tonal_button.h"
#include "app/narrow/narrow_bookmarks_view.h"
#include "app/narrow/narrow_inspector_body.h"
#include "app/narrow/narrow_library_view.h"
#include "app/narrow/narrow_read_view.h"
#include "app/narrow/narrow_shell.h"
#include "app/narrow/navigation_bar.h"
#include "app/settings/settings_body.h"
#include "app/settings/skin_swatch.h"
#include "core/services/service_endpoints.h"
#include "core/services/tts/verso_tts_service.h"
#include "platform/qt_audio_player.h"
#include "support/qt_printers.h"
#include "support/service_process.h"
#include "support/shell_fixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

using namespace verso;

namespace {

// Each test runs at each window size given by the instantiation below. Both sizes lead to the
// narrow arrangement.
class NarrowLayoutTest : public test::ShellFixture, public ::testing::WithParamInterface<QSize> {
protected:
    // Gets the fixture's shell at the parameter's size and checks that it chose the narrow
    // arrangement. Every accessor below goes through this, so each call repeats the check.
    HomeShell &narrow()
    {
        HomeShell &s = shell(GetParam());
        EXPECT_EQ(s.arrangement(), QStringLiteral("narrow"));
        return s;
    }
    NarrowShell *shellView() { return narrow().narrowShell(); }
    NarrowReadView *read() { return shellView()->readView(); }
    NarrowLibraryView *library() { return shellView()->libraryView(); }
    NavigationBar *bar() { return shellView()->navigationBar(); }
    PoemView *lines() { return read()->poemView(); }
    QString currentId() { return state().currentPoem()->id; }

    // Clicks a cell of the narrow poem view by its index in the layout.
    void tapCell(PoemView *view, int cell)
    {
        // The argument is an index into the layout's cells, not a line and position. The click
        // goes to the centre of that cell's box in the view's coordinates.
        const QPoint at = view->glyphLayout().cells.at(cell).box.center().toPoint();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
    }
    // Maps a line and a position within that line to the layout's cell index, returning −1 when no
    // cell matches.
    int cellIndex(PoemView *view, int line, int index)
    {
        const PoemGlyphLayout &layout = view->glyphLayout();
        for (int i = 0; i < layout.cells.size(); ++i)
            if (layout.cells.at(i).line == line && layout.cells.at(i).index == index)
                return i;
        return -1;
    }
    void clickRow(QListView *list, int row)
    {
        // Scrolling the row into view first makes visualRect valid and the click reach the row.
        list->scrollTo(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    }
};

TEST_P(NarrowLayoutTest, TheBarSwitchesTabsByClickAndCtrlDigit)
{
    narrow();
    EXPECT_EQ(bar()->height(), NavigationBar::kHeight);
    EXPECT_EQ(shellView()->currentTabView(), read());
    const QStringList names{QStringLiteral("精读"), QStringLiteral("文库"), QStringLiteral("收藏"),
                            QStringLiteral("设置")};
    // Clicking destination i sets the state's tab to i, checks that destination and reports it as
    // checked to accessibility.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        NavigationDestination *destination = bar()->destination(i);
        EXPECT_EQ(destination->accessibleName(), names.at(i));
        QTest::mouseClick(destination, Qt::LeftButton);
        EXPECT_EQ(state().mobileTab(), i);
        EXPECT_TRUE(destination->isChecked());
        QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(destination);
        ASSERT_TRUE(a11y);
        EXPECT_TRUE(a11y->state().checked);
    }
    // After the loop the last tab, 3, is current, and it holds the shell's settings body.
    EXPECT_EQ(shellView()->currentTabView()->findChild<SettingsBody *>(), shellView()->settingsBody());
    EXPECT_EQ(bar()->destination(1)->shownIcon(), QStringLiteral("book"));
    // While not chosen, the bookmarks destination shows the outlined icon; the filled one appears
    // once it is chosen.
    EXPECT_EQ(bar()->destination(2)->shownIcon(), QStringLiteral("bookmark_border"));
    QTest::mouseClick(bar()->destination(2), Qt::LeftButton);
    EXPECT_EQ(bar()->destination(2)->shownIcon(), QStringLiteral("bookmark"));

    // The window must be active for Ctrl+digit to reach the shell.
    narrow().activateWindow();
    const struct {
        Qt::Key key;
        int tab;
        QWidget *view;
    } keys[] = {{Qt::Key_2, 1, library()}, {Qt::Key_3, 2, shellView()->bookmarksView()}, {Qt::Key_1, 0, read()}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.tab);
        QTest::keyClick(&narrow(), k.key, Qt::ControlModifier);
        EXPECT_EQ(state().mobileTab(), k.tab);
        EXPECT_EQ(shellView()->currentTabView(), k.view);
    }
    // The app bar's search opens the library without touching the search.
    state()._onSearchChanged(QStringLiteral("月"));
    _clock.advance(HomeState::kSearchDebounceMs);
    QTest::mouseClick(shellView()->searchButton(), Qt::LeftButton);
    EXPECT_EQ(state().mobileTab(), 1);
    EXPECT_EQ(library()->searchField()->text(), QStringLiteral("月"));
}

TEST_P(NarrowLayoutTest, TheBarAnswersTheKeyboard)
{
    narrow().activateWindow();
    NavigationDestination *first = bar()->destination(0);
    first->setFocus(Qt::TabFocusReason);
    // The arrows move along the bar and choose; the state and the bar agree throughout.
    QTest::keyClick(first, Qt::Key_Right);
    EXPECT_EQ(state().mobileTab(), 1);
    EXPECT_TRUE(bar()->destination(1)->hasFocus());
    EXPECT_EQ(shellView()->currentTabView(), library());
    QTest::keyClick(bar()->destination(1), Qt::Key_Right);
    EXPECT_EQ(state().mobileTab(), 2);
    QTest::keyClick(bar()->destination(2), Qt::Key_Left);
    EXPECT_EQ(state().mobileTab(), 1);
    // A tab set elsewhere moves the bar's choice without choosing again.
    state().setMobileTab(3);
    EXPECT_TRUE(bar()->destination(3)->isChecked());
    EXPECT_EQ(bar()->current(), 3);
    EXPECT_EQ(state().mobileTab(), 3);
}

TEST_P(NarrowLayoutTest, ALibraryChoiceOpensTheReadingTabWithThePoem)
{
    narrow();
    QTest::mouseClick(bar()->destination(1), Qt::LeftButton);
    QListView *list = library()->resultList();
    EXPECT_EQ(list->model()->rowCount(), 10);
    // The list's full row height, with the gap added to the row's 68 px.
    EXPECT_EQ(list->visualRect(list->model()->index(1, 0)).height(), 68 + 6);
    // Typing searches after the debounce; the scope chips appear then.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("明月"));
    QCoreApplication::sendEvent(library()->searchField(), &typed);
    // Before the debounce has elapsed the scope chips stay hidden.
    EXPECT_FALSE(library()->scopeRow()->isVisibleTo(library()));
    _clock.advance(HomeState::kSearchDebounceMs);
    // Once the debounce fires, ten results narrow to five.
    EXPECT_EQ(list->model()->rowCount(), 5);
    EXPECT_TRUE(library()->scopeRow()->isVisibleTo(library()));
    EXPECT_TRUE(library()->clearAction()->isVisible());
    // Choosing a result switches to the reading tab and opens the poem there.
    clickRow(list, 1);
    EXPECT_EQ(state().mobileTab(), 0);
    EXPECT_EQ(shellView()->currentTabView(), read());
    EXPECT_EQ(read()->titleText(), QStringLiteral("水调歌头"));
    EXPECT_TRUE(narrow().windowTitle().startsWith(QStringLiteral("水调歌头 · ")));
    // The inspector shows the first character and offers the first two.
    EXPECT_TRUE(read()->inspector()->showsCharacter());
    EXPECT_EQ(read()->inspector()->characterTile()->accessibleName(), QStringLiteral("明"));
    ASSERT_TRUE(read()->inspector()->readWordChip());
    EXPECT_TRUE(read()->inspector()->readWordChip()->accessibleName().contains(QStringLiteral("明月")));

    // An era chip narrows the list; a meta tag of the reading tab adds a deletable chip.
    library()->clearAction()->trigger();
    EXPECT_EQ(list->model()->rowCount(), 10);
    state().setMobileTab(0);
    // value() returns null when there are fewer than three tags, which the ASSERT then catches.
    QAbstractButton *themeTag = read()->metaTags().value(2);
    ASSERT_TRUE(themeTag);
    // The tag sets the theme filter and switches to the library, where a chip for it appears and
    // the list narrows to three.
    QTest::mouseClick(themeTag, Qt::LeftButton);
    EXPECT_EQ(state().mobileTab(), 1);
    EXPECT_EQ(state().themeFilter(), QStringLiteral("思乡怀人"));
    EXPECT_TRUE(library()->filterChips()->isVisibleTo(library()));
    EXPECT_EQ(list->model()->rowCount(), 3);
}

TEST_P(NarrowLayoutTest, MaskingHidesEveryAnnotatedCharacterAndATapOpensOnlyItsNarrowKey)
{
    narrow();
    QTest::mouseClick(read()->reciteChip(), Qt::LeftButton);
    EXPECT_TRUE(state().reciteMode());
    const PoemGlyphLayout &layout = lines()->glyphLayout();
    QString shown;
    // The first six cells: five masked characters and an unmasked comma.
    for (int i = 0; i < 6; ++i)
        shown += layout.cells.at(i).shownCharacter;
    EXPECT_EQ(shown, QStringLiteral("□□□□□，"));
    EXPECT_EQ(layout.cells.at(0).reading, QStringLiteral("·"));
    // Tapping cell 2 reveals only that cell's key. The neighbouring cell 1 stays masked.
    tapCell(lines(), 2);
    EXPECT_EQ(state().revealedChars(), (QSet<QString>{QStringLiteral("p1_mh_0_2")}));
    EXPECT_EQ(lines()->glyphLayout().cells.at(2).shownCharacter, QStringLiteral("明"));
    EXPECT_EQ(lines()->glyphLayout().cells.at(1).shownCharacter, QStringLiteral("□"));
    // The desktop's cell at that position stays as its own rule has it.
    EXPECT_FALSE(state().revealedChars().contains(QStringLiteral("p1_h_0_2")));
    // A screen reader hears the mask, not the character.
    EXPECT_EQ(lines()->cellAccessibleName(1), QStringLiteral("□"));
    // Off and on again masks afresh.
    QTest::mouseClick(read()->reciteChip(), Qt::LeftButton);
    QTest::mouseClick(read()->reciteChip(), Qt::LeftButton);
    EXPECT_EQ(lines()->glyphLayout().cells.at(2).shownCharacter, QStringLiteral("□"));
}

TEST_P(NarrowLayoutTest, ATapPairsWithAnAnnotatedNeighbourAndPunctuationDoesNothing)
{
    narrow();
    const struct {
        int index;
        const char *character;
        const char *word;
    } taps[] = {
        {0, "床", "床前"}, // the next character
        {4, "光", "月光"}, // the last before the comma: the previous one
    };
    for (const auto &t : taps) {
        SCOPED_TRACE(t.character);
        tapCell(lines(), cellIndex(lines(), 0, t.index));
        ASSERT_TRUE(state().inspectedChar());
        EXPECT_EQ(state().inspectedChar()->character, QString::fromUtf8(t.character));
        EXPECT_EQ(state().inspectedWord(), QString::fromUtf8(t.word));
        EXPECT_EQ(read()->inspector()->characterTile()->accessibleName(), QString::fromUtf8(t.character));
    }
    // Every 光 of the poem carries the selection mark.
    for (const GlyphCell &cell : lines()->glyphLayout().cells)
        EXPECT_EQ(cell.selected, cell.character == QStringLiteral("光")) << cell.character.toStdString();
    const QString word = state().inspectedWord();
    // Position 5 is the comma. Tapping it leaves the inspected character and word as they were.
    tapCell(lines(), cellIndex(lines(), 0, 5));
    EXPECT_EQ(state().inspectedChar()->character, QStringLiteral("光")) << "the comma is not annotated";
    EXPECT_EQ(state().inspectedWord(), word);
}

TEST_P(NarrowLayoutTest, VerticalColumnsRunRightToLeft)
{
    narrow();
    // The chip switches poemView() to the vertical view, whose lines are columns.
    QTest::mouseClick(read()->verticalChip(), Qt::LeftButton);
    EXPECT_TRUE(state().vertical());
    PoemView *columns = read()->poemView();
    EXPECT_EQ(columns, read()->verticalView());
    ASSERT_TRUE(QTest::qWaitFor([&] { return columns->isVisible(); }, 5000));
    const PoemGlyphLayout &layout = columns->glyphLayout();
    ASSERT_EQ(layout.lines.size(), 4);
    // Each column lies wholly left of the one before it. The 0.001 tolerance absorbs
    // floating-point edges that touch.
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(layout.lines.at(i).box.right(), layout.lines.at(i - 1).box.left() + 0.001);
    EXPECT_EQ(layout.lines.at(0).key, QStringLiteral("mv_line_p1_0"));
    // A tap in a column uses the vertical key: the horizontal rows stay masked.
    state().setReciteMode(true);
    tapCell(columns, cellIndex(columns, 0, 1));
    EXPECT_EQ(state().revealedChars(), (QSet<QString>{QStringLiteral("p1_mv_0_1")}));
    // The strip opens at its right end when the columns do not fit.
    QScrollBar *bar = read()->columnStrip()->horizontalScrollBar();
    // The horizontal scroll bar starts at its maximum, showing the first (rightmost) column.
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_P(NarrowLayoutTest, APlusStopsAtTwentyAndTheSegmentsSwitch)
{
    narrow();
    // Five clicks reach the cap of 20, and a sixth stays at 20.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(read()->largerButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(state().mobileFontSize(), 20);
    QTest::mouseClick(read()->largerButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(state().mobileFontSize(), 20);
    // The translation text uses the font size directly as its pixel size.
    EXPECT_DOUBLE_EQ(read()->translationText()->style().pixels, 20);
    QTest::mouseClick(read()->smallerButton(), Qt::LeftButton);
    // One click on the smaller button steps down by 1: 20 → 19.
    EXPECT_DOUBLE_EQ(state().mobileFontSize(), 19);
    // Segment 1 shows the appreciation and hides the translation. At size 19 the appreciation is
    // set at 18.5 px.
    QTest::mouseClick(read()->segment(1), Qt::LeftButton);
    EXPECT_EQ(state().mobileReadSegment(), 1);
    EXPECT_TRUE(read()->appreciationText()->isVisible());
    EXPECT_FALSE(read()->translationText()->isVisible());
    EXPECT_DOUBLE_EQ(read()->appreciationText()->style().pixels, 18.5);
    EXPECT_EQ(read()->segment(1)->accessibleName(), read()->appreciationText()->accessibleName());
}

TEST_P(NarrowLayoutTest, BookmarksListInCorpusOrderAndATapOpensThePoem)
{
    narrow();
    // The first run's default bookmark is p1; add p9 then p3 through the app bar.
    for (int position : {8, 2}) {
        state().chooseFilteredPoem(position);
        QTest::mouseClick(shellView()->bookmarkButton(), Qt::LeftButton);
        EXPECT_TRUE(shellView()->bookmarkButton()->isChecked());
    }
    QTest::mouseClick(bar()->destination(2), Qt::LeftButton);
    NarrowBookmarksView *bookmarks = shellView()->bookmarksView();
    // The list follows corpus order, p3 before p9, although p9 was added first.
    EXPECT_EQ(bookmarks->shownIds(), (QStringList{QStringLiteral("p1"), QStringLiteral("p3"), QStringLiteral("p9")}));
    // A bookmarked poem outside the filters clears them on the way.
    state().setEraFilter(QStringLiteral("宋金"));
    QTest::mouseClick(bookmarks->entry(QStringLiteral("p9")), Qt::LeftButton);
    EXPECT_EQ(currentId(), QStringLiteral("p9"));
    EXPECT_EQ(state().mobileTab(), 0);
    EXPECT_EQ(state().eraFilter(), HomeState::kAllEras);
    // Removing the current poem's bookmark clears the app bar's mark at once.
    state().setMobileTab(2);
    // Removing a bookmark updates the list, the app bar mark and the saved preferences together.
    QTest::mouseClick(bookmarks->removeButton(QStringLiteral("p9")), Qt::LeftButton);
    EXPECT_FALSE(shellView()->bookmarkButton()->isChecked());
    EXPECT_EQ(bookmarks->shownIds(), (QStringList{QStringLiteral("p1"), QStringLiteral("p3")}));
    EXPECT_EQ(LocalPrefs::loadBookmarks(), (QStringList{QStringLiteral("p1"), QStringLiteral("p3")}));
    for (const QString &id : {QStringLiteral("p1"), QStringLiteral("p3")})
        QTest::mouseClick(bookmarks->removeButton(id), Qt::LeftButton);
    // Once the last bookmark is removed, the empty-state text shows.
    EXPECT_TRUE(bookmarks->emptyText()->isVisibleTo(bookmarks));
    EXPECT_EQ(bookmarks->emptyText()->text(), QStringLiteral("收藏"));
}

TEST_P(NarrowLayoutTest, TheSettingsTabIsTheSettingsBodyAndASkinRecoloursAtOnce)
{
    narrow();
    // Ctrl+4 opens the settings tab from the keyboard.
    QTest::keyClick(&narrow(), Qt::Key_4, Qt::ControlModifier);
    SettingsBody *body = shellView()->settingsBody();
    ASSERT_TRUE(QTest::qWaitFor([&] { return body->isVisible(); }, 5000));
    // One click on a swatch changes both the state's effective skin and the shell's theme
    // immediately, without leaving the tab.
    QTest::mouseClick(body->skinSwatch(VersoSkin::inkAsh), Qt::LeftButton);
    EXPECT_EQ(narrow().appState()->_effectiveSkin(), VersoSkin::inkAsh);
    EXPECT_EQ(narrow().theme().skin(), VersoSkin::inkAsh);
    EXPECT_EQ(state().mobileTab(), 3);
    EXPECT_TRUE(body->isVisible());
}

// Runs every NarrowLayoutTest at 420×860 and 650×900, naming the cases w420 and w650 after the
// widths.
INSTANTIATE_TEST_SUITE_P(Sizes, NarrowLayoutTest, ::testing::Values(QSize(420, 860), QSize(650, 900)),
                         [](const auto &info) {
                             return QStringLiteral("w%1").arg(info.param.width()).toStdString();
                         });

class NarrowLocaleTest : public test::ShellFixture {};

TEST_F(NarrowLocaleTest, HongKongShowsJyutpingAndCangjieByDefault)
{
    // The locale is saved before the shell is built, so the new state starts in zh-HK.
    LocalPrefs::saveLocaleCode(QStringLiteral("zh-HK"));
    HomeShell &s = shell({420, 860});
    ASSERT_EQ(s.arrangement(), QStringLiteral("narrow"));
    NarrowReadView *read = s.narrowShell()->readView();
    EXPECT_TRUE(read->cangjieChip()->isChecked());
    EXPECT_TRUE(read->phoneticChip()->isChecked());
    const GlyphCell &first = read->poemView()->glyphLayout().cells.at(0);
    EXPECT_FALSE(first.reading.isEmpty());
    // A jyutping reading ends in a tone digit.
    EXPECT_TRUE(first.reading.back().isDigit()) << first.reading.toStdString() << " is a jyutping reading";
    // With Cangjie shown, the cell carries both its code and the code's plate text.
    EXPECT_FALSE(first.code.isEmpty());
    EXPECT_FALSE(first.codePlate.isEmpty());
}

TEST_F(NarrowLocaleTest, ArabicMirrorsTheShellButNotThePoem)
{
    LocalPrefs::saveLocaleCode(QStringLiteral("ar"));
    HomeShell &s = shell({420, 860});
    ASSERT_EQ(s.arrangement(), QStringLiteral("narrow"));
    NavigationBar *bar = s.narrowShell()->navigationBar();
    EXPECT_EQ(bar->layoutDirection(), Qt::RightToLeft);
    // In right-to-left order destination 0 sits right of destination 3.
    EXPECT_GT(bar->destination(0)->x(), bar->destination(3)->x()) << "the first destination is on the right";
    // The poem keeps left-to-right layout while the shell around it is mirrored.
    EXPECT_EQ(s.narrowShell()->readView()->poemView()->layoutDirection(), Qt::LeftToRight);
}

class NarrowResizeTest : public test::ShellFixture {
protected:
    // The same service, endpoint and audio setup as the mini recitation tests, applied on top of
    // the plain shell fixture.
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(_service.start()) << _service.errorString().toStdString();
        ASSERT_TRUE(ServiceEndpoints::setBaseUrlOverride(_service.baseUrlText()));
        AudioPlayer::setFactory([] { return std::make_unique<QtAudioPlayer>(); });
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        AudioPlayer::setFactory({});
        ServiceEndpoints::setBaseUrlOverride(QString());
    }
    test::ServiceProcess _service;
};

TEST_F(NarrowResizeTest, TheReadButtonRecitesThePoemAndItsCellsLightInOrder)
{
    HomeShell &s = shell({420, 860});
    ASSERT_EQ(s.arrangement(), QStringLiteral("narrow"));
    NarrowReadView *read = s.narrowShell()->readView();
    PoemView *lines = read->poemView();
    QList<int> lit;
    // Records the first lit cell on each highlight change, skipping repeats, so the list shows the
    // order in which the voice moved through the cells.
    QObject::connect(state().tts(), &VersoTtsService::highlightChanged, lines, [&] {
        if (!lines->litCells().isEmpty() && (lit.isEmpty() || lit.last() != lines->litCells().first()))
            lit.append(lines->litCells().first());
    });
    // While idle the recitation mode reads "read" and stop is hidden.
    EXPECT_EQ(read->recitationMode(), QStringLiteral("read"));
    EXPECT_FALSE(read->stopButton()->isVisible());
    QTest::mouseClick(read->recitationButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return read->recitationMode() == u"playing"; }, 60000));
    EXPECT_EQ(read->recitationButton()->text(), QStringLiteral("暂停"));
    EXPECT_TRUE(read->stopButton()->isVisible());
    // While reciting, the translation's audio controls are in their play mode.
    EXPECT_EQ(read->translationControls()->mode(), QStringLiteral("play"));
    QTest::mouseClick(read->recitationButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return read->recitationMode() == u"paused"; }, 60000));
    EXPECT_EQ(read->recitationButton()->text(), QStringLiteral("继续"));
    // A third click resumes. The wait allows 120 s for the recitation to run to its end and return
    // to idle.
    QTest::mouseClick(read->recitationButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().tts()->state() == PoemPlaybackState::idle; }, 120000));
    EXPECT_EQ(read->recitationMode(), QStringLiteral("read"));
    // The voice reached the cells one after another, never going back.
    ASSERT_GE(lit.size(), 2);
    // Strictly increasing: no cell is lit twice and the highlight never goes back.
    for (int i = 1; i < lit.size(); ++i)
        EXPECT_GT(lit.at(i), lit.at(i - 1));
}

TEST_F(NarrowResizeTest, ResizingAcrossNineHundredKeepsTheState)
{
    // 1280 px wide gives the wide arrangement. All the state below is set while wide.
    HomeShell &s = shell({1280, 820});
    ASSERT_EQ(s.arrangement(), QStringLiteral("wide"));
    state().setEraFilter(QStringLiteral("唐五代"));
    state()._onSearchChanged(QStringLiteral("山"));
    _clock.advance(HomeState::kSearchDebounceMs);
    state().chooseFilteredPoem(1);
    state().setShowCangjie(true);
    state().setReciteMode(true);
    state().setMobileTab(2);
    const QString chosen = state().currentPoem()->id;
    const int rows = int(state()._filteredPoems().size());
    // Open a narrow cell while narrow, then a desktop one while wide.
    s.resize(600, 820);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.arrangement() == u"narrow"; }, 5000));
    EXPECT_EQ(s.narrowShell()->currentTabView(), s.narrowShell()->bookmarksView()) << "the tab survives";
    state().setMobileTab(0);
    PoemView *narrowLines = s.narrowShell()->readView()->poemView();
    // Tapping cell 0 in recite mode reveals exactly one key, which must survive the resizes.
    QTest::mouseClick(narrowLines, Qt::LeftButton, {}, narrowLines->glyphLayout().cells.at(0).box.center().toPoint());
    const QSet<QString> revealed = state().revealedChars();
    ASSERT_EQ(revealed.size(), 1);
    state().readPoem();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().tts()->state() == PoemPlaybackState::playing; }, 60000));
    // 1280, 600, 1280 crosses the 900 px boundary three times. Widths of at least 900 give wide,
    // and narrower ones give narrow.
    for (const int width : {1280, 600, 1280}) {
        SCOPED_TRACE(width);
        s.resize(width, 820);
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.arrangement() == (width >= 900 ? u"wide" : u"narrow"); }, 5000));
        EXPECT_EQ(state().currentPoem()->id, chosen);
        EXPECT_EQ(state().eraFilter(), QStringLiteral("唐五代"));
        EXPECT_EQ(state().searchText(), QStringLiteral("山"));
        EXPECT_EQ(int(state()._filteredPoems().size()), rows);
        EXPECT_TRUE(state().showCangjie());
        EXPECT_TRUE(state().reciteMode());
        EXPECT_EQ(state().revealedChars(), revealed);
        EXPECT_EQ(state().tts()->state(), PoemPlaybackState::playing);
        if (width < 900) {
            EXPECT_EQ(s.narrowShell()->libraryView()->searchField()->text(), QStringLiteral("山"));
            EXPECT_EQ(s.narrowShell()->readView()->recitationMode(), QStringLiteral("playing"));
            // The cell revealed before the resizes is still unmasked in the narrow view.
            EXPECT_FALSE(s.narrowShell()->readView()->poemView()->glyphLayout().cells.at(0).masked);
        } else {
            // When wide, the sidebar's field and the poem card show the same search and playback.
            EXPECT_EQ(s.sidebar()->searchField()->text(), QStringLiteral("山"));
            EXPECT_EQ(s.poemCard()->recitationMode(), QStringLiteral("playing"));
        }
    }
    // Stops playback so that it does not continue past the test.
    state().tts()->stop();
}

} // namespace
