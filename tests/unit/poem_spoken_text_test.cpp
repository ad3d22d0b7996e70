/*
 * Tests two PoemSpokenText helpers. _buildPoemSpokenData picks the title, author and lines for the
 * locale's script and joins them into one spoken string. It also records where each line starts,
 * in UTF-16 code units. _splitMobileClausesWithOffsets breaks lines into clauses by punctuation
 * and character count, and gives each clause its start offset.
 */
#include "core/services/tts/poem_spoken_text.h"

#include <gtest/gtest.h>

using verso::LocaleItem;
using verso::Poem;
using verso::PoemSpokenText;
using verso::SpokenClause;

namespace {

// Only code and script are set; other LocaleItem fields keep their defaults.
LocaleItem localeWith(const char *code, const char *script)
{
    LocaleItem locale;
    locale.code = QString::fromLatin1(code);
    locale.script = QString::fromLatin1(script);
    return locale;
}

// Trace: "静夜思" is 3 units, then "，", "李白" is 2 units, then "。", so the first line starts at 7. It
// has 6 units, so the second starts at 13, and the total is 19. Lines are joined with no
// separator.
TEST(PoemSpokenData, TitleAuthorAndLinesWithTheirOffsets)
{
    Poem poem;
    poem.titleSc = QStringLiteral("静夜思");
    poem.authorSc = QStringLiteral("李白");
    poem.linesSc = {QStringLiteral("床前明月光，"), QStringLiteral("疑是地上霜。")};
    const auto data = PoemSpokenText::_buildPoemSpokenData(poem, LocaleItem());
    EXPECT_EQ(data.text, QStringLiteral("静夜思，李白。床前明月光，疑是地上霜。"));
    EXPECT_EQ(data.text.size(), 19);
    EXPECT_EQ(data.lineOffsets, QList<int>({7, 13}));
}

// For zh-TW, the title comes from titleTw (not titleHk) and the author from authorTc. "春曉，孟浩然T。"
// is 8 units, so "甲" starts at 8. The empty line and "乙丙" both start at 9.
TEST(PoemSpokenData, LocaleChoosesTheVariantAndEmptyLinesKeepAnOffset)
{
    Poem poem;
    poem.titleSc = QStringLiteral("春晓");
    poem.titleTw = QStringLiteral("春曉");
    poem.titleHk = QStringLiteral("春曉HK");
    poem.authorSc = QStringLiteral("孟浩然");
    poem.authorTc = QStringLiteral("孟浩然T");
    poem.linesSc = {QStringLiteral("a")};
    poem.linesTw = {QStringLiteral("甲"), QString(), QStringLiteral("乙丙")};
    const auto tw = PoemSpokenText::_buildPoemSpokenData(poem, localeWith("zh-TW", "tc"));
    EXPECT_EQ(tw.text, QStringLiteral("春曉，孟浩然T。甲乙丙"));
    EXPECT_EQ(tw.lineOffsets, QList<int>({8, 9, 9}));
    // A title of surrogate pairs counts two code units per character.
    poem.titleSc = QStringLiteral("\U00020000\U00020001");
    // A default locale reads the Simplified fields. The two surrogate pairs count 4 units, plus
    // "，", three for the author and "。", giving 9.
    const auto sc = PoemSpokenText::_buildPoemSpokenData(poem, LocaleItem());
    EXPECT_EQ(sc.lineOffsets, QList<int>({9}));
}

struct ClauseCase {
    const char *name;
    QStringList lines;
    QList<int> offsets;
    QList<SpokenClause> expected;
};

// Each case gives the lines, their start offsets and the expected clauses. The cases show when
// marked parts merge, when they stay apart and when a line stays whole. A clause's offset is its
// line offset plus the units that come before it; for example, 5 plus 7 units gives 12.
TEST(MobileClauses, Table)
{
    const QList<ClauseCase> cases = {
        {"a 12-character line is one clause",
         {QStringLiteral("春眠不觉晓，处处闻啼鸟。")}, {20},
         {{20, QStringLiteral("春眠不觉晓，处处闻啼鸟。")}}},
        {"14 characters as 7 + 7 become two clauses",
         {QStringLiteral("一二三四五六，七八九十甲乙。")}, {5},
         {{5, QStringLiteral("一二三四五六，")}, {12, QStringLiteral("七八九十甲乙。")}}},
        {"4 + 4 + 8: the first two merge, the third stands alone",
         {QStringLiteral("一二三，四五六，七八九十甲乙丙。")}, {0},
         {{0, QStringLiteral("一二三，四五六，")}, {8, QStringLiteral("七八九十甲乙丙。")}}},
        {"text after the last mark is a part too",
         {QStringLiteral("一二三四五六七，八九十甲乙丙丁")}, {3},
         {{3, QStringLiteral("一二三四五六七，")}, {11, QStringLiteral("八九十甲乙丙丁")}}},
        {"a long line without marks stays whole",
         {QStringLiteral("一二三四五六七八九十甲乙丙丁")}, {0},
         {{0, QStringLiteral("一二三四五六七八九十甲乙丙丁")}}},
        {"characters are counted as graphemes, not code units",
         {QStringLiteral("e\u0301").repeated(7) + QStringLiteral("，") + QStringLiteral("e\u0301").repeated(5)},
         {0},
         {{0, QStringLiteral("e\u0301").repeated(7) + QStringLiteral("，") + QStringLiteral("e\u0301").repeated(5)}}},
        {"an empty line is one empty clause", {QString()}, {4}, {{4, QString()}}},
        {"a missing offset counts as 0",
         {QStringLiteral("甲"), QStringLiteral("乙")}, {9}, {{9, QStringLiteral("甲")}, {0, QStringLiteral("乙")}}},
        {"trimmed parts are searched from the cursor; a joined part not in the line keeps the cursor",
         {QStringLiteral("一二三， 四五六，七八九十甲乙丙。")}, {0},
         {{0, QStringLiteral("一二三，四五六，")}, {9, QStringLiteral("七八九十甲乙丙。")}}},
    };
    for (const ClauseCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Size is asserted first so that indexing expected by k cannot go out of range.
        const auto actual = PoemSpokenText::_splitMobileClausesWithOffsets(c.lines, c.offsets);
        ASSERT_EQ(actual.size(), c.expected.size());
        for (qsizetype k = 0; k < actual.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(actual[k].startOffset, c.expected[k].startOffset);
            EXPECT_EQ(actual[k].text, c.expected[k].text);
        }
    }
}

} // namespace
