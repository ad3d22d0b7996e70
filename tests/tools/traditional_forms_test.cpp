// Traditional forms of the Simplified-source collections: real lines where one Simplified
// character stands for several Traditional ones, through the real converters and the
// hand-kept table, as the asset build converts them.
#include "script_converter.h"
#include "text_clean.h"
#include "traditional_forms.h"

#include "support/test_paths.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace verso::tools;
using namespace Qt::StringLiterals;

namespace {

class TraditionalFormsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        auto candidates = TraditionalForms::openccCandidates(&error);
        ASSERT_TRUE(candidates) << error.toStdString();
        forms = new std::optional<TraditionalForms>(TraditionalForms::load(
            verso::test::sourcePath(u"tools/build_assets/data/traditional_forms.json"_s),
            std::move(*candidates), &error));
        ASSERT_TRUE(*forms) << error.toStdString();
        converters = new ScriptConverters;
        ASSERT_TRUE(converters->isValid());
    }
    static void TearDownTestSuite()
    {
        delete forms;
        delete converters;
    }

    static QString taiwan(const QString &collection, const QString &line)
    {
        return (*forms)->decide(line, fixTraditional(converters->s2tw.convert(line)), collection,
                                converters->t2tw, nullptr);
    }
    static QString hongKong(const QString &collection, const QString &line)
    {
        return (*forms)->decide(line, fixTraditional(converters->s2hk.convert(line)), collection,
                                converters->t2hk, nullptr);
    }

    static inline std::optional<TraditionalForms> *forms = nullptr;
    static inline ScriptConverters *converters = nullptr;
};

} // namespace

TEST_F(TraditionalFormsTest, RealLinesTakeTheFormTheirContextNeeds)
{
    const struct {
        const char *collection, *simplified, *taiwan;
    } cases[] = {
        // 云 "to say" and the particle stay 云; clouds are 雲.
        {"诗经", "子之不淑，云如之何？", "子之不淑，云如之何？"},
        {"诗经", "出其东门，有女如云。", "出其東門，有女如雲。"},
        {"诗经", "为民不利，如云不克。", "為民不利，如云不克。"},
        {"诗经", "倬彼云汉，为章于天。", "倬彼雲漢，為章于天。"},
        {"楚辞", "众不可户说兮，孰云察余之中情？", "眾不可戶說兮，孰云察余之中情？"},
        {"乐府", "谓卿云何困苦以自怨，徨徨所欲，来到此间？", "謂卿云何困苦以自怨，徨徨所欲，來到此間？"},
        // The Book of Songs writes 于; 於 only where it is the exclamation wū.
        {"诗经", "之子于归，宜其室家。", "之子于歸，宜其室家。"},
        {"诗经", "于穆清庙，肃雍显相。", "於穆清廟，肅雍顯相。"},
        // 谷 valley, 穀 grain and "good".
        {"诗经", "习习谷风，以阴以雨。", "習習谷風，以陰以雨。"},
        {"诗经", "谷则异室，死则同穴。", "穀則異室，死則同穴。"},
        {"诗经", "佌佌彼有屋，蔌蔌方有谷。", "佌佌彼有屋，蔌蔌方有穀。"},
        {"诗经", "播厥百谷，实函斯活。", "播厥百穀，實函斯活。"},
        // 发 hair and 發 setting out.
        {"楚辞", "朝濯发乎洧盘。", "朝濯髮乎洧盤。"},
        {"诗经", "予发曲局，薄言归沐。", "予髮曲局，薄言歸沐。"},
        {"宋词", "早生华发。", "早生華髮。"},
        {"楚辞", "朝发轫于苍梧兮，夕余至乎县圃。", "朝發軔於蒼梧兮，夕余至乎縣圃。"},
        // 后 the ruler stays 后.
        {"楚辞", "昔三后之纯粹兮，固众芳之所在。", "昔三后之純粹兮，固眾芳之所在。"},
        {"宋词", "人约黄昏后。", "人約黃昏後。"},
        // 里 a distance or a village, 裡 inside.
        {"宋词", "众里寻他千百度。", "眾裡尋他千百度。"},
        {"宋词", "八千里路云和月。", "八千里路雲和月。"},
        {"诗经", "将仲子兮，无逾我里。", "將仲子兮，無逾我里。"},
        // 余 the poet's "I" and 餘 "remaining".
        {"宋词", "江晚正愁余，山深闻鹧鸪。", "江晚正愁余，山深聞鷓鴣。"},
        {"楚辞", "何所独无芳草兮，尔何怀乎故宇？", "何所獨無芳草兮，爾何懷乎故宇？"},
        {"诗经", "于嗟乎，不承权舆！", "于嗟乎，不承權輿！"},
        // 几 the stool, 幾 "how many".
        {"诗经", "或肆之筵，或授之几。", "或肆之筵，或授之几。"},
        {"楚辞", "南北顺椭，其衍几何？", "南北順橢，其衍幾何？"},
        // 干 the shield and the railing, 乾 dry, 幹 the trunk.
        {"诗经", "载戢干戈，载櫜弓矢。", "載戢干戈，載櫜弓矢。"},
        {"宋词", "玉阑干慵倚。", "玉闌干慵倚。"},
        // Characters the converter turns into modern words: 菸 tobacco, 伕 porter, 闆 boss.
        {"清词", "欲倩烟丝遮别路", "欲倩煙絲遮別路"},
        {"诗经", "瞻彼仆夫，谓之载矣。", "瞻彼僕夫，謂之載矣。"},
        {"诗经", "上帝板板，下民卒瘅。", "上帝板板，下民卒癉。"},
        // A phrase of the converter's table that keeps the Simplified letter (出戏).
        {"楚辞", "心烦愦兮意无聊，严载驾兮出戏游。", "心煩憒兮意無聊，嚴載駕兮出戲遊。"},
        // 尸 the personator of the dead in the sacrificial odes.
        {"诗经", "公尸燕饮，福禄来成。", "公尸燕飲，福祿來成。"},
        // 鐘 the bell, 鍾 the vessel and "to gather".
        {"诗经", "窈窕淑女，钟鼓乐之。", "窈窕淑女，鐘鼓樂之。"},
        {"清词", "炎灵钟坎德", "炎靈鍾坎德"},
        // 斗 the Dipper and the measure, 鬥 to fight.
        {"诗经", "维北有斗，不可以挹酒浆。", "維北有斗，不可以挹酒漿。"},
        {"宋词", "金钗斗草，青丝勒马。", "金釵鬥草，青絲勒馬。"},
        // 复 again, 覆 overturned.
        {"诗经", "乘彼垝垣，以望复关。", "乘彼垝垣，以望復關。"},
        // 系 to tie.
        {"宋词", "柳下系舟犹在。", "柳下繫舟猶在。"},
        // 郁 in the Chu Ci is gloom.
        {"楚辞", "心郁郁之忧思兮，独永叹乎增伤。", "心鬱鬱之憂思兮，獨永嘆乎增傷。"},
        // 征 to march; 徵 a sign.
        {"楚辞", "驷玉虬以乘鹥兮，溘埃风余上征。", "駟玉虯以乘鷖兮，溘埃風余上征。"},
    };
    for (const auto &c : cases) {
        const QString line = QString::fromUtf8(c.simplified);
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(taiwan(QString::fromUtf8(c.collection), line), QString::fromUtf8(c.taiwan));
    }
}

TEST_F(TraditionalFormsTest, HongKongKeepsItsOwnFormsOfTheDecision)
{
    EXPECT_EQ(hongKong(u"宋词"_s, u"众里寻他千百度。"_s), u"眾裏尋他千百度。"_s);
    EXPECT_EQ(hongKong(u"诗经"_s, u"子之不淑，云如之何？"_s), u"子之不淑，云如之何？"_s);
}

TEST_F(TraditionalFormsTest, ReportCountsEveryOneToManyCharacter)
{
    TraditionalFormsReport report;
    (*forms)->decide(u"习习谷风，云如之何？"_s, converters->s2tw.convert(u"习习谷风，云如之何？"_s),
                     u"诗经"_s, converters->t2tw, &report);
    EXPECT_EQ(report.characters, 8);
    qsizetype decided = 0;
    for (qsizetype n : report.by)
        decided += n;
    EXPECT_EQ(decided, 2); // 谷 and 云
    EXPECT_EQ(report.forms.value(u"谷"_s).value(u"谷"_s), 1);
    EXPECT_EQ(report.forms.value(u"云"_s).value(u"云"_s), 1);
}

TEST(TraditionalFormsTable, BadTablesAreRefusedWithTheirFault)
{
    const QHash<char32_t, QList<char32_t>> candidates{{U'发', {U'發', U'髮'}}, {U'云', {U'雲', U'云'}}};
    const struct {
        const char *json, *fault;
    } cases[] = {
        {R"({"words": {"白发": "白發髮"}})", "differ in length"},
        {R"({"words": {"白发": "白雲"}})", "is not a Traditional form"},
        {R"({"words": {"白天": "白天"}})", "no one-to-many character"},
        {R"({"characters": {"发": "雲"}})", "not a candidate pair"},
        {R"({"collections": {"诗经": {"云": "云云"}}})", "not a candidate pair"},
        {R"([1, 2])", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(c.json);
        file.flush();
        QString error;
        EXPECT_FALSE(TraditionalForms::load(file.fileName(), candidates, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.fault))) << error.toStdString();
    }
}
