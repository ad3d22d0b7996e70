// The five runs of a recited text block and their clamping.
#include "core/state/karaoke_runs.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace verso;
using Kind = KaraokeRun::Kind;

// Each row gives a text length, a highlight and the runs expected. A highlight for another section
// gives one plain run, and a zero length gives no runs. Bounds are clamped to 0..length and the
// word is clamped into its piece. In "word outside its piece", the word 2..30 is cut to the piece
// 10..20, so no piece run is left. With negative offsets, the piece -5..10 becomes 0..10 and the
// word becomes 0..2.
TEST(KaraokeRuns, RunsForHighlights)
{
    const QString section = QStringLiteral("translation");
    const struct {
        const char *name;
        int length;
        std::optional<KaraokeHighlight> highlight;
        QList<KaraokeRun> runs;
    } cases[] = {
        {"no highlight", 50, std::nullopt, {{Kind::plain, 0, 50}}},
        {"empty text", 0, KaraokeHighlight{section, 0, 10, 2, 4}, {}},
        {"another section", 50, KaraokeHighlight{QStringLiteral("appreciation"), 0, 10, 2, 4},
         {{Kind::plain, 0, 50}}},
        {"all five", 50, KaraokeHighlight{section, 10, 30, 15, 20},
         {{Kind::plain, 0, 10}, {Kind::piece, 10, 15}, {Kind::word, 15, 20}, {Kind::piece, 20, 30},
          {Kind::plain, 30, 50}}},
        {"word at the piece start", 50, KaraokeHighlight{section, 0, 30, 0, 5},
         {{Kind::word, 0, 5}, {Kind::piece, 5, 30}, {Kind::plain, 30, 50}}},
        {"past the end: clamped", 20, KaraokeHighlight{section, 10, 60, 25, 40},
         {{Kind::plain, 0, 10}, {Kind::piece, 10, 20}}},
        {"word outside its piece", 50, KaraokeHighlight{section, 10, 20, 2, 30},
         {{Kind::plain, 0, 10}, {Kind::word, 10, 20}, {Kind::plain, 20, 50}}},
        {"negative offsets", 50, KaraokeHighlight{section, -5, 10, -3, 2},
         {{Kind::word, 0, 2}, {Kind::piece, 2, 10}, {Kind::plain, 10, 50}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(karaokeRuns(c.length, c.highlight, section), c.runs);
    }
}

// karaokePieceStart returns the clamped start of the piece: 40 in a text of 100, but 30 when the
// text is only 30 long. Another section or no highlight gives nullopt.
TEST(KaraokeRuns, PieceStartNamesTheScrollTarget)
{
    const QString section = QStringLiteral("appreciation");
    EXPECT_EQ(karaokePieceStart(100, KaraokeHighlight{section, 40, 80, 41, 42}, section), 40);
    EXPECT_EQ(karaokePieceStart(30, KaraokeHighlight{section, 40, 80, 41, 42}, section), 30);
    EXPECT_EQ(karaokePieceStart(100, KaraokeHighlight{QStringLiteral("poem"), 40, 80, 41, 42}, section),
              std::nullopt);
    EXPECT_EQ(karaokePieceStart(100, std::nullopt, section), std::nullopt);
}
