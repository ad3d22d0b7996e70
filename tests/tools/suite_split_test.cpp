// Yuan songs the dataset keeps under one title: the songs with titles of their own fused
// into their first lines become parts of their own; everything else stays as it was.
#include "suite_split.h"

#include <gtest/gtest.h>

using namespace verso::tools;
using namespace Qt::StringLiterals;

namespace {

struct Expected {
    QString subtitle;
    QStringList paragraphs;
};

} // namespace

TEST(SuiteSplit, SongsWithTitlesOfTheirOwnAreTakenApart)
{
    const struct {
        const char *name;
        QStringList record;
        QList<Expected> parts;
    } cases[] = {
        {"four songs, three titled (喜春来·鉴湖春日)",
         {u"雁啼秋水移冰柱，蚁泛春波倒玉壶，绿杨花谢燕将雏。"_s, u"人笑语，游遍贺家湖。"_s,
          u"金华客舍落红小雨苍苔径，飞絮东风细柳营，可怜客里过清明。"_s, u"不待听，昨夜杜鹃声。"_s,
          u"永康驿中荷盘敲雨珠千颗，山背披云玉一蓑，半篇诗景费吟哦。"_s, u"芳草坡，松外采茶歌。"_s,
          u"春夜收云敛雨销金帐，望月瞻星傅粉郎，欢天喜地小红娘。"_s, u"来要赏，花影过东墙。"_s},
         {{QString(), {u"雁啼秋水移冰柱，蚁泛春波倒玉壶，绿杨花谢燕将雏。"_s, u"人笑语，游遍贺家湖。"_s}},
          {u"金华客舍"_s, {u"落红小雨苍苔径，飞絮东风细柳营，可怜客里过清明。"_s, u"不待听，昨夜杜鹃声。"_s}},
          {u"永康驿中"_s, {u"荷盘敲雨珠千颗，山背披云玉一蓑，半篇诗景费吟哦。"_s, u"芳草坡，松外采茶歌。"_s}},
          {u"春夜"_s, {u"收云敛雨销金帐，望月瞻星傅粉郎，欢天喜地小红娘。"_s, u"来要赏，花影过东墙。"_s}}}},
        // The second song has no title of its own: it stays with the first.
        {"an untitled song stays with the one before (红绣鞋·竹衫儿)",
         {u"并刀剪龙须为寸，玉丝穿龟背成文，襟袖清凉不沾尘。"_s, u"汗香晴带雨，肩瘦冷搜云，是玲珑剔透人。"_s,
          u"浃背全无暑汗，曲肱时印新瘢，衬荷花落魄壮怀宽。"_s, u"挹风香双袖细，披野色一襟团，满身儿窥豹管。"_s,
          u"书所见脸儿嫩难藏酒晕，扇儿薄不隔歌尘，佯整金钗暗窥人。"_s, u"凉风醒醉眼，明月破诗魂，料今宵怎睡得稳。"_s},
         {{QString(),
           {u"并刀剪龙须为寸，玉丝穿龟背成文，襟袖清凉不沾尘。"_s, u"汗香晴带雨，肩瘦冷搜云，是玲珑剔透人。"_s,
            u"浃背全无暑汗，曲肱时印新瘢，衬荷花落魄壮怀宽。"_s, u"挹风香双袖细，披野色一襟团，满身儿窥豹管。"_s}},
          {u"书所见"_s, {u"脸儿嫩难藏酒晕，扇儿薄不隔歌尘，佯整金钗暗窥人。"_s, u"凉风醒醉眼，明月破诗魂，料今宵怎睡得稳。"_s}}}},
        // A song may begin inside a paragraph.
        {"a song begins mid-paragraph (落梅风·太乙宫探梅)",
         {u"冰花艳，水月魂，斗诗坛醉翁笔阵。"_s,
          u"自南枝漏泄了湖上春，问东风几番花信？江楼晚眺枫枯叶，柳瘦丝，夕阳闲画阑十二。"_s,
          u"望晴空莹然如片纸，一行雁一行愁字。"_s},
         {{QString(), {u"冰花艳，水月魂，斗诗坛醉翁笔阵。"_s, u"自南枝漏泄了湖上春，问东风几番花信？"_s}},
          {u"江楼晚眺"_s, {u"枫枯叶，柳瘦丝，夕阳闲画阑十二。"_s, u"望晴空莹然如片纸，一行雁一行愁字。"_s}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SuitePart> parts = splitSuite(c.record);
        ASSERT_EQ(parts.size(), c.parts.size());
        for (qsizetype i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].subtitle, c.parts[i].subtitle);
            EXPECT_EQ(parts[i].paragraphs, c.parts[i].paragraphs);
        }
    }
}

TEST(SuiteSplit, RecordsWithoutTitledSongsStayWhole)
{
    const struct {
        const char *name;
        QStringList record;
    } cases[] = {
        {"one song", {u"枯藤老树昏鸦，小桥流水人家，古道西风瘦马。"_s, u"夕阳西下，断肠人在天涯。"_s}},
        // Songs of one title, none with a title of its own (四块玉·闲适).
        {"a group under one title",
         {u"适意行，安心坐，渴时饮饥时餐醉时歌，困来时就向莎茵卧。"_s, u"日月长，天地阔，闲快活！"_s,
          u"旧酒投，新醅泼，老瓦盆边笑呵呵，共山僧野叟闲吟和。"_s, u"他出一对鸡，我出一个鹅，闲快活！"_s}},
        // Clauses that follow no common meter are never cut, however long a line opens.
        {"no meter", {u"一二三四五六七八九十，甲乙。"_s, u"丙丁戊己庚辛壬癸，子丑寅。"_s}},
        {"empty", {}},
        {"marks only", {u"。"_s, u"，，"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SuitePart> parts = splitSuite(c.record);
        ASSERT_EQ(parts.size(), 1);
        EXPECT_TRUE(parts.first().subtitle.isEmpty());
        EXPECT_EQ(parts.first().paragraphs, c.record);
    }
}
