// The annotation at a position of a poem: the poem's own reading in context when it has one
// for that position and script, else the lexicon's.
#include "core/models/locale_item.h"
#include "core/models/poem.h"
#include "core/models/poem_readings.h"

#include <gtest/gtest.h>

#include <optional>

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
    none.pinyin = {};
    none.jyutping = {};
    EXPECT_EQ(PoemReadings::annotationAt(none, lex, zh, 0, 0).pinyin, u"de"_s);

    // A reading whose syllable count does not match its text is not trusted.
    Poem short_ = poem();
    QStringList shortPinyin = short_.pinyin.toList();
    shortPinyin[1] = u"dì shàng"_s;
    short_.pinyin = shortPinyin;
    const CharAnnotation a = PoemReadings::annotationAt(short_, lex, zh, 0, 0);
    EXPECT_EQ(a.pinyin, u"de"_s);
    EXPECT_EQ(a.jyutping, u"dei6"_s); // the jyutping still fits and is used

    // A poem with readings for fewer lines than it has reads the rest from the lexicon.
    Poem fewer = poem();
    fewer.pinyin = fewer.pinyin.toList().mid(0, 2);
    fewer.jyutping = fewer.jyutping.toList().mid(0, 2);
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
    EXPECT_EQ(read->pinyin.toList(), QStringList({u""_s, u"dì shàng shuāng"_s}));
    EXPECT_EQ(read->jyutping.value(1), u"dei6 soeng6 soeng1"_s);

    const auto absent = Poem::fromJson(QByteArrayView(R"({"id":"p","linesSc":["地上霜。"]})"));
    ASSERT_TRUE(absent);
    EXPECT_TRUE(absent->pinyin.isEmpty());

    QString error;
    EXPECT_FALSE(Poem::fromJson(QByteArrayView(R"({"id":"p","pinyin":"dì"})"), &error));
    EXPECT_TRUE(error.contains(u"pinyin"_s)) << error.toStdString();
    EXPECT_FALSE(Poem::fromJson(QByteArrayView(R"({"id":"p","jyutping":[1]})")));
}

// The readings stay UTF-8 until a line is drawn; what comes back out must be what the JSON
// said, escapes and astral letters included, and the line bounds apply as to any line list.
TEST(PoemReadings, TheCorpusReaderKeepsReadingsExactlyAsWritten)
{
    const struct {
        const char *readings; // the value of "pinyin"
        std::optional<QStringList> expected; // nothing: the record is refused
    } cases[] = {
        {R"([])", QStringList()},
        {R"(null)", QStringList()},
        {R"([""])", QStringList({u""_s})},
        {R"(["", "", ""])", QStringList({u""_s, u""_s, u""_s})},
        {R"(["d\u00ec sh\u00e0ng", "a\"b\\c"])", QStringList({u"dì shàng"_s, u"a\"b\\c"_s})},
        {R"(["\ud840\udc89 qián", "𠂉"])", QStringList({u"𠂉 qián"_s, u"𠂉"_s})},
        {R"(["ǖ ǘ ǚ ǜ",    "yuè"  ])", QStringList({u"ǖ ǘ ǚ ǜ"_s, u"yuè"_s})},
        {R"(["dì", 2])", std::nullopt},
        {R"(["dì", ["dì"]])", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.readings);
        const QByteArray json = QByteArray(R"({"id":"p","linesSc":["地上霜。"],"pinyin":)") + c.readings + "}";
        const auto read = Poem::fromJson(QByteArrayView(json));
        ASSERT_EQ(bool(read), bool(c.expected));
        if (!read)
            continue;
        EXPECT_EQ(read->pinyin.toList(), *c.expected);
        EXPECT_EQ(read->pinyin.size(), c.expected->size());
        EXPECT_EQ(read->pinyin.value(-1), QString());
        EXPECT_EQ(read->pinyin.value(c.expected->size()), QString());
        EXPECT_EQ(read->pinyin, ReadingLines(*c.expected));
    }

    // A reading past the line bounds is refused like a line would be (units, not bytes:
    // 2,000 three-byte letters fit, one more does not).
    const auto withReading = [](const QString &reading) -> QByteArray {
        return QByteArray(R"({"id":"p","linesSc":["地"],"jyutping":[")") + reading.toUtf8() + "\"]}";
    };
    EXPECT_TRUE(Poem::fromJson(QByteArrayView(withReading(QString(2000, u'霜')))));
    QString error;
    EXPECT_FALSE(Poem::fromJson(QByteArrayView(withReading(QString(2001, u'霜'))), &error));
    EXPECT_TRUE(error.contains(u"jyutping"_s)) << error.toStdString();

    // The bound for the whole list counts units as well: 50 such readings are 100,000
    // units (300,000 bytes) and fit; 51 do not.
    const auto withReadings = [](int count) -> QByteArray {
        QByteArray json = R"({"id":"p","linesSc":["地"],"pinyin":[)";
        for (int i = 0; i < count; ++i)
            json += (i ? ",\"" : "\"") + QString(2000, u'霜').toUtf8() + "\"";
        return json + "]}";
    };
    EXPECT_TRUE(Poem::fromJson(QByteArrayView(withReadings(50))));
    EXPECT_FALSE(Poem::fromJson(QByteArrayView(withReadings(51)), &error));
    EXPECT_TRUE(error.contains(u"in all"_s)) << error.toStdString();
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
