/*
 * Tests VersoTtsService::_splitIntoChunks, which cuts text into SpokenChunk pieces whose start and
 * end are offsets into the trimmed text. The first piece is capped at the first size and each
 * later piece at the later size. The table traces where each cut falls: at a hard break such as a
 * full stop or line feed, at a comma only when it ends past 0.45 of the size, at a space, or else
 * as a hard cut at the size. A second test checks the invariants on longer mixed text, and
 * pieceSizesFor supplies the sizes for each section.
 */
#include "core/services/tts/verso_tts_service.h"

#include <gtest/gtest.h>

using verso::SpokenChunk;
using verso::VersoTtsService;

namespace {

QString repeat(const QString &unit, int times)
{
    return unit.repeated(times);
}

// first and later are the size caps passed to the splitter, and expected lists the text, start and
// end of each piece in order.
struct ChunkCase {
    const char *name;
    QString text;
    int first;
    int later;
    QList<SpokenChunk> expected;
};

TEST(TtsChunking, Table)
{
    const QString han = QStringLiteral("乙");
    // Comma cases with size 140 use 0.45 × 140 = 63. With 63 han, the comma ends at 64, past 63,
    // so the cut falls there. With 62 han, the comma ends at 63, not past it, so the cut falls at
    // 140 (62 + 1 + 77), and the remaining 23 han run from 140 to 163.
    const QList<ChunkCase> cases = {
        {"blank text gives nothing", QStringLiteral(" \n\t "), 140, 220, {}},
        {"a poem up to the first size is one piece",
         repeat(han, 600), 600, 600, {{repeat(han, 600), 0, 600}}},
        {"leading white space is trimmed before offsets count",
         QStringLiteral("   春眠不觉晓  "), 140, 220, {{QStringLiteral("春眠不觉晓"), 0, 5}}},
        {"a full stop as the window's second character ends the first piece",
         QStringLiteral("甲。") + repeat(han, 498), 140, 220,
         {{QStringLiteral("甲。"), 0, 2},
          {repeat(han, 220), 2, 222},
          {repeat(han, 220), 222, 442},
          {repeat(han, 58), 442, 500}}},
        {"the last hard break in the window wins",
         repeat(han, 3) + QStringLiteral("！") + repeat(han, 3) + QStringLiteral("？") + repeat(han, 10),
         6, 10,
         {{repeat(han, 3) + QStringLiteral("！"), 0, 4},
          {repeat(han, 3) + QStringLiteral("？"), 4, 8},
          {repeat(han, 10), 8, 18}}},
        {"a line feed is a hard break and is trimmed away",
         QStringLiteral("abcd\nefghijkl"), 6, 8,
         {{QStringLiteral("abcd"), 0, 5}, {QStringLiteral("efghijkl"), 5, 13}}},
        {"a comma past 0.45 of the size cuts there",
         repeat(han, 63) + QStringLiteral("，") + repeat(han, 100), 140, 220,
         {{repeat(han, 63) + QStringLiteral("，"), 0, 64}, {repeat(han, 100), 64, 164}}},
        {"a comma ending at 0.45 of the size or earlier is ignored: hard cut at the size",
         repeat(han, 62) + QStringLiteral("，") + repeat(han, 100), 140, 220,
         {{repeat(han, 62) + QStringLiteral("，") + repeat(han, 77), 0, 140},
          {repeat(han, 23), 140, 163}}},
        {"no break at all is a hard cut at the size",
         repeat(QStringLiteral("x"), 25), 10, 10,
         {{repeat(QStringLiteral("x"), 10), 0, 10},
          {repeat(QStringLiteral("x"), 10), 10, 20},
          {repeat(QStringLiteral("x"), 5), 20, 25}}},
        {"a space is a soft break; the piece is trimmed but keeps its untrimmed range",
         QStringLiteral("alpha beta gamma delta"), 12, 12,
         {{QStringLiteral("alpha beta"), 0, 11}, {QStringLiteral("gamma delta"), 11, 22}}},
        {"white space after a cut is skipped before the next piece",
         QStringLiteral("abc.   defghijk"), 5, 20,
         {{QStringLiteral("abc."), 0, 4}, {QStringLiteral("defghijk"), 7, 15}}},
    };
    // Sizes must match before indexing, so a wrong piece count stops the case. In the space case,
    // the last space inside the first 12 characters is at index 10, so the first piece ends at 11
    // and its trimmed text drops that space.
    for (const ChunkCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SpokenChunk> actual = VersoTtsService::_splitIntoChunks(c.text, c.first, c.later);
        ASSERT_EQ(actual.size(), c.expected.size());
        for (qsizetype k = 0; k < actual.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(actual[k].text, c.expected[k].text);
            EXPECT_EQ(actual[k].start, c.expected[k].start);
            EXPECT_EQ(actual[k].end, c.expected[k].end);
        }
    }
}

// Whatever the text, pieces are non-empty, in order, inside the trimmed text, within
// their size, and their text is their range trimmed.
TEST(TtsChunking, PiecesCoverTheTextInOrderWithinTheirSizes)
{
    const QString sentence = QStringLiteral("春眠不觉晓，处处闻啼鸟。 The night came, and the wind; rain!\n");
    // The text runs from one 49-character sentence up to 60 copies of it, well past both size
    // pairs, so many cuts of every kind are exercised.
    for (int copies : {1, 5, 20, 60}) {
        const QString text = sentence.repeated(copies);
        const QString trimmed = text.trimmed();
        for (const auto &sizes : {VersoTtsService::pieceSizesFor(QStringLiteral("poem")),
                                  VersoTtsService::pieceSizesFor(QStringLiteral("translation"))}) {
            SCOPED_TRACE(copies);
            const auto pieces = VersoTtsService::_splitIntoChunks(text, sizes.first, sizes.later);
            ASSERT_FALSE(pieces.isEmpty());
            int previousEnd = 0;
            for (qsizetype k = 0; k < pieces.size(); ++k) {
                const SpokenChunk &piece = pieces[k];
                EXPECT_FALSE(piece.text.isEmpty());
                // A later piece may start after the previous end, where white space was skipped,
                // but it never overlaps that end.
                EXPECT_GE(piece.start, previousEnd);
                EXPECT_LE(piece.end, trimmed.size());
                EXPECT_LE(piece.end - piece.start, k == 0 ? sizes.first : sizes.later);
                EXPECT_EQ(piece.text, trimmed.mid(piece.start, piece.end - piece.start).trimmed());
                previousEnd = piece.end;
            }
            // The last piece must end at the trimmed length, so no tail of the text is left out.
            EXPECT_EQ(previousEnd, trimmed.size());
        }
    }
}

// Only the exact section name poem gets 600 for every piece. Each other name tried, the empty one
// included, gets 140 and then 220.
TEST(TtsChunking, PieceSizesBySection)
{
    EXPECT_EQ(VersoTtsService::pieceSizesFor(QStringLiteral("poem")).first, 600);
    EXPECT_EQ(VersoTtsService::pieceSizesFor(QStringLiteral("poem")).later, 600);
    for (const char *section : {"translation", "appreciation", "char", ""}) {
        SCOPED_TRACE(section);
        EXPECT_EQ(VersoTtsService::pieceSizesFor(QString::fromLatin1(section)).first, 140);
        EXPECT_EQ(VersoTtsService::pieceSizesFor(QString::fromLatin1(section)).later, 220);
    }
}

// With sizes of zero, the three characters still come out as three one-character pieces, so each
// step advances at least one character and the loop ends.
TEST(TtsChunking, NonPositiveSizesStillTerminate)
{
    const auto pieces = VersoTtsService::_splitIntoChunks(QStringLiteral("abc"), 0, 0);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[2].text, QStringLiteral("c"));
}

} // namespace
