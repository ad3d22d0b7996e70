// Glyph layout without pixels: cell rectangles, annotation lines and their placeholders,
// wrapping, right-to-left columns, hit testing, lit cells and the scroll target.
#include "core/state/glyph_layout.h"
#include "support/qt_printers.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace verso;

namespace {

// Ten characters, each with five entries. The tests show entry 0 as the pinyin reading, entry 2 as
// the jyutping reading, and entries 3 and 4 as the full and quick codes. Punctuation is left out,
// so it has no annotations.
CharLexicon lexicon()
{
    QHash<QString, QStringList> entries;
    const QStringList chars{"床", "前", "明", "月", "光", "疑", "是", "地", "上", "霜"};
    for (const QString &c : chars)
        entries.insert(c, {QStringLiteral("py") + c, QStringLiteral("bo"), QStringLiteral("jy"),
                           QStringLiteral("ABC"), QStringLiteral("AC")});
    return CharLexicon(entries);
}

// Characters 26 wide (24 upright), annotations 6 per code unit.
double fixedWidth(const QString &text, GlyphText role)
{
    // Widths depend only on the role and the count of code units, so every position in the tests
    // can be worked out by hand.
    switch (role) {
    case GlyphText::Character: return 26.0 * double(text.size());
    case GlyphText::VerticalCharacter: return 24.0 * double(text.size());
    case GlyphText::Reading:
    case GlyphText::Code: return 6.0 * double(text.size());
    }
    // Reached only for a role the switch does not list, and then the width is zero.
    return 0;
}

// Two lines of six cells each, the last cell of each line a punctuation mark.
GlyphLayoutInput poem()
{
    GlyphLayoutInput input;
    input.poemId = QStringLiteral("p1");
    input.lines = {QStringLiteral("床前明月光，"), QStringLiteral("疑是地上霜。")};
    input.lineOffsets = {7, 13};
    input.defaultPhonetic = QStringLiteral("pinyin");
    return input;
}

// The default width of 600 is wide enough that each six-cell line fits in one run.
PoemGlyphLayout layout(const GlyphLayoutInput &input, double width = 600)
{
    return layoutPoemGlyphs(input, lexicon(), GlyphMetrics{}, fixedWidth, width);
}

} // namespace

TEST(GlyphLayout, AnnotationLinesKeepEveryCellOfALineEquallyTall)
{
    const GlyphMetrics m;
    const struct {
        const char *name;
        bool phonetic;
        bool cangjie;
        double height;
    } cases[] = {
        {"character only", false, false, 2 * m.cellPaddingY + m.characterLineHeight},
        {"reading", true, false, 2 * m.cellPaddingY + m.characterLineHeight + m.readingLineHeight},
        {"code", false, true, 2 * m.cellPaddingY + m.characterLineHeight + m.codeGap + m.codeLineHeight},
        {"both", true, true,
         2 * m.cellPaddingY + m.characterLineHeight + m.readingLineHeight + m.codeGap + m.codeLineHeight},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GlyphLayoutInput input = poem();
        input.showPhonetic = c.phonetic;
        input.showCangjie = c.cangjie;
        const PoemGlyphLayout out = layout(input);
        // Six cells per line, with the punctuation mark counted as a cell.
        ASSERT_EQ(out.cells.size(), 12);
        for (const GlyphCell &cell : out.cells) {
            EXPECT_DOUBLE_EQ(cell.box.height(), c.height) << cell.character.toStdString();
            // Index line * 6 is the first cell of the cell's line, because every line here has
            // exactly six cells.
            EXPECT_DOUBLE_EQ(cell.box.bottom(), out.cells.at(cell.line * 6).box.bottom());
        }
        // The comma has no reading and no code: blank lines, nothing drawn.
        const GlyphCell &comma = out.cells.at(5);
        // Index 5 is the comma: its reading and code are empty, yet its height matched every other
        // cell's above.
        EXPECT_TRUE(comma.reading.isEmpty());
        EXPECT_TRUE(comma.code.isEmpty());
        EXPECT_TRUE(comma.readingRect.isEmpty());
        EXPECT_TRUE(comma.codePlate.isEmpty());
        // Index 3 is 月, whose reading and code appear only when their switch is on.
        const GlyphCell &moon = out.cells.at(3);
        EXPECT_EQ(moon.reading, c.phonetic ? QStringLiteral("py月") : QString());
        EXPECT_EQ(moon.code, c.cangjie ? QStringLiteral("ABC") : QString());
        EXPECT_EQ(moon.readingRect.isEmpty(), !c.phonetic);
        EXPECT_EQ(moon.codePlate.isEmpty(), !c.cangjie);
        // The character sits on the same baseline box in every cell of the line.
        EXPECT_DOUBLE_EQ(comma.characterRect.top(), moon.characterRect.top());
    }
}

TEST(GlyphLayout, ReadingAndCodeFollowLocaleAndQuickToggle)
{
    GlyphLayoutInput input = poem();
    input.showCangjie = true;
    input.useQuick = true;
    input.defaultPhonetic = QStringLiteral("jyutping");
    // With "jyutping" the reading is taken from entry 2, and useQuick picks the quick code "AC"
    // over "ABC".
    const GlyphCell moon = layout(input).cells.at(3);
    EXPECT_EQ(moon.reading, QStringLiteral("jy"));
    EXPECT_EQ(moon.code, QStringLiteral("AC"));
    // The plate is centred under the character and as wide as the code plus padding.
    EXPECT_DOUBLE_EQ(moon.codePlate.width(), 12 + 2 * GlyphMetrics{}.codePlatePaddingX);
    // The plate is 12 wide because the two-unit code measures 2 × 6 under fixedWidth.
    EXPECT_DOUBLE_EQ(moon.codePlate.center().x(), moon.characterRect.center().x());
}

TEST(GlyphLayout, LinesWrapIntoCentredRuns)
{
    const GlyphMetrics m;
    GlyphLayoutInput input = poem();
    input.showPhonetic = false;
    const double cellWidth = 26 + 2 * m.cellPaddingX; // 32
    // Wide: one run per line, centred.
    PoemGlyphLayout wide = layout(input, 600);
    // Six cells and five gaps, centred: the left edge is (600 - runWidth) / 2.
    const double runWidth = 6 * cellWidth + 5 * m.cellGap;
    EXPECT_DOUBLE_EQ(wide.cells.first().box.left(), (600 - runWidth) / 2);
    EXPECT_DOUBLE_EQ(wide.cells.at(5).box.right(), (600 + runWidth) / 2);
    const double cellHeight = wide.cells.first().box.height();
    // Each line takes one cell height plus lineGap, and the last line too, so the total height is
    // 2 * (cellHeight + lineGap).
    EXPECT_DOUBLE_EQ(wide.lines.at(1).box.top(), cellHeight + m.lineGap);
    EXPECT_DOUBLE_EQ(wide.size.height(), 2 * (cellHeight + m.lineGap));

    // Room for four cells: runs of 4 and 2, the second centred on its own.
    const double narrow = 4 * cellWidth + 3 * m.cellGap + 1;
    // The extra 1 fits four cells but not five, so each six-cell line splits into runs of 4 and 2.
    PoemGlyphLayout wrapped = layout(input, narrow);
    const QList<GlyphCell> &cells = wrapped.cells;
    EXPECT_DOUBLE_EQ(cells.at(3).box.top(), cells.at(0).box.top());
    // The second run starts one cell height plus runGap below the first.
    EXPECT_DOUBLE_EQ(cells.at(4).box.top(), cellHeight + m.runGap);
    EXPECT_DOUBLE_EQ(cells.at(4).box.left(), (narrow - (2 * cellWidth + m.cellGap)) / 2);
    // A line's box covers all its runs: two cell heights and one runGap.
    EXPECT_DOUBLE_EQ(wrapped.lines.at(0).box.height(), 2 * cellHeight + m.runGap);

    // Narrower than one cell: one cell per run, and the layout grows to hold it.
    PoemGlyphLayout tight = layout(input, 10);
    EXPECT_DOUBLE_EQ(tight.size.width(), cellWidth);
    EXPECT_DOUBLE_EQ(tight.cells.at(1).box.top(), cellHeight + m.runGap);
}

TEST(GlyphLayout, ReciteModeMasksOddAnnotatedPositionsAndTheirAnnotations)
{
    GlyphLayoutInput input = poem();
    input.showCangjie = true;
    input.reciteMode = true;
    input.revealedChars = {QStringLiteral("p1_h_1_3")};
    const PoemGlyphLayout out = layout(input);
    QString pattern;
    for (const GlyphCell &cell : out.cells)
        pattern += cell.masked ? QLatin1Char('#') : QLatin1Char('.');
    EXPECT_EQ(pattern, QStringLiteral(".#.#.." ".#...."));
    const GlyphCell &hidden = out.cells.at(1);
    // A masked cell draws □ but keeps its real character and reveal key, so a tap can open it.
    EXPECT_EQ(hidden.shownCharacter, QStringLiteral("□"));
    EXPECT_EQ(hidden.character, QStringLiteral("前"));
    EXPECT_EQ(hidden.revealKey, QStringLiteral("p1_h_0_1"));
    EXPECT_TRUE(hidden.reading.isEmpty());
    EXPECT_TRUE(hidden.code.isEmpty());
    // Masking removes the reading and code but keeps the box height, so the line does not shift.
    EXPECT_DOUBLE_EQ(hidden.box.height(), out.cells.at(0).box.height());

    input.vertical = true;
    const PoemGlyphLayout upright = layout(input);
    // Upright layouts use "_v_" keys, so the "_h_" key given above does not apply to them.
    EXPECT_EQ(upright.cells.at(1).revealKey, QStringLiteral("p1_v_0_1"));
    EXPECT_TRUE(upright.cells.at(1).masked);
    EXPECT_TRUE(upright.cells.at(9).masked); // the horizontal key does not open it
}

TEST(GlyphLayout, SearchTintsEveryOccurrenceInTheHorizontalLayoutOnly)
{
    GlyphLayoutInput input = poem();
    // The query is trimmed. The expected tint is cells 3 and 4, 月 and 光.
    input.searchQuery = QStringLiteral(" 月光 ");
    QList<int> tinted;
    const PoemGlyphLayout out = layout(input);
    for (int i = 0; i < out.cells.size(); ++i)
        if (out.cells.at(i).searchMatch)
            tinted.append(i);
    EXPECT_EQ(tinted, QList<int>({3, 4}));
    // The same query tints nothing once the layout is vertical.
    input.vertical = true;
    for (const GlyphCell &cell : layout(input).cells)
        EXPECT_FALSE(cell.searchMatch);
}

TEST(GlyphLayout, VerticalColumnsRunRightToLeftAndCentreWhenTheyFit)
{
    const GlyphMetrics m;
    GlyphLayoutInput input = poem();
    input.vertical = true;
    const double columnWidth = 24 + 2 * m.verticalPaddingX + 2 * m.columnMargin; // 52
    // An upright cell is its character line height plus vertical padding, with no annotation
    // lines.
    const double cellHeight = m.verticalCharacterHeight + 2 * m.verticalPaddingY;
    const PoemGlyphLayout out = layout(input, 400);
    ASSERT_EQ(out.lines.size(), 2);
    // Two 52-wide columns centred in 400 make the first column's right edge (400 + 104) / 2 = 252.
    // The first line is the rightmost column.
    EXPECT_DOUBLE_EQ(out.lines.at(0).box.right(), (400 + 2 * columnWidth) / 2);
    EXPECT_DOUBLE_EQ(out.lines.at(1).box.right(), out.lines.at(0).box.left());
    EXPECT_DOUBLE_EQ(out.lines.at(0).box.width(), columnWidth);
    // The height is six stacked cells, the length of the longest column.
    EXPECT_DOUBLE_EQ(out.size.height(), 6 * cellHeight);
    // The same "dv_line" key format that lineKey gives for the desktop vertical layout.
    EXPECT_EQ(out.lines.at(0).key, QStringLiteral("dv_line_p1_0"));
    // One character under the other, centred in the column, no annotations.
    for (int i = 0; i < 6; ++i) {
        const GlyphCell &cell = out.cells.at(i);
        EXPECT_DOUBLE_EQ(cell.box.top(), i * cellHeight);
        EXPECT_DOUBLE_EQ(cell.box.center().x(), out.lines.at(0).box.center().x());
        EXPECT_TRUE(cell.reading.isEmpty());
        EXPECT_TRUE(cell.codePlate.isEmpty());
    }
    // Too many columns for the width: the strip is as wide as they are.
    GlyphLayoutInput many = input;
    // Ten more lines make 12 columns, and 12 × 52 = 624 does not fit in 300.
    for (int i = 0; i < 10; ++i)
        many.lines.append(QStringLiteral("床前"));
    const PoemGlyphLayout strip = layout(many, 300);
    // When the columns do not fit, they are not centred: the first is flush right at 624 and the
    // last at 0.
    EXPECT_DOUBLE_EQ(strip.size.width(), 12 * columnWidth);
    EXPECT_DOUBLE_EQ(strip.lines.first().box.right(), 12 * columnWidth);
    EXPECT_DOUBLE_EQ(strip.lines.last().box.left(), 0);
}

TEST(GlyphLayout, HitTestFindsTheCellUnderAPoint)
{
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        GlyphLayoutInput input = poem();
        input.vertical = vertical;
        input.showCangjie = true;
        const PoemGlyphLayout out = layout(input);
        for (int i = 0; i < out.cells.size(); ++i)
            EXPECT_EQ(out.cellAt(out.cells.at(i).box.center()), i);
        // Between two cells, and outside everything.
        const QRectF a = out.cells.at(0).box;
        const QRectF b = out.cells.at(1).box;
        // Horizontally, the point is the midpoint of the gap between cells 0 and 1. Vertically, it
        // is one cell width right of cell 0's centre, at the same height.
        const QPointF between = vertical ? QPointF(a.center().x() + a.width(), a.center().y())
                                         : QPointF((a.right() + b.left()) / 2, a.center().y());
        EXPECT_EQ(out.cellAt(between), -1);
        // A point outside every box returns -1.
        EXPECT_EQ(out.cellAt(QPointF(-5, -5)), -1);
    }
}

TEST(GlyphLayout, KaraokeLightsCellsByOffsetAndScrollsOncePerLine)
{
    const PoemGlyphLayout out = layout(poem());
    // Title "静夜思" + "，" + "李白" + "。": line 0 starts at 7, line 1 at 13.
    EXPECT_EQ(out.cells.at(0).karaokeOffset, 7);
    EXPECT_EQ(out.cells.at(8).karaokeOffset, 15);
    const struct {
        const char *name;
        std::optional<HighlightSpan> highlight;
        QList<int> lit;
    } cases[] = {
        {"none", std::nullopt, {}},
        {"title", HighlightSpan{QStringLiteral("poem"), 0, 3}, {}},
        {"first character", HighlightSpan{QStringLiteral("poem"), 7, 8}, {0}},
        {"a word across two lines", HighlightSpan{QStringLiteral("poem"), 12, 15}, {5, 6, 7}},
        {"another section", HighlightSpan{QStringLiteral("translation"), 7, 8}, {}},
        {"empty span", HighlightSpan{QStringLiteral("poem"), 8, 8}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(out.litCells(c.highlight), c.lit);
    }
    const HighlightSpan inFirst{QStringLiteral("poem"), 9, 10};
    const HighlightSpan inSecond{QStringLiteral("poem"), 14, 15};
    EXPECT_EQ(out.lineToScroll(inFirst, -1), 0);
    EXPECT_EQ(out.lineToScroll(inFirst, 7), -1); // already scrolled to this line
    EXPECT_EQ(out.lineToScroll(inSecond, 7), 1);
    // A highlight in the title range belongs to no line, so there is nothing to scroll.
    EXPECT_EQ(out.lineToScroll(HighlightSpan{QStringLiteral("poem"), 2, 3}, -1), -1);
}

TEST(GlyphLayout, EmptyPoemAndEmptyLines)
{
    GlyphLayoutInput input = poem();
    input.lines = {};
    // No lines give no cells and zero height.
    EXPECT_TRUE(layout(input).cells.isEmpty());
    EXPECT_DOUBLE_EQ(layout(input).size.height(), 0);
    input.lines = {QString(), QStringLiteral("床")};
    input.lineOffsets = {7, 7};
    const PoemGlyphLayout out = layout(input);
    ASSERT_EQ(out.lines.size(), 2);
    EXPECT_EQ(out.lines.at(0).cellCount, 0);
    EXPECT_EQ(out.cells.size(), 1);
    EXPECT_EQ(out.lineToScroll(HighlightSpan{QStringLiteral("poem"), 7, 8}, -1), 1);
}

TEST(GlyphLayout, AlignedScrollOffset)
{
    // The expected offset is start - (viewport - extent) * alignment, clamped to the range 0 to
    // max. For example, 1000 - 360 × 0.5 = 820, and 10 - 180 is clamped to 0.
    const struct {
        double start, extent, viewport, alignment, max, expected;
    } cases[] = {
        {1000, 40, 400, 0.0, 5000, 1000},
        {1000, 40, 400, 0.35, 5000, 1000 - 360 * 0.35},
        {1000, 40, 400, 0.5, 5000, 820},
        {1000, 40, 400, 1.0, 5000, 640},
        {10, 40, 400, 0.5, 5000, 0},     // clamped at the top
        {4900, 40, 400, 0.0, 4600, 4600} // clamped at the end
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.alignment);
        EXPECT_DOUBLE_EQ(alignedScrollOffset(c.start, c.extent, c.viewport, c.alignment, c.max), c.expected);
    }
}

// The locale's optical scale grows the cells' text and, with it, the cells; paddings and
// gaps stay. A scale that is not a positive number leaves the sizes as they are.
TEST(GlyphLayout, OpticalScaleGrowsTheCellsTextNotTheirSpacing)
{
    // Arabic and Thai scale by 1.06 and Hebrew by 1.04, while zh-CN and en stay at 1. Zero,
    // negative, NaN and infinite scales all fall back to 1.
    const struct {
        const char *name;
        GlyphTypeSizes sizes;
        double scale;
    } cases[] = {
        {"zh-CN", GlyphTypeSizes::forLocale(QStringLiteral("zh-CN")), 1.0},
        {"en", GlyphTypeSizes::forLocale(QStringLiteral("en")), 1.0},
        {"ar", GlyphTypeSizes::forLocale(QStringLiteral("ar")), 1.06},
        {"th", GlyphTypeSizes::forLocale(QStringLiteral("th")), 1.06},
        {"he", GlyphTypeSizes::forLocale(QStringLiteral("he")), 1.04},
        {"zero", GlyphTypeSizes::scaled(0), 1.0},
        {"negative", GlyphTypeSizes::scaled(-2), 1.0},
        {"not a number", GlyphTypeSizes::scaled(std::nan("")), 1.0},
        {"infinite", GlyphTypeSizes::scaled(HUGE_VAL), 1.0},
    };
    // Unscaled sizes supply the spacing that every scale must leave unchanged.
    const GlyphTypeSizes plain;
    const GlyphMetrics plainMetrics = plain.metrics();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const GlyphTypeSizes &s = c.sizes;
        EXPECT_DOUBLE_EQ(s.reading, 11 * c.scale);
        EXPECT_DOUBLE_EQ(s.character, 26 * c.scale);
        EXPECT_DOUBLE_EQ(s.code, 10 * c.scale);
        EXPECT_DOUBLE_EQ(s.verticalCharacter, 24 * c.scale);

        const GlyphMetrics m = s.metrics();
        // Line heights are 1.25 times the text size. The code line adds 2 on top.
        EXPECT_DOUBLE_EQ(m.readingLineHeight, 11 * 1.25 * c.scale);
        EXPECT_DOUBLE_EQ(m.characterLineHeight, 26 * 1.25 * c.scale);
        EXPECT_DOUBLE_EQ(m.verticalCharacterHeight, 24 * 1.25 * c.scale);
        EXPECT_DOUBLE_EQ(m.codeLineHeight, 10 * 1.25 * c.scale + 2);
        // A measured height passed to metrics replaces the computed code height: 17 + 2.
        EXPECT_DOUBLE_EQ(s.metrics(17).codeLineHeight, 17 + 2) << "a measured code line";
        EXPECT_DOUBLE_EQ(m.cellPaddingX, plainMetrics.cellPaddingX);
        EXPECT_DOUBLE_EQ(m.cellGap, plainMetrics.cellGap);
        EXPECT_DOUBLE_EQ(m.lineGap, plainMetrics.lineGap);

        // Laid out with text as wide as its size, every cell grows with the scale.
        auto width = [&s](const QString &text, GlyphText role) {
            // Readings and codes measure half their size per unit, so annotation widths also
            // follow the scale.
            switch (role) {
            case GlyphText::Character: return s.character * double(text.size());
            case GlyphText::VerticalCharacter: return s.verticalCharacter * double(text.size());
            case GlyphText::Reading: return s.reading * 0.5 * double(text.size());
            case GlyphText::Code: return s.code * 0.5 * double(text.size());
            }
            return 0.0;
        };
        GlyphLayoutInput input = poem();
        input.showCangjie = true;
        // A width of 2000 keeps each line in one run, so cells 0 and 1 sit side by side.
        const PoemGlyphLayout out = layoutPoemGlyphs(input, lexicon(), m, width, 2000);
        ASSERT_EQ(out.cells.size(), 12);
        const GlyphCell &bed = out.cells.at(0);
        EXPECT_DOUBLE_EQ(bed.characterRect.height(), 26 * 1.25 * c.scale);
        EXPECT_DOUBLE_EQ(bed.box.height(), 2 * m.cellPaddingY + m.readingLineHeight + m.characterLineHeight
                                               + m.codeGap + m.codeLineHeight);
        // The cell width follows the scaled character width, while the horizontal padding stays at
        // its unscaled value.
        EXPECT_DOUBLE_EQ(bed.box.width(), 26 * c.scale + 2 * m.cellPaddingX);
        EXPECT_DOUBLE_EQ(out.cells.at(1).box.left() - bed.box.right(), m.cellGap);

        input.vertical = true;
        const PoemGlyphLayout columns = layoutPoemGlyphs(input, lexicon(), m, width, 2000);
        EXPECT_DOUBLE_EQ(columns.cells.at(0).characterRect.height(), 24 * 1.25 * c.scale);
    }
}

// A line that has to wrap breaks after a clause's punctuation when the run holds one, and
// never leaves a punctuation mark to start a run on its own.
TEST(GlyphLayout, WrappedLinesKeepClausesWholeAndPunctuationWithItsCharacter)
{
    const GlyphMetrics m;
    const double cell = 26 + 2 * m.cellPaddingX; // 32: every test character and mark
    // Room for exactly `cells` cells and their gaps, plus 1, so one more cell does not fit.
    auto room = [&](int cells) { return cells * cell + (cells - 1) * m.cellGap + 1; };
    // Groups cells into runs by their box top: each new top starts a new run string.
    auto runsOf = [](const PoemGlyphLayout &out) {
        QStringList runs;
        double top = -1;
        for (const GlyphCell &c : out.cells) {
            if (c.box.top() != top) {
                runs.append(QString());
                top = c.box.top();
            }
            runs.last() += c.character;
        }
        return runs;
    };
    // Expected breaks. With room for 8 cells the line breaks after the first "，". With 4 there is
    // no mark in reach, so the break falls at 4. With 5 a break at 5 would leave "，" to start a
    // run, so 光 moves down with it. Two closing marks pull 月 down with them. A line of marks alone
    // puts one mark in each one-cell run.
    const struct {
        const char *name;
        QString line;
        int room;
        QStringList runs;
    } cases[] = {
        {"a clause per run", QStringLiteral("床前明月光，疑是地上霜，"), 8,
         {QStringLiteral("床前明月光，"), QStringLiteral("疑是地上霜，")}},
        {"everything fits", QStringLiteral("床前明月光，疑是地上霜，"), 12, {QStringLiteral("床前明月光，疑是地上霜，")}},
        {"no clause end in the run", QStringLiteral("床前明月光，"), 4, {QStringLiteral("床前明月"), QStringLiteral("光，")}},
        {"the mark would start a run", QStringLiteral("床前明月光，"), 5, {QStringLiteral("床前明月"), QStringLiteral("光，")}},
        {"two closing marks stay together", QStringLiteral("床前明月。」"), 5,
         {QStringLiteral("床前明"), QStringLiteral("月。」")}},
        {"marks only, one a run", QStringLiteral("，，"), 1, {QStringLiteral("，"), QStringLiteral("，")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GlyphLayoutInput input = poem();
        input.showPhonetic = false;
        input.lines = {c.line};
        // One line starting at offset 0, since only the run split is checked here.
        input.lineOffsets = {0};
        EXPECT_EQ(runsOf(layout(input, room(c.room))), c.runs);
    }
}
