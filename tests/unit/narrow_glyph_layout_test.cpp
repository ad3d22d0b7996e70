// The narrow layout's glyph cells without pixels: clause rows with their numbers in the
// reveal and line keys, rows scaled down to fit, every annotated character masked with
// "·" as its reading and its code kept, the selection mark, and whole cells in columns
// placed right to left.
#include "core/state/glyph_layout.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace verso;

namespace {

CharLexicon lexicon()
{
    QHash<QString, QStringList> entries;
    const QStringList chars{"床", "前", "明", "月", "光", "疑", "是", "地", "上", "霜"};
    for (const QString &c : chars)
        entries.insert(c, {QStringLiteral("py") + c, QStringLiteral("bo"), QStringLiteral("jy") + c,
                           QStringLiteral("ABC"), QStringLiteral("AC")});
    return CharLexicon(entries);
}

// Characters 21 wide, annotations 5 per code unit.
double fixedWidth(const QString &text, GlyphText role)
{
    switch (role) {
    case GlyphText::Character:
    case GlyphText::VerticalCharacter: return 21.0 * double(text.size());
    case GlyphText::Reading:
    case GlyphText::Code: return 5.0 * double(text.size());
    }
    return 0;
}

GlyphMetrics narrowMetrics()
{
    GlyphMetrics m;
    m.readingLineHeight = 9.5 * 1.25;
    m.characterLineHeight = 21 * 1.2;
    m.cellPaddingX = 3;
    m.cellGap = 3;
    m.lineGap = 12;
    m.columnMargin = 6;
    return m;
}

// Title "静夜思" and author "李白" take the spoken text's first 7 units.
GlyphLayoutInput poem(const QStringList &lines)
{
    GlyphLayoutInput input;
    input.poemId = QStringLiteral("p1");
    input.lines = lines;
    int offset = 7;
    for (const QString &line : lines) {
        input.lineOffsets.append(offset);
        offset += int(line.size());
    }
    input.defaultPhonetic = QStringLiteral("pinyin");
    input.narrow = true;
    return input;
}

PoemGlyphLayout layout(const GlyphLayoutInput &input, double width = 400)
{
    return layoutPoemGlyphs(input, lexicon(), narrowMetrics(), fixedWidth, width);
}

QString rowTexts(const PoemGlyphLayout &out)
{
    QStringList rows;
    for (const GlyphLine &line : out.lines)
        rows.append(line.text);
    return rows.join(QLatin1Char('|'));
}

} // namespace

TEST(NarrowGlyphLayout, LongLinesBecomeClauseRowsNumberedOverThePoem)
{
    // 14 characters in two halves of 7: two rows; the next line is clause 2.
    const PoemGlyphLayout out = layout(poem({QStringLiteral("床前明月光疑，是地上霜床前。"), QStringLiteral("疑是地上霜。")}));
    ASSERT_EQ(out.lines.size(), 3);
    EXPECT_EQ(rowTexts(out), QStringLiteral("床前明月光疑，|是地上霜床前。|疑是地上霜。"));
    const struct {
        int line;
        const char *key;
        int start;
        const char *firstReveal;
        int sourceLine;
        int sourceIndex;
    } rows[] = {
        {0, "m_line_p1_0", 7, "p1_mh_0_0", 0, 0},
        {1, "m_line_p1_1", 14, "p1_mh_1_0", 0, 7},
        {2, "m_line_p1_2", 21, "p1_mh_2_0", 1, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.key);
        const GlyphLine &line = out.lines.at(row.line);
        EXPECT_EQ(line.key, QString::fromUtf8(row.key));
        EXPECT_EQ(line.startOffset, row.start);
        const GlyphCell &first = out.cells.at(line.firstCell);
        EXPECT_EQ(first.revealKey, QString::fromUtf8(row.firstReveal));
        EXPECT_EQ(first.karaokeOffset, row.start);
        EXPECT_EQ(first.sourceLine, row.sourceLine);
        EXPECT_EQ(first.sourceIndex, row.sourceIndex);
        EXPECT_EQ(first.line, row.line);
    }
    // One row each: every cell of a row shares its bottom edge.
    for (const GlyphLine &line : out.lines)
        for (int i = line.firstCell; i < line.firstCell + line.cellCount; ++i)
            EXPECT_DOUBLE_EQ(out.cells.at(i).box.bottom(), out.cells.at(line.firstCell).box.bottom());
    // A highlight in the second clause scrolls that row, once.
    const HighlightSpan span{QStringLiteral("poem"), 15, 16};
    EXPECT_EQ(out.lineToScroll(span, -1), 1);
    EXPECT_EQ(out.lineToScroll(span, 14), -1);
}

TEST(NarrowGlyphLayout, ARowWiderThanTheCardIsScaledDownAndCentred)
{
    const GlyphLayoutInput input = poem({QStringLiteral("床前明月光，"), QStringLiteral("疑是地上霜。")});
    const PoemGlyphLayout wide = layout(input, 1000);
    const GlyphLine &row = wide.lines.at(0);
    EXPECT_DOUBLE_EQ(row.scale, 1.0);
    const double natural = wide.cells.at(row.firstCell + row.cellCount - 1).box.right()
        - wide.cells.at(row.firstCell).box.left();
    EXPECT_NEAR(wide.cells.at(row.firstCell).box.left(), (1000 - natural) / 2, 1e-9);

    const double width = natural / 2;
    const PoemGlyphLayout narrow = layout(input, width);
    const GlyphLine &scaled = narrow.lines.at(0);
    EXPECT_NEAR(scaled.scale, 0.5, 1e-9);
    EXPECT_NEAR(narrow.cells.at(scaled.firstCell).box.left(), 0, 1e-9);
    EXPECT_NEAR(narrow.cells.at(scaled.firstCell + scaled.cellCount - 1).box.right(), width, 1e-9);
    EXPECT_NEAR(scaled.box.height(), row.box.height() / 2, 1e-9);
    // The second row starts 12 below the first, whatever the scale.
    EXPECT_NEAR(narrow.lines.at(1).box.top(), scaled.box.bottom() + 12, 1e-9);
    // Taps find the scaled cells.
    EXPECT_EQ(narrow.cellAt(narrow.cells.at(3).box.center()), 3);
}

TEST(NarrowGlyphLayout, MaskingHidesEveryAnnotatedCharacterAndKeepsItsCode)
{
    GlyphLayoutInput input = poem({QStringLiteral("床前明月光，")});
    input.reciteMode = true;
    input.showCangjie = true;
    // A desktop key opens nothing here; the narrow key opens only its own position.
    input.revealedChars = {QStringLiteral("p1_h_0_1"), QStringLiteral("p1_mh_0_2")};
    const PoemGlyphLayout out = layout(input);
    QString shown, readings, codes;
    for (const GlyphCell &cell : out.cells) {
        shown += cell.shownCharacter;
        readings += (cell.reading.isEmpty() ? QStringLiteral("_") : cell.reading) + QLatin1Char(' ');
        codes += (cell.code.isEmpty() ? QStringLiteral("_") : cell.code) + QLatin1Char(' ');
    }
    EXPECT_EQ(shown, QStringLiteral("□□明□□，"));
    EXPECT_EQ(readings, QStringLiteral("· · py明 · · _ "));
    EXPECT_EQ(codes, QStringLiteral("ABC ABC ABC ABC ABC _ "));
    // The comma keeps its blank lines and its thin padding.
    const GlyphCell &comma = out.cells.at(5);
    EXPECT_TRUE(comma.readingRect.isEmpty());
    EXPECT_TRUE(comma.codePlate.isEmpty());
    EXPECT_DOUBLE_EQ(comma.box.width(), 21 + 2 * 0.5);
    EXPECT_DOUBLE_EQ(comma.box.left() - out.cells.at(4).box.right(), 0.5);
    EXPECT_DOUBLE_EQ(out.cells.at(1).box.left() - out.cells.at(0).box.right(), 3);
}

TEST(NarrowGlyphLayout, TheInspectedCharacterIsMarkedWhereverItStands)
{
    GlyphLayoutInput input = poem({QStringLiteral("明月光明，"), QStringLiteral("疑是地上霜。")});
    input.inspectedCharacter = QStringLiteral("明");
    QString marks;
    for (const GlyphCell &cell : layout(input).cells)
        marks += cell.selected ? QLatin1Char('^') : QLatin1Char('.');
    EXPECT_EQ(marks, QStringLiteral("^..^.......")); // both 明, nothing else
    input.inspectedCharacter = QStringLiteral("，");
    for (const GlyphCell &cell : layout(input).cells)
        EXPECT_FALSE(cell.selected) << "punctuation is never marked";
}

TEST(NarrowGlyphLayout, ColumnsRunRightToLeftWithWholeCells)
{
    GlyphLayoutInput input = poem({QStringLiteral("床前明月光，"), QStringLiteral("疑是地上霜。")});
    input.vertical = true;
    input.showCangjie = true;
    const PoemGlyphLayout out = layout(input, 400);
    ASSERT_EQ(out.lines.size(), 2);
    EXPECT_EQ(out.lines.at(0).key, QStringLiteral("mv_line_p1_0"));
    EXPECT_GT(out.lines.at(0).box.left(), out.lines.at(1).box.left()) << "the first line is rightmost";
    EXPECT_DOUBLE_EQ(out.lines.at(1).box.left() + out.lines.at(1).box.width(), out.lines.at(0).box.left());
    // Centred when they fit.
    EXPECT_NEAR(out.lines.at(1).box.left(), 400 - out.lines.at(0).box.right(), 1e-9);
    // Cells one under the other without gaps, each with its reading and code.
    const GlyphLine &first = out.lines.at(0);
    for (int i = first.firstCell + 1; i < first.firstCell + first.cellCount; ++i)
        EXPECT_DOUBLE_EQ(out.cells.at(i).box.top(), out.cells.at(i - 1).box.bottom());
    const GlyphCell &moon = out.cells.at(3);
    EXPECT_EQ(moon.revealKey, QStringLiteral("p1_mv_0_3"));
    EXPECT_EQ(moon.reading, QStringLiteral("py月"));
    EXPECT_EQ(moon.code, QStringLiteral("ABC"));
    EXPECT_FALSE(moon.readingRect.isEmpty());
    EXPECT_FALSE(moon.codePlate.isEmpty());
    // Too many columns: the strip is as wide as they are, first column at its right end.
    const PoemGlyphLayout tight = layout(input, 20);
    EXPECT_GT(tight.size.width(), 20);
    EXPECT_DOUBLE_EQ(tight.lines.at(0).box.right(), tight.size.width());
}

TEST(NarrowGlyphLayout, JyutpingLocaleShowsTheCantoneseReading)
{
    GlyphLayoutInput input = poem({QStringLiteral("床前，")});
    input.defaultPhonetic = QStringLiteral("jyutping");
    const PoemGlyphLayout out = layout(input);
    EXPECT_EQ(out.cells.at(0).reading, QStringLiteral("jy床"));
    EXPECT_TRUE(out.cells.at(2).reading.isEmpty());
}
