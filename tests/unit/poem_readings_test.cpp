// The annotation at a position of a poem: the poem's own reading in context when it has one
// for that position and script, else the lexicon's.
#include "core/models/locale_item.h"
#include "core/models/poem.h"
#include "core/models/poem_readings.h"

#include <gtest/gtest.h>

using namespace verso;
using namespace Qt::StringLiterals;

namespace {

CharLexicon lexicon()
{
    return CharLexicon({
        {u"地"_s, {u"de"_s, u"˙ㄉㄜ"_s, u"dei6"_s, u"PD"_s, u"PD"_s, u"earth"_s}},
        {u"上"_s, {u"shàng"_s, u"ㄕㄤˋ"_s, u"soeng5"_s, u"YM"_s, u"YM"_s}},
        {u"霜"_s, {u"shuāng"_s, u"ㄕㄨㄤ"_s, u"soeng1"_s, u"MBDBU"_s, u"MU"_s}},
        {u"将"_s, {u"jiāng"_s, u"ㄐㄧㄤ"_s, u"zoeng1"_s, u"LNI"_s, u"LI"_s}},
        {u"將"_s, {u"jiāng"_s, u"ㄐㄧㄤ"_s, u"zoeng1"_s, u"VMBDI"_s, u"VI"_s}},
        {u"进"_s, {u"jìn"_s, u"ㄐㄧㄣˋ"_s, u"zeon3"_s, u"YTT"_s, u"YT"_s}},
        {u"進"_s, {u"jìn"_s, u"ㄐㄧㄣˋ"_s, u"zeon3"_s, u"YOG"_s, u"YG"_s}},
        {u"酒"_s, {u"jiǔ"_s, u"ㄐㄧㄡˇ"_s, u"zau2"_s, u"EMCW"_s, u"EW"_s}},
        {u"𠂉"_s, {u"qián"_s, u"ㄑㄧㄢˊ"_s, u"cin4"_s, u"OM"_s, u"OM"_s}},
    });
}

Poem poem()
{
    Poem p;
    p.titleSc = u"将进酒"_s;
    p.titleTw = u"將進酒"_s;
    p.titleHk = u"將進酒"_s;
    p.linesSc = {u"地上霜，"_s, u"地𠂉霜。"_s, u"霜地"_s};
    p.linesTw = {u"地上霜，"_s, u"地𠂉霜。"_s, u"霜地地"_s};
    p.linesHk = p.linesTw;
    p.pinyin = {u"qiāng jìn jiǔ"_s, u"dì shàng shuāng"_s, u"dì qián shuāng"_s, u"shuāng dì"_s};
    p.jyutping = {u"coeng1 zeon3 zau2"_s, u"dei6 soeng6 soeng1"_s, u"dei6 cin4 soeng1"_s, u"soeng1 dei6"_s};
    return p;
}

LocaleItem locale(const QString &code)
{
    LocaleItem l;
    l.code = code;
    return l;
}

} // namespace

TEST(PoemReadings, ThePoemsReadingWinsAndCodesComeFromTheLexicon)
{
    const struct {
        const char *locale;
        int line, position;
        const char *character, *pinyin, *bopomofo, *jyutping, *cangjie;
    } cases[] = {
        // The poem reads 地 dì where the lexicon has only the neutral tone.
        {"zh-CN", 0, 0, "地", "dì", "ㄉㄧˋ", "dei6", "PD"},
        {"zh-CN", 0, 1, "上", "shàng", "ㄕㄤˋ", "soeng6", "YM"},
        // Punctuation takes no syllable and gets its (empty) lexicon annotation.
        {"zh-CN", 0, 3, "，", "", "", "", ""},
        // A character outside the Basic Plane counts as one position and one syllable.
        {"zh-CN", 1, 1, "𠂉", "qián", "ㄑㄧㄢˊ", "cin4", "OM"},
        {"zh-CN", 1, 2, "霜", "shuāng", "ㄕㄨㄤ", "soeng1", "MBDBU"},
        // The title, in Simplified and in Traditional, with the Traditional codes.
        {"zh-CN", PoemReadings::kTitle, 0, "将", "qiāng", "ㄑㄧㄤ", "coeng1", "LNI"},
        {"zh-TW", PoemReadings::kTitle, 0, "將", "qiāng", "ㄑㄧㄤ", "coeng1", "VMBDI"},
        {"zh-HK", PoemReadings::kTitle, 1, "進", "jìn", "ㄐㄧㄣˋ", "zeon3", "YOG"},
        // A Traditional line with other Han letters than the Simplified one is read by the
        // lexicon: the poem's syllables would land on the wrong characters.
        {"zh-TW", 2, 1, "地", "de", "˙ㄉㄜ", "dei6", "PD"},
        {"zh-CN", 2, 1, "地", "dì", "ㄉㄧˋ", "dei6", "PD"},
    };
    const Poem p = poem();
    const CharLexicon lex = lexicon();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " line " + std::to_string(c.line) + " at "
                     + std::to_string(c.position));
        const CharAnnotation a = PoemReadings::annotationAt(p, lex, locale(QString::fromUtf8(c.locale)),
                                                            c.line, c.position);
        EXPECT_EQ(a.character, QString::fromUtf8(c.character));
        EXPECT_EQ(a.pinyin, QString::fromUtf8(c.pinyin));
        EXPECT_EQ(a.bopomofo, QString::fromUtf8(c.bopomofo));
        EXPECT_EQ(a.jyutping, QString::fromUtf8(c.jyutping));
        EXPECT_EQ(a.cangjie, QString::fromUtf8(c.cangjie));
    }
}

TEST(PoemReadings, WithoutUsableReadingsTheLexiconReads)
{
    const CharLexicon lex = lexicon();
    const LocaleItem zh = locale(u"zh-CN"_s);
    Poem none = poem();
    none.pinyin.clear();
    none.jyutping.clear();
    EXPECT_EQ(PoemReadings::annotationAt(none, lex, zh, 0, 0).pinyin, u"de"_s);

    // A reading whose syllable count does not match its text is not trusted.
    Poem short_ = poem();
    short_.pinyin[1] = u"dì shàng"_s;
    const CharAnnotation a = PoemReadings::annotationAt(short_, lex, zh, 0, 0);
    EXPECT_EQ(a.pinyin, u"de"_s);
    EXPECT_EQ(a.jyutping, u"dei6"_s); // the jyutping still fits and is used

    // A poem with readings for fewer lines than it has reads the rest from the lexicon.
    Poem fewer = poem();
    fewer.pinyin.resize(2);
    fewer.jyutping.resize(2);
    EXPECT_EQ(PoemReadings::annotationAt(fewer, lex, zh, 2, 1).pinyin, u"de"_s);
}

TEST(PoemReadings, PositionsOutsideTheTextGiveTheEmptyAnnotation)
{
    const CharLexicon lex = lexicon();
    const LocaleItem zh = locale(u"zh-CN"_s);
    for (const auto &[line, position] : {std::pair{0, -1}, {0, 4}, {3, 0}, {-2, 0}, {7, 0}}) {
        SCOPED_TRACE(std::to_string(line) + "/" + std::to_string(position));
        const CharAnnotation a = PoemReadings::annotationAt(poem(), lex, zh, line, position);
        EXPECT_FALSE(a.isAnnotated());
    }
}

TEST(PoemReadings, TheCorpusReaderKeepsTheReadingsAndChecksTheirType)
{
    const auto read = Poem::fromJson(
        QByteArrayView(R"({"id":"p","linesSc":["地上霜。"],"pinyin":["","dì shàng shuāng"],"jyutping":["","dei6 soeng6 soeng1"]})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pinyin, QStringList({u""_s, u"dì shàng shuāng"_s}));
    EXPECT_EQ(read->jyutping.value(1), u"dei6 soeng6 soeng1"_s);

    const auto absent = Poem::fromJson(QByteArrayView(R"({"id":"p","linesSc":["地上霜。"]})"));
    ASSERT_TRUE(absent);
    EXPECT_TRUE(absent->pinyin.isEmpty());

    QString error;
    EXPECT_FALSE(Poem::fromJson(QByteArrayView(R"({"id":"p","pinyin":"dì"})"), &error));
    EXPECT_TRUE(error.contains(u"pinyin"_s)) << error.toStdString();
    EXPECT_FALSE(Poem::fromJson(QByteArrayView(R"({"id":"p","jyutping":[1]})")));
}

TEST(PoemReadings, CharactersAreUserPerceivedCharacters)
{
    EXPECT_EQ(PoemReadings::characters(u"地𠂉，"_s), QStringList({u"地"_s, u"𠂉"_s, u"，"_s}));
    EXPECT_TRUE(PoemReadings::characters(QString()).isEmpty());
    EXPECT_TRUE(PoemReadings::takesSyllable(u"𠂉"_s));
    EXPECT_FALSE(PoemReadings::takesSyllable(u"，"_s));
    EXPECT_FALSE(PoemReadings::takesSyllable(u"□"_s));
    EXPECT_FALSE(PoemReadings::takesSyllable(QString()));
}
