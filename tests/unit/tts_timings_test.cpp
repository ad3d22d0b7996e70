/*
 * Checks the pure helpers behind the speech service: the cache key for a language and a text, the
 * audio and timings URLs, and the parser that turns a timings body into character spans of a
 * spoken piece. None of these need a running service. Only the URL test touches shared state, the
 * endpoint override, and it clears it at the end.
 */
#include "core/services/service_endpoints.h"
#include "core/services/tts/verso_tts_service.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using verso::SpokenChunk;
using verso::VersoTtsService;
using verso::WordSpan;

namespace {

TEST(TtsDiskKey, KnownValueAndShape)
{
    // A fixed expected key ties the cache layout to the key rule. Any change to that rule gives
    // every text a new file name, and files written under the old names would no longer be found.
    EXPECT_EQ(VersoTtsService::_diskKeyFor(QStringLiteral("zh-CN"), QStringLiteral("abc")),
              QStringLiteral("41707c65fe1348756494d1f772cd47c5"));
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
    // Covers the empty text, multi-byte characters, a text containing '|', and a character outside
    // the basic plane. Each must give a key of 32 lowercase hex digits.
    const QStringList texts = {QString(), QStringLiteral("春眠不觉晓，"), QStringLiteral("a|b"),
                               QStringLiteral("\U0001F600")};
    QStringList keys;
    for (const QString &text : texts) {
        const QString key = VersoTtsService::_diskKeyFor(QStringLiteral("zh-CN"), text);
        EXPECT_TRUE(shape.match(key).hasMatch()) << key.toStdString();
        keys.append(key);
    }
    // Removing duplicates and comparing sizes shows that no two texts shared a key.
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), texts.size());
    // The language is part of the key.
    EXPECT_NE(VersoTtsService::_diskKeyFor(QStringLiteral("zh-TW"), QStringLiteral("abc")),
              VersoTtsService::_diskKeyFor(QStringLiteral("zh-CN"), QStringLiteral("abc")));
}

TEST(TtsEndpoints, UrlsCarryLangThenEncodedText)
{
    verso::ServiceEndpoints::setBaseUrlOverride(QStringLiteral("http://127.0.0.1:9"));
    // The query order is lang, then text. The text is UTF-8 percent-encoded, with a space written
    // as '+' and a literal '+' as %2B, so the two stay distinct after decoding.
    EXPECT_EQ(VersoTtsService::_neuralTtsUrl(QStringLiteral("春 a+b"), QStringLiteral("zh-CN")),
              QStringLiteral("http://127.0.0.1:9/api/tts?lang=zh-CN&text=%E6%98%A5+a%2Bb"));
    EXPECT_EQ(VersoTtsService::_neuralTimingsUrl(QStringLiteral("hi"), QStringLiteral("en")),
              QStringLiteral("http://127.0.0.1:9/api/tts-timings?lang=en&text=hi"));
    // Clears the override so that no later test sends requests to this address.
    verso::ServiceEndpoints::setBaseUrlOverride(QString());
}

// One table row: the raw body, the piece it is matched against, and the spans the parser must
// return.
struct ParseCase {
    const char *name;
    QString body;
    SpokenChunk piece;
    QList<WordSpan> expected;
};

TEST(TtsTimingsParse, Table)
{
    // This piece covers characters 10 to 22 of its text, so every span found in it is shifted by
    // 10.
    const SpokenChunk poem{QStringLiteral("春眠不觉晓，处处闻啼鸟。"), 10, 22};
    const SpokenChunk latin{QStringLiteral("abcdefgh"), 0, 8};
    // Every structural fault, from bad JSON to a single wrongly typed field, empties the whole
    // result rather than keeping the good words. The last row caps both t and d at 1e9, so the end
    // of 2e9 still fits in an int.
    const QList<ParseCase> cases = {
        {"not JSON", QStringLiteral("{oops"), poem, {}},
        {"a list at the top is unusable", QStringLiteral(R"([{"t":0,"d":100,"s":"春眠"}])"), poem, {}},
        {"timings absent", QStringLiteral(R"({"other":1})"), poem, {}},
        {"timings null", QStringLiteral(R"({"timings":null})"), poem, {}},
        {"timings not a list", QStringLiteral(R"({"timings":{"t":0}})"), poem, {}},
        {"an element that is not an object spoils the body",
         QStringLiteral(R"({"timings":[{"t":0,"s":"春眠"},3]})"), poem, {}},
        {"t of another type", QStringLiteral(R"({"timings":[{"t":"0","s":"春眠"}]})"), poem, {}},
        {"d of another type", QStringLiteral(R"({"timings":[{"d":null,"s":"春眠"}]})"), poem, {}},
        {"s of another type", QStringLiteral(R"({"timings":[{"t":0,"s":5}]})"), poem, {}},
        {"empty list", QStringLiteral(R"({"timings":[]})"), poem, {}},
        {"words are found in order and shifted by the piece start",
         QStringLiteral(R"({"timings":[{"t":0,"d":400,"s":"春眠"},{"t":400,"d":300,"s":"不觉晓"},)"
                        R"({"t":700,"d":100,"s":"处处"}],"voice":"x"})"),
         poem,
         {{0, 400, 10, 12}, {400, 700, 12, 15}, {700, 800, 16, 18}}},
        {"defaults: t 0, d 120; d below 1 counts as 120; t is truncated",
         QStringLiteral(R"({"timings":[{"s":"春"},{"t":5.9,"d":0,"s":"眠"},{"t":9,"d":0.5,"s":"不"}]})"),
         poem,
         {{0, 120, 10, 11}, {5, 125, 11, 12}, {9, 129, 12, 13}}},
        {"empty and blank words are skipped",
         QStringLiteral(R"({"timings":[{"t":1,"s":"  "},{"t":2},{"t":3,"d":10,"s":" 春 "}]})"),
         poem, {{3, 13, 10, 11}}},
        {"a word not in the piece is dropped and the cursor stays",
         QStringLiteral(R"({"timings":[{"t":0,"d":10,"s":"ab"},{"t":10,"d":10,"s":"zz"},)"
                        R"({"t":20,"d":10,"s":"cd"}]})"),
         latin, {{0, 10, 0, 2}, {20, 30, 2, 4}}},
        {"the search looks back 4 code units from the cursor",
         QStringLiteral(R"({"timings":[{"t":0,"d":10,"s":"abcdef"},{"t":10,"d":10,"s":"cde"}]})"),
         latin, {{0, 10, 0, 6}, {10, 20, 2, 5}}},
        {"but not further than 4",
         QStringLiteral(R"({"timings":[{"t":0,"d":10,"s":"abcdefgh"},{"t":10,"d":10,"s":"b"}]})"),
         latin, {{0, 10, 0, 8}}},
        {"matching ignores case",
         QStringLiteral(R"({"timings":[{"t":0,"d":10,"s":"CDE"}]})"), latin, {{0, 10, 2, 5}}},
        {"huge numbers are bounded instead of overflowing",
         QStringLiteral(R"({"timings":[{"t":1e300,"d":1e300,"s":"a"}]})"), latin,
         {{1000000000, 2000000000, 0, 1}}},
    };
    // Sizes are asserted first, so the element loop never reads past either list.
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        // In the ordered case, 不觉晓 ends at piece index 5, so 处处 is found at 6, past the comma, and
        // reported as 16-18. In the look-back cases the cursor after abcdef is 6, so cde is found
        // from 2, while b at 1 is out of reach from 8 - 4 = 4.
        const QList<WordSpan> actual = VersoTtsService::_parseTimingsJson(c.body, c.piece);
        ASSERT_EQ(actual.size(), c.expected.size());
        for (qsizetype k = 0; k < actual.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(actual[k].startMs, c.expected[k].startMs);
            EXPECT_EQ(actual[k].endMs, c.expected[k].endMs);
            EXPECT_EQ(actual[k].start, c.expected[k].start);
            EXPECT_EQ(actual[k].end, c.expected[k].end);
        }
    }
}

} // namespace
