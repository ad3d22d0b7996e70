// Glyph cell rules: keys, masking, karaoke position, search tint, scrolling and taps.
#include "core/state/glyph_rules.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace verso;

namespace {
// Seven characters with readings and codes. 码 has empty readings and only codes, to show that
// codes alone do not make a character annotated.
CharLexicon lexicon()
{
    QHash<QString, QStringList> entries;
    for (const QString &c : QStringList{"床", "前", "明", "月", "光", "江", "雪"})
        entries.insert(c, {c + QStringLiteral("-py"), QStringLiteral("b"), QStringLiteral("j"), QStringLiteral("C"), QStringLiteral("Q")});
    entries.insert(QStringLiteral("码"), {QString(), QString(), QString(), QStringLiteral("MRN"), QStringLiteral("MN")});
    return CharLexicon(entries);
}
} // namespace

// Reveal keys are poemId_tag_line_index, with tags h, v, mh and mv. Line keys use the prefixes d,
// dv, m and mv.
TEST(GlyphRules, KeysForTheFourLayouts)
{
    const struct {
        GlyphLayout layout;
        const char *reveal;
        const char *line;
    } cases[] = {
        {GlyphLayout::DesktopHorizontal, "p1_h_0_3", "d_line_p1_0"},
        {GlyphLayout::DesktopVertical, "p1_v_0_3", "dv_line_p1_0"},
        {GlyphLayout::NarrowHorizontal, "p1_mh_0_3", "m_line_p1_0"},
        {GlyphLayout::NarrowVertical, "p1_mv_0_3", "mv_line_p1_0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reveal);
        EXPECT_EQ(revealKey(QStringLiteral("p1"), c.layout, 0, 3), QString::fromUtf8(c.reveal));
        EXPECT_EQ(lineKey(QStringLiteral("p1"), c.layout, 0), QString::fromUtf8(c.line));
    }
    EXPECT_EQ(revealKey(QStringLiteral("p12"), GlyphLayout::NarrowHorizontal, 11, 10), QStringLiteral("p12_mh_11_10"));
}

TEST(GlyphRules, MaskingDesktopOddIndexesNarrowEveryAnnotated)
{
    const CharLexicon lex = lexicon();
    // The comma counts as its own entry, giving six.
    const QStringList line = splitCharacters(QStringLiteral("床前明月光，"));
    ASSERT_EQ(line.size(), 6);
    // Builds a '#' and '.' pattern over the line, looking up whether each character is annotated
    // and passing its key for the given layout.
    auto masked = [&](GlyphLayout layout, const QSet<QString> &revealed) {
        QString pattern;
        for (int i = 0; i < line.size(); ++i)
            pattern += isMasked(layout, true, lex.lookup(line[i]).isAnnotated(), i,
                                revealKey(QStringLiteral("p1"), layout, 0, i), revealed)
                ? QLatin1Char('#') : QLatin1Char('.');
        return pattern;
    };
    // Desktop layouts mask only odd, annotated indexes. Narrow layouts mask every annotated
    // character. The comma is never masked.
    EXPECT_EQ(masked(GlyphLayout::DesktopHorizontal, {}), QStringLiteral(".#.#.."));
    EXPECT_EQ(masked(GlyphLayout::DesktopVertical, {}), QStringLiteral(".#.#.."));
    EXPECT_EQ(masked(GlyphLayout::NarrowHorizontal, {}), QStringLiteral("#####."));
    EXPECT_EQ(masked(GlyphLayout::NarrowVertical, {}), QStringLiteral("#####."));
    // Opening a position in one layout leaves the others masked.
    const QSet<QString> opened{revealKey(QStringLiteral("p1"), GlyphLayout::NarrowHorizontal, 0, 1)};
    // The narrow key opens only index 1 in the narrow layout. Desktop keys differ, so the desktop
    // pattern is unchanged.
    EXPECT_EQ(masked(GlyphLayout::NarrowHorizontal, opened), QStringLiteral("#.###."));
    EXPECT_EQ(masked(GlyphLayout::DesktopHorizontal, opened), QStringLiteral(".#.#.."));
    // With the second argument false, nothing is masked, even an annotated odd index.
    EXPECT_FALSE(isMasked(GlyphLayout::NarrowHorizontal, false, true, 1, QString(), {}));
    // Codes alone do not make a character annotated, so it is never masked.
    EXPECT_FALSE(isMasked(GlyphLayout::NarrowHorizontal, true, lex.lookup(QStringLiteral("码")).isAnnotated(), 1, QString(), {}));
}

TEST(GlyphRules, KaraokeOffsetsAndHighlight)
{
    // 𝄞 is two code units but splitCharacters keeps it as one entry, which gives four entries.
    const QStringList line = splitCharacters(QStringLiteral("a𝄞月光"));
    ASSERT_EQ(line.size(), 4);
    EXPECT_EQ(karaokeOffset(10, line, 0), 10);
    // Offset 10 plus 1 for "a" plus 2 for 𝄞 gives 13.
    EXPECT_EQ(karaokeOffset(10, line, 2), 13); // the clef is two code units
    const std::optional<HighlightSpan> poem = HighlightSpan{QStringLiteral("poem"), 13, 14};
    const std::optional<HighlightSpan> translation = HighlightSpan{QStringLiteral("translation"), 13, 14};
    // The span 13 to 14 is half-open, so 13 is lit and 14 is not. Other sections and no span light
    // nothing.
    EXPECT_TRUE(isHighlighted(poem, 13));
    EXPECT_FALSE(isHighlighted(poem, 14));
    EXPECT_FALSE(isHighlighted(poem, 12));
    EXPECT_FALSE(isHighlighted(translation, 13));
    EXPECT_FALSE(isHighlighted(std::nullopt, 13));
}

TEST(GlyphRules, LineScrollsOnceWhenTheHighlightEntersIt)
{
    const std::optional<HighlightSpan> at = HighlightSpan{QStringLiteral("poem"), 12, 13};
    EXPECT_TRUE(shouldScrollLineIntoView(at, 10, 6, -1));
    EXPECT_FALSE(shouldScrollLineIntoView(at, 10, 6, 10)); // same line again
    EXPECT_FALSE(shouldScrollLineIntoView(at, 16, 6, 10)); // highlight not in this line
    EXPECT_FALSE(shouldScrollLineIntoView(at, 6, 6, -1));  // end is exclusive
    // Only a "poem" span can scroll a line; a "char" span never does.
    EXPECT_FALSE(shouldScrollLineIntoView(HighlightSpan{QStringLiteral("char"), 12, 13}, 10, 6, -1));
}

TEST(GlyphRules, SearchTintsEveryCharacterOfTheQuery)
{
    // The query is trimmed, and a character matches if it occurs anywhere in the query.
    EXPECT_TRUE(isSearchMatch(QStringLiteral(" 月光 "), false, QStringLiteral("月")));
    EXPECT_TRUE(isSearchMatch(QStringLiteral("月光"), false, QStringLiteral("光")));
    // With the second argument true, nothing is tinted.
    EXPECT_FALSE(isSearchMatch(QStringLiteral("月光"), true, QStringLiteral("光")));
    EXPECT_FALSE(isSearchMatch(QStringLiteral("   "), false, QStringLiteral(" ")));
    // "o" matches "MOON", so the comparison ignores case.
    EXPECT_TRUE(isSearchMatch(QStringLiteral("MOON"), false, QStringLiteral("o")));
}

TEST(GlyphRules, Taps)
{
    const CharLexicon lex = lexicon();
    const QStringList line = splitCharacters(QStringLiteral("床前明月光，"));
    const QString key = QStringLiteral("k");
    // Desktop horizontal: a tap yields the character and the word with its next character,
    // stopping before punctuation, plus the key only when the cell is masked. Desktop vertical
    // gives no word. Narrow pairs with the next character, or with the previous one before
    // punctuation, always carries the key, and does nothing on punctuation.
    const struct {
        const char *name;
        GlyphTap tap;
        bool applies;
        QString character;
        std::optional<QString> word;
        std::optional<QString> reveal;
    } cases[] = {
        {"desktop horizontal masked", tapDesktopHorizontal(lex, line, 1, true, key), true, "前", QStringLiteral("前明"), key},
        {"desktop horizontal before the comma", tapDesktopHorizontal(lex, line, 4, false, key), true, "光", QStringLiteral("光"), std::nullopt},
        {"desktop horizontal punctuation at the end", tapDesktopHorizontal(lex, line, 5, false, key), true, "，", QStringLiteral("，"), std::nullopt},
        {"desktop vertical keeps the word", tapDesktopVertical(lex, line, 3, true, key), true, "月", std::nullopt, key},
        {"narrow pairs with the next", tapNarrow(lex, line, 0, key), true, "床", QStringLiteral("床前"), key},
        {"narrow last before punctuation pairs with the previous", tapNarrow(lex, line, 4, key), true, "光", QStringLiteral("月光"), key},
        {"narrow punctuation does nothing", tapNarrow(lex, line, 5, key), false, "", std::nullopt, std::nullopt},
        {"narrow alone", tapNarrow(lex, splitCharacters(QStringLiteral("，江，")), 1, key), true, "江", QStringLiteral("江"), key},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tap.applies, c.applies);
        // A tap that does not apply carries nothing worth comparing, so its remaining fields are
        // skipped.
        if (!c.applies)
            continue;
        EXPECT_EQ(c.tap.inspectedChar.character, c.character);
        EXPECT_EQ(c.tap.inspectedWord, c.word);
        EXPECT_EQ(c.tap.reveal, c.reveal);
    }
}
