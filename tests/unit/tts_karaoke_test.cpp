/*
 * Tests the karaoke helpers of VersoTtsService. _buildWeightedCdf gives each character of a piece
 * a cumulative share of its spoken time, weighting punctuation and white space. highlightSpanFor
 * turns a playback position into the span to light, using word timings when there are any and the
 * position is not negative, and otherwise a fraction read through the cumulative shares.
 * _parseTimingsJson turns a timings reply into word spans, isCjkLanguage selects
 * character-by-character sweeping, and the playback state names are checked last.
 */
#include "core/services/tts/verso_tts_service.h"

#include <gtest/gtest.h>

using verso::SpokenChunk;
using verso::VersoTtsService;
using verso::WordSpan;
using Span = VersoTtsService::Span;

namespace {

TEST(TtsWeightedCdf, WeightsAndShape)
{
    EXPECT_TRUE(VersoTtsService::_buildWeightedCdf(QString()).isEmpty());
    // Five characters weigh 1 and the comma 2.2, for a total of 7.2, so entry i is (i + 1) / 7.2.
    // The last entry must be exactly 1.0, compared without tolerance.
    const QList<double> cdf = VersoTtsService::_buildWeightedCdf(QStringLiteral("春眠不觉晓，"));
    ASSERT_EQ(cdf.size(), 6);
    const double total = 5 + 2.2;
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(cdf[i], (i + 1) / total);
    EXPECT_EQ(cdf[5], 1.0);

    // Sentence ends weigh 3.2, pauses 2.2, spaces and line feeds 0.35.
    const QList<double> mixed = VersoTtsService::_buildWeightedCdf(QStringLiteral("a. \n"));
    // Here the sum is 4.9, and the entries are 1, 4.2 and 4.55 divided by it.
    const double sum = 1 + 3.2 + 0.35 + 0.35;
    EXPECT_DOUBLE_EQ(mixed[0], 1 / sum);
    EXPECT_DOUBLE_EQ(mixed[1], 4.2 / sum);
    EXPECT_DOUBLE_EQ(mixed[2], 4.55 / sum);
}

struct HighlightCase {
    const char *name;
    SpokenChunk piece;
    bool cjk;
    QList<WordSpan> spans;
    qint64 positionMs;
    double fraction;
    Span expected;
};

TEST(TtsHighlight, Table)
{
    // Spans are in the text's own offsets: the spring piece begins at 7, so its first character
    // lights as 7 to 8.
    const SpokenChunk spring{QStringLiteral("春眠不觉晓，"), 7, 13};
    const SpokenChunk english{QStringLiteral("hello world"), 10, 21};
    const SpokenChunk words{QStringLiteral("春眠不觉晓，处处闻啼鸟。"), 0, 12};
    // "春眠" 1000..1400, "不觉晓，" 1400..2000 (punctuation inside), "处处" 2000..2040.
    const QList<WordSpan> timed = {{1000, 1400, 0, 2}, {1400, 2000, 2, 6}, {2000, 2040, 6, 8}};
    // Every timed expectation fits reading the position 35 ms early and splitting a word's time
    // evenly over its characters. 1164 + 35 = 1199 ms is under 200 ms into the 400 ms word
    // starting at 1000, so the first character lights, while 1165 + 35 reaches 200 ms and the
    // second. For the 40 ms word at 2000, swept over 80 ms, 2005 + 35 = 2040 is 40 ms in, so the
    // second character.
    const QList<HighlightCase> cases = {
        {"no timings: the fraction picks the character", spring, true, {}, 0, 0.0, {7, 8}},
        {"no timings, near the end: the comma is stepped back to the last character",
         spring, true, {}, 900, 0.99, {11, 12}},
        {"negative position uses the distribution even with timings",
         words, true, timed, -5, 0.0, {0, 1}},
        {"English without timings lights 8 code units", english, false, {}, 0, 0.0, {10, 18}},
        {"English near the end never passes the piece's end", english, false, {}, 0, 0.99, {20, 21}},
        {"before the first word: the first word", words, true, timed, 0, 0.0, {0, 1}},
        {"35 ms before the second word starts: the second word",
         words, true, timed, 1365, 0.0, {2, 3}},
        {"36 ms before: still the first word's last character",
         words, true, timed, 1364, 0.0, {1, 2}},
        {"two-character word of 400 ms: first character until 165 ms after its start",
         words, true, timed, 1164, 0.0, {0, 1}},
        {"two-character word of 400 ms: second character from 165 ms",
         words, true, timed, 1165, 0.0, {1, 2}},
        {"the sweep skips punctuation inside a word", words, true, timed, 1964, 0.0, {4, 5}},
        {"a word shorter than 80 ms is swept over 80 ms", words, true, timed, 2004, 0.0, {6, 7}},
        {"... and its second character comes at 80 ms / 2", words, true, timed, 2005, 0.0, {7, 8}},
        {"the sweep stops at the last character", words, true, timed, 99999, 0.0, {7, 8}},
        {"non-CJK keeps the whole word",
         words, false, timed, 1500, 0.0, {2, 6}},
    };
    for (const HighlightCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<double> cdf = VersoTtsService::_buildWeightedCdf(c.piece.text);
        const Span actual = VersoTtsService::highlightSpanFor(c.piece, c.cjk, c.spans, cdf,
                                                              c.positionMs, c.fraction);
        EXPECT_EQ(actual.start, c.expected.start);
        EXPECT_EQ(actual.end, c.expected.end);
    }
}

TEST(TtsHighlight, ZeroDurationWordIsSweptOver120Ms)
{
    // A zero duration reads as 120 ms when the reply is parsed.
    const SpokenChunk piece{QStringLiteral("春眠"), 0, 2};
    // With d of 0 read as 120 ms, 124 + 35 = 159 ms is 59 ms into the word, short of its 60 ms
    // half. 125 gives exactly 60 ms, the second character.
    const auto spans = VersoTtsService::_parseTimingsJson(
        QStringLiteral(R"({"timings":[{"t":100,"d":0,"s":"春眠"}]})"), piece);
    ASSERT_EQ(spans.size(), 1);
    const auto cdf = VersoTtsService::_buildWeightedCdf(piece.text);
    EXPECT_EQ(VersoTtsService::highlightSpanFor(piece, true, spans, cdf, 124, 0).start, 0);
    EXPECT_EQ(VersoTtsService::highlightSpanFor(piece, true, spans, cdf, 125, 0).start, 1);
}

TEST(TtsHighlight, CjkLanguages)
{
    // Bare zh, ja and ko count, and so do the listed zh region tags, but ja-JP and ko-KR do not.
    for (const char *lang : {"zh-CN", "zh-TW", "zh-HK", "zh", "ja", "ko"})
        EXPECT_TRUE(VersoTtsService::isCjkLanguage(QString::fromLatin1(lang))) << lang;
    for (const char *lang : {"en", "ko-KR", "ja-JP", "fr", ""})
        EXPECT_FALSE(VersoTtsService::isCjkLanguage(QString::fromLatin1(lang))) << lang;
}

} // namespace

namespace {

TEST(TtsPlaybackState, TextForms)
{
    using verso::PoemPlaybackState;
    // stateName gives the bare name, and toString prefixes that name with PoemPlaybackState.
    const std::pair<PoemPlaybackState, const char *> cases[] = {
        {PoemPlaybackState::idle, "idle"},
        {PoemPlaybackState::loading, "loading"},
        {PoemPlaybackState::playing, "playing"},
        {PoemPlaybackState::paused, "paused"},
    };
    for (const auto &[state, name] : cases) {
        EXPECT_EQ(verso::stateName(state), QString::fromLatin1(name));
        EXPECT_EQ(verso::toString(state), QStringLiteral("PoemPlaybackState.") + QString::fromLatin1(name));
    }
}

} // namespace
