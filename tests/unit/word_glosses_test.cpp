// The inspector's word glosses: the sorted "word<TAB>gloss" glossary searched by halving,
// the committed glossary itself, and the inspector's line that shows a gloss.
#include "core/models/word_glosses.h"
#include "core/platform/asset_bundle.h"
#include "core/state/poem_texts.h"

#include "support/test_paths.h"

#include <gtest/gtest.h>

using namespace verso;
using namespace Qt::StringLiterals;

// glossFor matches whole words only. A prefix (明), a reversed pair, a longer word (春风吹) and the
// empty word all give an empty string. The last line is read without a final newline. The
// traditional and simplified forms are separate entries.
TEST(WordGlosses, FindsEveryWordOfASortedGlossary)
{
    // Sorted by UTF-8 bytes: 明 E6 98 8E, 春 E6 98 A5, 𡒄 F0 A1 92 84.
    const WordGlosses glosses = WordGlosses::fromTsv(
        "\xe6\x98\x8e\xe6\x9c\x88\tbright moon\n"        // 明月
        "\xe6\x98\xa5\xe9\xa2\xa8\tspring wind\n"        // 春風
        "\xe6\x98\xa5\xe9\xa3\x8e\tspring wind\n"        // 春风
        "\xf0\xa1\x92\x84\xe5\xad\x90\tan astral word"); // 𡒄子, no final line break
    const struct {
        QString word, gloss;
    } cases[] = {
        {u"明月"_s, u"bright moon"_s}, {u"春風"_s, u"spring wind"_s}, {u"春风"_s, u"spring wind"_s},
        {u"𡒄子"_s, u"an astral word"_s}, {u"明"_s, {}}, {u"月明"_s, {}}, {u"春风吹"_s, {}},
        {u""_s, {}},
    };
    EXPECT_EQ(glosses.size(), 4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        EXPECT_EQ(glosses.glossFor(c.word), c.gloss);
    }
}

// An empty line, a line whose word is empty and a line without a tab are all dropped. A word with
// an empty gloss is kept, so size is 1, and it reads back as an empty string. Empty input gives an
// empty glossary.
TEST(WordGlosses, LinesWithoutAWordAreSkipped)
{
    const WordGlosses glosses = WordGlosses::fromTsv("\n\tno word\nno tab\n\xe6\x98\x8e\xe6\x9c\x88\t\n");
    EXPECT_EQ(glosses.size(), 1);
    EXPECT_EQ(glosses.glossFor(u"明月"_s), QString());
    EXPECT_TRUE(WordGlosses::fromTsv({}).isEmpty());
    EXPECT_EQ(WordGlosses::fromTsv({}).glossFor(u"明月"_s), QString());
}

TEST(WordGlosses, TheCommittedGlossaryIsSortedAndGlossesCommonWords)
{
    // The data directory points at the source tree only while the asset is read, and is reset to
    // empty afterwards so later tests are unaffected.
    AssetBundle::setDataDir(verso::test::sourcePath(QString()));
    const WordGlosses glosses = WordGlosses::fromAsset();
    AssetBundle::setDataDir(QString());
    ASSERT_GT(glosses.size(), 1000);
    for (const char *word : {"明月", "故乡", "故鄉", "黄河", "黃河", "白日"}) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(glosses.glossFor(QString::fromUtf8(word)).isEmpty());
    }
}

// The caption follows the locale, with the Word caption for fr. wordGloss is empty when the gloss
// is empty, and also for the one-character word 床, which is the annotation's own character, even
// with a gloss.
TEST(WordGlosses, InspectorShowsTheWordsGlossUnderItsCaption)
{
    const CharAnnotation bed{u"床"_s, u"chuáng"_s, u"ㄔㄨㄤˊ"_s, u"cong4"_s, u"ID"_s, u"D"_s, u"bed"_s};
    const struct {
        const char *word, *locale, *gloss, *expected;
    } cases[] = {
        {"床前", "zh-CN", "in front of the bed", "词义「床前」: in front of the bed"},
        {"床前", "zh-HK", "in front of the bed", "詞義「床前」: in front of the bed"},
        {"床前", "fr", "in front of the bed", "Word「床前」: in front of the bed"},
        {"床前", "zh-CN", "", ""},
        {"床", "zh-CN", "bed", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.locale);
        const InspectorTexts texts = inspectorTexts(bed, QString::fromUtf8(c.word),
                                                    QString::fromLatin1(c.locale), QString::fromUtf8(c.gloss));
        EXPECT_EQ(texts.wordGloss, QString::fromUtf8(c.expected));
    }
}
