// The asset pipeline's text rules: pinyin to bopomofo, toneless slugs, quick codes,
// short definitions, cleaning of dataset text and the cut into lines of verse.
#include "lexicon_builder.h"
#include "phonetics.h"
#include "text_clean.h"

#include <gtest/gtest.h>

using namespace verso::tools;
using namespace Qt::StringLiterals;

TEST(AssetPipeline, BopomofoFromPinyin)
{
    const struct {
        const char *pinyin, *bopomofo;
    } cases[] = {
        {"yuè", "ㄩㄝˋ"},   {"rì", "ㄖˋ"},      {"zhī", "ㄓ"},      {"sī", "ㄙ"},
        {"chūn", "ㄔㄨㄣ"},  {"jūn", "ㄐㄩㄣ"},   {"qù", "ㄑㄩˋ"},    {"xuě", "ㄒㄩㄝˇ"},
        {"lǜ", "ㄌㄩˋ"},    {"nüè", "ㄋㄩㄝˋ"},  {"yǔ", "ㄩˇ"},      {"yuán", "ㄩㄢˊ"},
        {"yún", "ㄩㄣˊ"},   {"yǒu", "ㄧㄡˇ"},   {"yī", "ㄧ"},       {"yīng", "ㄧㄥ"},
        {"yòng", "ㄩㄥˋ"},  {"wǔ", "ㄨˇ"},      {"wèi", "ㄨㄟˋ"},   {"wēng", "ㄨㄥ"},
        {"liǔ", "ㄌㄧㄡˇ"}, {"guī", "ㄍㄨㄟ"},   {"dōng", "ㄉㄨㄥ"}, {"xióng", "ㄒㄩㄥˊ"},
        {"ér", "ㄦˊ"},      {"ēn", "ㄣ"},       {"de", "˙ㄉㄜ"},    {"ma5", "˙ㄇㄚ"},
        {"bō", "ㄅㄛ"},     {"lüe4", "ㄌㄩㄝˋ"}, {"qv", "˙ㄑㄩ"},     {"xyz", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pinyin);
        EXPECT_EQ(bopomofoFromPinyin(QString::fromUtf8(c.pinyin)), QString::fromUtf8(c.bopomofo));
    }
}

TEST(AssetPipeline, TonelessAsciiIsUrlSafe)
{
    EXPECT_EQ(tonelessAscii(u"yuè"_s), u"yue"_s);
    EXPECT_EQ(tonelessAscii(u"lǜ"_s), u"lv"_s);
    EXPECT_EQ(tonelessAscii(u"ê̄"_s), u"e"_s);
    EXPECT_EQ(tonelessAscii(u"ZHŌNG"_s), u"zhong"_s);
}

TEST(AssetPipeline, QuickCodeAndShortDefinition)
{
    EXPECT_EQ(quickCode(u"B"_s), u"B"_s);
    EXPECT_EQ(quickCode(u"QKA"_s), u"QA"_s);
    EXPECT_EQ(quickCode(QString()), QString());
    EXPECT_EQ(shortDefinition(u"moon; month; monthly; Kangxi radical seventy-four"_s), u"moon; month; monthly"_s);
    EXPECT_EQ(shortDefinition(u"moon; month; Kangxi radical 74"_s), u"moon; month; Kangxi radical 74"_s);
    // A first sense longer than the limit is kept whole rather than cut.
    const QString longSense = u"a very long first sense that runs well past forty characters"_s;
    EXPECT_EQ(shortDefinition(longSense + u"; second"_s), longSense);
    EXPECT_EQ(shortDefinition(u" ; "_s), QString());
}

TEST(AssetPipeline, CleaningRemovesEditorialMarks)
{
    const struct {
        QStringList in, out;
    } cases[] = {
        // A variant note, and one that runs across paragraph ends.
        {{u"春草明年綠，王孫歸不歸？(明年 一作：年年)"_s}, {u"春草明年綠，王孫歸不歸？"_s}},
        {{u"回樂烽前沙似雪，受降城外月如霜。(回樂"_s, u"一作：回樂"_s, u"）"_s, u"不知何處吹蘆管，"_s},
         {u"回樂烽前沙似雪，受降城外月如霜。"_s, u"不知何處吹蘆管，"_s}},
        // A restored character keeps, a bracketed description goes.
        {{u"[玄]宗回馬楊妃死，"_s}, {u"玄宗回馬楊妃死，"_s}},
        {{u"袭英衣兮缇[糹習]，"_s}, {u"袭英衣兮缇，"_s}},
        // Iteration mark, half-width punctuation, spaces.
        {{u"霾土忽兮塺々。"_s}, {u"霾土忽兮塺塺。"_s}},
        {{u"俗之尘埃乎? "_s, u"\u00a0"_s}, {u"俗之尘埃乎？"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.join(u'|').toStdString());
        EXPECT_EQ(cleanParagraphs(c.in), c.out);
    }
}

TEST(AssetPipeline, LinesAreCutLikePrintedAnthologies)
{
    const struct {
        QStringList in, out;
    } cases[] = {
        {{u"关关雎鸠，在河之洲。窈窕淑女，君子好逑。"_s}, {u"关关雎鸠，在河之洲。"_s, u"窈窕淑女，君子好逑。"_s}},
        {{u"床前明月光，疑是地上霜，"_s}, {u"床前明月光，疑是地上霜，"_s}},
        // A closing quote stays with its sentence.
        {{u"曰：“勉远逝而无狐疑兮。”谁求美而释女？"_s}, {u"曰：“勉远逝而无狐疑兮。”"_s, u"谁求美而释女？"_s}},
        // Lines without closing punctuation get a full stop; lost text is dropped.
        {{u"山一程，水一程，身向榆关那畔行，夜深千帐灯"_s}, {u"山一程，水一程，身向榆关那畔行，夜深千帐灯。"_s}},
        {{u"□□□□□□□，□□□□□。"_s, u"彻晓纱窗下，待来君不知。"_s}, {u"彻晓纱窗下，待来君不知。"_s}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.join(u'|').toStdString());
        EXPECT_EQ(splitLines(c.in), c.out);
    }
}

TEST(AssetPipeline, TraditionalFixesOnlyTouchKnownMisreadings)
{
    EXPECT_EQ(fixTraditional(u"同居長幹裏"_s), u"同居長干裏"_s);
    EXPECT_EQ(fixTraditional(u"北斗闌干南鬥斜"_s), u"北斗闌干南斗斜"_s);
    EXPECT_EQ(fixTraditional(u"一夜徵人盡望鄉"_s), u"一夜征人盡望鄉"_s);
    EXPECT_EQ(fixTraditional(u"國家徵收"_s), u"國家徵收"_s);
}

TEST(AssetPipeline, LexiconCharactersAreHanLetters)
{
    EXPECT_TRUE(isLexiconCharacter(U'月'));
    EXPECT_TRUE(isLexiconCharacter(U'𡒄'));
    EXPECT_FALSE(isLexiconCharacter(U'，'));
    EXPECT_FALSE(isLexiconCharacter(U'□'));
    EXPECT_FALSE(isLexiconCharacter(U'a'));
    EXPECT_FALSE(isLexiconCharacter(U'〇'));
}

TEST(AssetPipeline, MendingKeepsOnlyVerse)
{
    const struct {
        QStringList in;
        std::optional<QStringList> out;
    } cases[] = {
        {{u"古公亶父，陶复陶冗，未有家室。"_s}, QStringList{u"古公亶父，陶复陶穴，未有家室。"_s}},
        // A closing quote with no opening one goes; a matched pair stays.
        {{u"岂惟是其有女？」"_s}, QStringList{u"岂惟是其有女？"_s}},
        {{u"曰：「何所独无芳草兮？」"_s}, QStringList{u"曰：「何所独无芳草兮？」"_s}},
        {{u"弹指黄花九②。"_s}, QStringList{u"弹指黄花九。"_s}},
        // A suite that runs on after the song is cut off.
        {{u"一。"_s, u"套数。"_s, u"二。"_s}, QStringList{u"一。"_s}},
        // Kana, bopomofo, Greek letters and the lost-character box drop the poem.
        {{u"晴桥くぐ，小舫琵琶。"_s}, std::nullopt},
        {{u"一半儿丝ㄎ一半儿烧！"_s}, std::nullopt},
        {{u"Θ瓜。"_s}, std::nullopt},
        // Letters the dataset's encoding lost, mended where the word settles them.
        {{u"Θ瓜邵平，思莼季鹰。"_s}, QStringList{u"种瓜邵平，思莼季鹰。"_s}},
        {{u"对樽前尽可开怀χ。"_s}, QStringList{u"对樽前尽可开怀抱。"_s}},
        {{u"江上何人ㄐ玉筝？"_s}, QStringList{u"江上何人搊玉筝？"_s}},
        {{u"春残杜宇声，香冷荼コ架。"_s}, QStringList{u"春残杜宇声，香冷荼蘼架。"_s}},
        {{u"树身驰璎珞褴衤参。"_s}, QStringList{u"树身驰璎珞褴襂。"_s}},
        {{u"窥帘囗语喧阗。"_s}, std::nullopt},
        {{u"套数。"_s}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.join(u'/').toStdString());
        QStringList changes;
        const auto out = mendLines(c.in, &changes);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(changes.isEmpty(), out == c.in);
    }
}
