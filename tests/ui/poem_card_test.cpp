// The desktop poem card on the offscreen platform, through the real shell: texts, the
// annotation toggles as the cells show them, recitation practice with a click that opens
// a mask, the meta chips as filters, the vertical columns, keyboard and screen reader.
#include "app/desktop/inspector_card.h"
#include "app/desktop/library_sidebar.h"
#include "app/desktop/poem_card.h"
#include "app/desktop/poem_view.h"
#include "app/home_shell.h"
#include "app/kit/karaoke_text.h"
#include "core/services/prefs_service.h"
#include "core/state/home_state.h"
#include "core/state/karaoke_runs.h"
#include "support/qt_printers.h"
#include "support/queued_steps.h"
#include "support/test_paths.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace verso;

namespace {

class PoemCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data directory, home root and preference store all point into the fixture and this
        // test's temporary directory before the shell exists, and TearDown undoes them in reverse
        // order.
        qputenv("VERSO_DATA_DIR", test::fixturePath(QStringLiteral("home")).toUtf8());
        qputenv("VERSO_HOME_ROOT", _home.path().toUtf8());
        LocalPrefs::setStorePath(_home.filePath(QStringLiteral("prefs.sqlite")));
        // The expected texts below, such as the byline, the chips, the source line and the button
        // label, are the zh-CN ones.
        LocalPrefs::saveLocaleCode(QStringLiteral("zh-CN"));
        _shell = std::make_unique<HomeShell>(QStringList{}, &_clock);
        _shell->resize(1300, 900);
        _shell->show();
        // The wait is capped at 10 s; a failed ASSERT in SetUp stops the test before its body
        // runs.
        QSignalSpy finished(_shell->state(), &HomeState::loadingFinished);
        ASSERT_TRUE(finished.wait(10000));
        // Every test assumes the wide arrangement that this 1300 by 900 window gives.
        ASSERT_EQ(_shell->arrangement(), QStringLiteral("wide"));
        // Lets the steps queued while loading run before a test reads the card.
        test::runQueuedSteps();
    }
    void TearDown() override
    {
        // The shell goes first, while the preference store path it was built with is still set.
        _shell.reset();
        LocalPrefs::setStorePath(QString());
        qunsetenv("VERSO_DATA_DIR");
        qunsetenv("VERSO_HOME_ROOT");
    }

    HomeState *state() const { return _shell->state(); }
    PoemCard *card() const { return _shell->poemCard(); }
    PoemView *view() const { return card()->poemView(); }
    // Taken from view() on each call, so after the switch to vertical it reads the vertical view's
    // layout.
    const QList<GlyphCell> &cells() const { return view()->glyphLayout().cells; }

    // "reading/character/code" of the first line's cells, one entry per cell.
    QStringList firstLine() const
    {
        // Each entry reads reading/shown/code, and an empty annotation leaves its slot empty. For
        // example "chuáng/床/" has no code, and "/，/" is a cell with neither reading nor code.
        QStringList shown;
        for (const GlyphCell &cell : cells())
            if (cell.line == 0)
                shown.append(cell.reading + QLatin1Char('/') + cell.shownCharacter + QLatin1Char('/') + cell.code);
        return shown;
    }

    // Members are destroyed in reverse order, so _shell goes before _clock, whose address it was
    // given, and before _home.
    QTemporaryDir _home;
    ManualClock _clock;
    std::unique_ptr<HomeShell> _shell;
};

} // namespace

// The fixture opens on 静夜思: four lines of five characters plus a punctuation mark give the 24
// cells checked below.
TEST_F(PoemCardTest, ShowsTitleBylineChipsLinesAndSource)
{
    EXPECT_EQ(card()->titleText(), QStringLiteral("静夜思"));
    EXPECT_EQ(card()->bylineText(), QStringLiteral("唐五代 · 李白 · 唐诗"));
    EXPECT_EQ(card()->sourceText(), QStringLiteral("数据来源: 唐诗三百首"));
    QStringList chips;
    for (QAbstractButton *chip : card()->metaChips())
        chips.append(chip->text());
    EXPECT_EQ(chips, QStringList({QStringLiteral("朝代·唐五代"), QStringLiteral("作者·李白"),
                                  QStringLiteral("题材·思乡怀人"), QStringLiteral("情感·婉约柔情")}));
    // At the start there is a single recitation button, and the mode is "read".
    ASSERT_EQ(card()->recitationButtons().size(), 1);
    EXPECT_EQ(card()->recitationButtons().first()->text(), QStringLiteral("朗读全诗"));
    EXPECT_EQ(card()->recitationMode(), QStringLiteral("read"));
    EXPECT_TRUE(view()->isVisible());
    EXPECT_EQ(view()->orientation(), PoemView::Orientation::Horizontal);
    EXPECT_EQ(cells().size(), 24);
    EXPECT_GT(view()->height(), 0);
}

// The cases build on each other in order, each changing one toggle and keeping the earlier ones.
// So "quick codes" runs with codes on and readings off, and "readings back" shows the reading with
// the quick code D.
TEST_F(PoemCardTest, ToolbarTogglesChangeTheCells)
{
    const struct {
        const char *name;
        std::function<void(HomeState *)> apply;
        QString first;  // 床
        QString comma;  // ，
    } cases[] = {
        {"start: readings only", [](HomeState *) {}, QStringLiteral("chuáng/床/"), QStringLiteral("/，/")},
        {"readings off", [](HomeState *s) { s->setShowPhonetic(false); }, QStringLiteral("/床/"),
         QStringLiteral("/，/")},
        {"codes on", [](HomeState *s) { s->setShowCangjie(true); }, QStringLiteral("/床/ID"),
         QStringLiteral("/，/")},
        {"quick codes", [](HomeState *s) { s->setUseQuick(true); }, QStringLiteral("/床/D"),
         QStringLiteral("/，/")},
        {"readings back", [](HomeState *s) { s->setShowPhonetic(true); }, QStringLiteral("chuáng/床/D"),
         QStringLiteral("/，/")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.apply(state());
        const QStringList line = firstLine();
        // Six cells: 床前明月光 and the comma.
        ASSERT_EQ(line.size(), 6);
        EXPECT_EQ(line.first(), c.first);
        EXPECT_EQ(line.last(), c.comma);
        // Blank lines keep every cell of the line equally tall.
        EXPECT_EQ(cells().at(5).box.height(), cells().at(0).box.height());
    }
}

// Codes are turned on first, so an opened cell below shows its code as well.
TEST_F(PoemCardTest, ReciteModeMasksOddPositionsAndAClickOpensOne)
{
    state()->setShowCangjie(true);
    state()->setReciteMode(true);
    QString pattern;
    for (const GlyphCell &cell : cells())
        if (cell.line == 0)
            pattern += cell.masked ? QLatin1Char('#') : QLatin1Char('.');
    // Cells 1 and 3 (前 and 月) are masked. Cell 5, the comma, is odd too but stays open.
    EXPECT_EQ(pattern, QStringLiteral(".#.#.."));
    EXPECT_EQ(firstLine().at(1), QStringLiteral("/□/"));

    // A click on the masked 前 opens it and selects it with the word 前明.
    QTest::mouseClick(view(), Qt::LeftButton, {}, cells().at(1).box.center().toPoint());
    // The opened cell is recorded in the state's revealed set under this key.
    EXPECT_TRUE(state()->revealedChars().contains(QStringLiteral("p1_h_0_1")));
    // Once opened, the cell shows its reading and, since codes are on, its code again.
    EXPECT_EQ(firstLine().at(1), QStringLiteral("qián/前/TBLN"));
    ASSERT_TRUE(state()->inspectedChar().has_value());
    EXPECT_EQ(state()->inspectedChar()->character, QStringLiteral("前"));
    EXPECT_EQ(state()->inspectedWord(), QStringLiteral("前明"));
    // Opening one cell leaves the other masked cell closed.
    EXPECT_TRUE(cells().at(3).masked);

    // Practice off and on again masks every position afresh.
    state()->setReciteMode(false);
    // Cell 1, opened above, is masked again after the round trip.
    state()->setReciteMode(true);
    EXPECT_TRUE(cells().at(1).masked);
}

TEST_F(PoemCardTest, SearchTintsTheMatchingCharacters)
{
    // The search goes through the handler directly. Advancing the manual clock 140 ms lets it
    // commit, then the loop picks filtered poems until 静夜思 is current, giving up after ten tries.
    state()->_onSearchChanged(QStringLiteral("明月"));
    _clock.advance(140);
    for (int i = 0; card()->titleText() != QStringLiteral("静夜思") && i < 10; ++i)
        state()->chooseFilteredPoem(i);
    ASSERT_EQ(card()->titleText(), QStringLiteral("静夜思"));
    QStringList tinted;
    for (const GlyphCell &cell : cells())
        if (cell.searchMatch)
            tinted.append(cell.character);
    // Both occurrences of 明月, in the first and third lines, are tinted character by character.
    // This gives four entries.
    EXPECT_EQ(tinted, QStringList({"明", "月", "明", "月"}));
}

TEST_F(PoemCardTest, MetaChipSetsItsFilterAndNarrowsTheList)
{
    // The row count before the click is the baseline. The author chip (index 1) must narrow the
    // list without emptying it, and must select row 0.
    QListView *list = _shell->sidebar()->resultList();
    const int before = list->model()->rowCount();
    QAbstractButton *author = card()->metaChips().at(1);
    author->click();
    EXPECT_EQ(state()->authorFilter(), std::optional<QString>(QStringLiteral("李白")));
    EXPECT_EQ(state()->selectedIndex(), 0);
    EXPECT_LT(list->model()->rowCount(), before);
    EXPECT_GT(list->model()->rowCount(), 0);
    // The theme chip filters by the stored value, whatever the label.
    card()->metaChips().at(2)->click();
    EXPECT_EQ(state()->themeFilter(), std::optional<QString>(QStringLiteral("思乡怀人")));
}

TEST_F(PoemCardTest, VerticalColumnsRunRightToLeftAndTapsSelect)
{
    state()->setVertical(true);
    // The switch takes effect through queued steps, so they run before the view is read; view()
    // then returns the vertical view.
    test::runQueuedSteps();
    PoemView *columns = view();
    ASSERT_EQ(columns->orientation(), PoemView::Orientation::Vertical);
    EXPECT_TRUE(columns->isVisible());
    EXPECT_FALSE(card()->horizontalView()->isVisible());
    const QList<GlyphLine> &lines = columns->glyphLayout().lines;
    ASSERT_EQ(lines.size(), 4);
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_LT(lines.at(i).box.left(), lines.at(i - 1).box.left());
    // A tap selects and leaves the word alone.
    const QString word = state()->inspectedWord();
    // Cell 3 is 月 in the first column. Unlike Enter in the keyboard test, a tap keeps the
    // inspected word.
    QTest::mouseClick(columns, Qt::LeftButton, {}, cells().at(3).box.center().toPoint());
    EXPECT_EQ(state()->inspectedChar()->character, QStringLiteral("月"));
    EXPECT_EQ(state()->inspectedWord(), word);
}

TEST_F(PoemCardTest, KeyboardMovesThroughTheCellsAndEnterSelects)
{
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Right);
    QTest::keyClick(view(), Qt::Key_Right);
    QTest::keyClick(view(), Qt::Key_Right);
    // Three presses end on cell 2, so the first press lands focus on cell 0.
    EXPECT_EQ(view()->focusCell(), 2);
    QTest::keyClick(view(), Qt::Key_Return);
    // Enter selects 明 and also sets the word 明月.
    EXPECT_EQ(state()->inspectedChar()->character, QStringLiteral("明"));
    EXPECT_EQ(state()->inspectedWord(), QStringLiteral("明月"));
}

TEST_F(PoemCardTest, ScreenReaderReadsTheLinesAndEachReading)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view());
    ASSERT_NE(iface, nullptr);
    // The view's accessible name is the poem title, and its text is the four lines joined by
    // newlines.
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("静夜思"));
    QAccessibleTextInterface *text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()),
              QStringLiteral("床前明月光，\n疑是地上霜。\n举头望明月，\n低头思故乡。"));
    int start = -1;
    int end = -1;
    // Offset 3 in the flat text is 月. The attribute run covers [3, 4) and names both reading and
    // code, although the cells show no codes by default.
    EXPECT_EQ(text->attributes(3, &start, &end), QStringLiteral("reading:yuè;code:B;"));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 4);
    // There is one child per cell. Child 3 equals text offset 3 only on the first line: 疑 is child
    // 6 but offset 7, after the newline.
    ASSERT_EQ(iface->childCount(), 24);
    QAccessibleInterface *moon = iface->child(3);
    ASSERT_NE(moon, nullptr);
    EXPECT_EQ(moon->text(QAccessible::Name), QStringLiteral("月 yuè"));
    EXPECT_EQ(moon->text(QAccessible::Description), QStringLiteral("仓颉 B"));
    EXPECT_EQ(iface->indexOfChild(moon), 3);
    // A masked character gives nothing away.
    state()->setReciteMode(true);
    // In practice mode 月 sits at masked position 3, and its child's name becomes □ alone.
    EXPECT_EQ(iface->child(3)->text(QAccessible::Name), QStringLiteral("□"));
}

TEST_F(PoemCardTest, AHighlightStepRepaintsOnlyWhatChanged)
{
    // The poem's cells: lighting one asks for its box, moving on asks for the two boxes that
    // changed, the same span again asks for nothing.
    const auto spanAt = [this](int cell) {
        const int offset = cells().at(cell).karaokeOffset;
        return std::optional<HighlightSpan>(HighlightSpan{QStringLiteral("poem"), offset, offset + 1});
    };
    const auto boxOf = [this](int cell) { return cells().at(cell).box.toAlignedRect().adjusted(-1, -1, 1, 1); };
    // Step by step: lighting cell 0 gives its box, and moving to cell 1 gives the old and the new
    // box. The same span again gives nothing, and clearing gives back the last lit box.
    EXPECT_EQ(view()->showHighlight(spanAt(0)), QList<QRect>{boxOf(0)});
    EXPECT_EQ(view()->showHighlight(spanAt(1)), (QList<QRect>{boxOf(0), boxOf(1)}));
    EXPECT_TRUE(view()->showHighlight(spanAt(1)).isEmpty());
    EXPECT_EQ(view()->showHighlight(std::nullopt), QList<QRect>{boxOf(1)});

    // A text block: the word moving on within its piece repaints the characters whose run
    // changed, a small part of the block, never the whole of it. The poem has an English
    // translation and no appreciation anywhere: that section and its divider stay away.
    for (const LocaleItem &item : state()->locales())
        if (item.code == QStringLiteral("en"))
            state()->_switchLocale(item, false);
    // Lets the locale switch settle before the inspector is read.
    test::runQueuedSteps();
    InspectorCard *inspector = _shell->inspectorCard();
    EXPECT_FALSE(inspector->appreciationShown());
    KaraokeText *text = inspector->translationText();
    EXPECT_EQ(text->text(), QStringLiteral("Before my bed the moonlight glows, like frost upon the ground."));
    const int length = int(text->text().size());
    ASSERT_GE(length, 8);
    const QString section = QStringLiteral("translation");
    // The two highlights differ only in the last pair, 2,4 against 4,6, within the same 0..8 piece
    // of the translation section.
    const QList<KaraokeRun> before = karaokeRuns(length, KaraokeHighlight{section, 0, 8, 2, 4}, section);
    const QList<KaraokeRun> after = karaokeRuns(length, KaraokeHighlight{section, 0, 8, 4, 6}, section);
    const QRegion dirty = text->repaintRegionFor(before, after);
    EXPECT_FALSE(dirty.isEmpty());
    // The dirty region's bounding box must cover less than half the text widget's area. Identical
    // runs must give an empty region.
    EXPECT_LT(dirty.boundingRect().width() * dirty.boundingRect().height(), text->width() * text->height() / 2);
    EXPECT_TRUE(text->repaintRegionFor(after, after).isEmpty());
}
