#include "classify.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace verso::tools {

namespace {

struct Rule {
    QString value;
    QStringList titleWords; // each hit in the title counts 3
    QStringList lineWords;  // each hit in the lines counts 1
};

// Themes in tie-break order: the more specific subjects first.
const QList<Rule> &themeRules()
{
    static const QList<Rule> rules{
        {u"节令时序"_s,
         {u"清明"_s, u"寒食"_s, u"重阳"_s, u"九日"_s, u"中秋"_s, u"元日"_s, u"除夜"_s, u"除夕"_s, u"七夕"_s,
          u"上元"_s, u"元夕"_s, u"端午"_s, u"立春"_s, u"春日"_s, u"秋日"_s, u"春晚"_s, u"早春"_s, u"秋夕"_s,
          u"新年"_s, u"守岁"_s, u"惜春"_s, u"送春"_s, u"伤春"_s, u"晚春"_s, u"暮春"_s, u"春暮"_s, u"春尽"_s,
          u"残春"_s, u"初夏"_s, u"夏日"_s, u"冬日"_s, u"秋兴"_s},
         {u"清明"_s, u"寒食"_s, u"重阳"_s, u"中秋"_s, u"除夜"_s, u"元夕"_s, u"七夕"_s, u"端午"_s, u"茱萸"_s,
          u"爆竹"_s, u"屠苏"_s}},
        {u"边塞征战"_s,
         {u"塞"_s, u"出塞"_s, u"从军"_s, u"征"_s, u"边"_s, u"凉州"_s, u"军"_s, u"战"_s, u"破阵"_s},
         {u"塞"_s, u"征人"_s, u"征战"_s, u"戍"_s, u"烽"_s, u"胡"_s, u"单于"_s, u"将军"_s, u"沙场"_s,
          u"玉门"_s, u"阳关"_s, u"阴山"_s, u"铁衣"_s, u"羌笛"_s, u"旌"_s, u"兵"_s, u"甲"_s, u"楼兰"_s,
          u"弓"_s, u"剑"_s, u"金戈"_s, u"铁马"_s, u"匈奴"_s, u"汉家"_s}},
        {u"爱情闺怨"_s,
         {u"闺"_s, u"怨"_s, u"宫词"_s, u"无题"_s, u"相思"_s, u"长相思"_s, u"美人"_s, u"佳人"_s,
          u"子夜"_s, u"春思"_s, u"宫怨"_s, u"锦瑟"_s, u"情"_s},
         {u"相思"_s, u"妾"_s, u"郎"_s, u"闺"_s, u"鸳鸯"_s, u"佳人"_s, u"美人"_s, u"罗衣"_s, u"罗帐"_s,
          u"红颜"_s, u"泪痕"_s, u"蛾眉"_s, u"夫婿"_s, u"良人"_s, u"画眉"_s, u"香衾"_s, u"玉人"_s,
          u"心事"_s, u"情"_s, u"君子好逑"_s, u"淑女"_s, u"伊人"_s, u"静女"_s, u"彼美"_s, u"狂童"_s,
          u"狡童"_s, u"子兮"_s, u"士与女"_s, u"之子于归"_s, u"予美"_s}},
        {u"送别怀人"_s,
         {u"送"_s, u"别"_s, u"寄"_s, u"怀人"_s, u"怀友"_s, u"见怀"_s, u"忆"_s, u"梦"_s, u"逢"_s, u"赠"_s},
         {u"故人"_s, u"送君"_s, u"别"_s, u"相送"_s, u"离"_s, u"柳"_s, u"长亭"_s, u"南浦"_s, u"知己"_s,
          u"思君"_s, u"忆君"_s}},
        {u"离别赠友"_s,
         {u"赠"_s, u"酬"_s, u"留别"_s, u"和"_s, u"答"_s, u"饯"_s},
         {u"与君"_s, u"劝君"_s, u"一杯"_s, u"樽"_s, u"知音"_s}},
        {u"思乡怀远"_s,
         {u"乡"_s, u"归"_s, u"家"_s, u"旅"_s, u"客"_s, u"望月"_s, u"夜泊"_s, u"羁"_s},
         {u"故乡"_s, u"乡"_s, u"归"_s, u"家书"_s, u"故园"_s, u"客"_s, u"雁"_s, u"游子"_s, u"天涯"_s,
          u"万里"_s, u"他乡"_s, u"异乡"_s, u"明月"_s}},
        {u"思乡怀古"_s,
         {u"怀古"_s, u"古迹"_s, u"故宫"_s, u"故都"_s, u"金陵"_s, u"登"_s, u"览古"_s, u"故国"_s},
         {u"故国"_s, u"前朝"_s, u"六朝"_s, u"兴亡"_s, u"旧时"_s, u"往事"_s, u"千古"_s, u"当年"_s,
          u"后庭花"_s, u"亡国"_s, u"陈迹"_s, u"人非"_s}},
        {u"咏史抒怀"_s,
         {u"咏史"_s, u"史"_s, u"庙"_s, u"祠"_s, u"赤壁"_s, u"乌江"_s, u"马嵬"_s, u"隋宫"_s, u"贾生"_s,
          u"蜀相"_s, u"武侯"_s, u"昭君"_s, u"明妃"_s, u"西施"_s, u"感遇"_s, u"咏怀"_s, u"书怀"_s,
          u"述怀"_s, u"遣怀"_s, u"有感"_s, u"行路难"_s},
         {u"英雄"_s, u"千秋"_s, u"功名"_s, u"青史"_s, u"汉皇"_s, u"王侯"_s, u"圣贤"_s, u"天子"_s,
          u"壮志"_s, u"报国"_s}},
        {u"咏物启蒙"_s,
         {u"咏鹅"_s, u"画"_s, u"悯农"_s, u"蒙"_s, u"劝学"_s},
         {u"谁知盘中餐"_s, u"少壮"_s, u"读书"_s, u"勤"_s}},
        {u"咏物抒怀"_s,
         {u"咏"_s, u"蝉"_s, u"梅"_s, u"菊"_s, u"竹"_s, u"柳"_s, u"石"_s, u"松"_s, u"鹤"_s, u"雁"_s,
          u"燕"_s, u"蝶"_s, u"莲"_s, u"荷"_s, u"花"_s, u"草"_s, u"雪"_s, u"月"_s, u"雨"_s},
         {u"梅"_s, u"菊"_s, u"竹"_s, u"蝉"_s, u"兰"_s}},
        {u"山水田园"_s,
         {u"山"_s, u"水"_s, u"江"_s, u"湖"_s, u"溪"_s, u"田"_s, u"园"_s, u"村"_s, u"居"_s, u"泉"_s,
          u"庄"_s, u"寺"_s, u"游"_s, u"渔"_s, u"隐"_s},
         {u"山"_s, u"水"_s, u"江"_s, u"湖"_s, u"溪"_s, u"田"_s, u"桑"_s, u"麻"_s, u"村"_s, u"泉"_s,
          u"松"_s, u"林"_s, u"渔"_s, u"樵"_s, u"柴门"_s, u"竹"_s, u"云"_s, u"鸟"_s}},
    };
    return rules;
}

const QList<Rule> &emotionRules()
{
    static const QList<Rule> rules{
        {u"豪放壮阔"_s,
         {u"出塞"_s, u"从军"_s, u"望岳"_s, u"登高"_s, u"破阵"_s, u"念奴娇"_s, u"满江红"_s},
         {u"万里"_s, u"长风"_s, u"大江"_s, u"黄河"_s, u"壮"_s, u"雄"_s, u"沧海"_s, u"铁马"_s,
          u"金戈"_s, u"千军"_s, u"烽火"_s, u"三军"_s, u"浩"_s, u"天地"_s, u"万壑"_s, u"风云"_s}},
        {u"豪放旷达"_s,
         {u"将进酒"_s, u"醉"_s, u"狂"_s, u"歌"_s, u"行路难"_s},
         {u"酒"_s, u"醉"_s, u"狂"_s, u"杯"_s, u"樽"_s, u"人生"_s, u"何须"_s, u"笑"_s,
          u"放歌"_s, u"长啸"_s, u"千金"_s}},
        {u"思乡惆怅"_s,
         {u"乡"_s, u"归"_s, u"旅"_s, u"客"_s, u"悲"_s, u"愁"_s, u"恨"_s, u"哀"_s, u"悼"_s},
         {u"愁"_s, u"泪"_s, u"悲"_s, u"恨"_s, u"断肠"_s, u"孤"_s, u"寂寞"_s, u"惆怅"_s, u"凄"_s,
          u"故乡"_s, u"归"_s, u"白发"_s, u"憔悴"_s, u"残"_s, u"哀"_s, u"伤"_s, u"老"_s}},
        {u"婉约柔情"_s,
         {u"相思"_s, u"闺"_s, u"无题"_s, u"情"_s, u"美人"_s, u"春思"_s},
         {u"相思"_s, u"情"_s, u"帘"_s, u"香"_s, u"梦"_s, u"罗"_s, u"红"_s, u"柔"_s, u"鸳鸯"_s,
          u"燕"_s, u"眉"_s, u"妆"_s, u"花"_s}},
        {u"闲适淡泊"_s,
         {u"闲"_s, u"隐"_s, u"居"_s, u"田园"_s, u"山居"_s, u"禅"_s, u"寺"_s, u"钓"_s},
         {u"闲"_s, u"静"_s, u"隐"_s, u"松"_s, u"白云"_s, u"禅"_s, u"僧"_s, u"钓"_s, u"眠"_s,
          u"幽"_s, u"悠然"_s, u"桑麻"_s, u"柴"_s, u"忘机"_s}},
        {u"哲理励志"_s,
         {u"劝"_s, u"学"_s, u"志"_s, u"观书"_s, u"题西林"_s},
         {u"志"_s, u"始知"_s, u"方知"_s, u"少年"_s, u"理"_s, u"更上"_s, u"千里"_s}},
        {u"明快喜悦"_s,
         {u"喜"_s, u"乐"_s, u"晴"_s},
         {u"喜"_s, u"乐"_s, u"欢"_s, u"春风"_s, u"晴"_s, u"笑"_s, u"莺"_s, u"桃花"_s, u"福禄"_s,
          u"万年"_s, u"万寿"_s, u"眉寿"_s}},
    };
    return rules;
}

qsizetype countHits(const QString &text, const QString &word)
{
    return text.count(word);
}

// Scenery and things are in almost every song and ode; there they speak only when they
// come again and again.
bool sceneryWordsAreCommon(const QString &form)
{
    return form == u"宋词"_s || form == u"元曲"_s || form == u"清词"_s || form == u"诗经"_s
        || form == u"楚辞"_s;
}

// Things every song and ode is full of: willows, flowers, swallows, curtains, the moon.
// Where scenery words are common these speak only as softly as scenery does.
bool isCommonThing(const QString &word)
{
    static const QStringList things{u"柳"_s, u"雁"_s, u"明月"_s, u"燕"_s, u"花"_s, u"香"_s, u"红"_s,
                                    u"帘"_s, u"罗"_s, u"梦"_s, u"莺"_s, u"桃花"_s, u"春风"_s, u"晴"_s, u"鸳鸯"_s};
    return things.contains(word);
}

// Hits of each rule's title words in the title, longest words first: a longer word takes
// its characters from the shorter ones inside it, so 送春 is a season and not a parting,
// 怀古 a memory of the past and not of a friend.
QHash<QString, qsizetype> titleHits(const QList<Rule> &rules, const QString &title)
{
    struct Entry {
        QString word;
        QString value;
    };
    QList<Entry> entries;
    for (const Rule &rule : rules)
        for (const QString &w : rule.titleWords)
            entries << Entry{w, rule.value};
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.word.size() > b.word.size(); });
    QString rest = title;
    QHash<QString, qsizetype> hits;
    for (const Entry &e : entries) {
        for (qsizetype at = rest.indexOf(e.word); at >= 0; at = rest.indexOf(e.word, at + e.word.size())) {
            hits[e.value] += 1;
            rest.replace(at, e.word.size(), QString(e.word.size(), QChar(u' ')));
        }
    }
    return hits;
}

// Scores in halves: a title hit counts 6, a line hit 2, or 1 for scenery and things where
// those words are common. In the Book of Songs a stanza opens on a plant or a bird to
// evoke its subject, not to name it: there scenery in the lines does not count at all.
// `scores`, when given, receives every rule's score.
QString best(const QList<Rule> &rules, const QString &title, const QString &lines,
             const QString &form, qsizetype *score, QHash<QString, qsizetype> *scores = nullptr)
{
    const bool common = sceneryWordsAreCommon(form);
    const QHash<QString, qsizetype> inTitle = titleHits(rules, title);
    QString winner;
    qsizetype top = 0;
    for (const Rule &rule : rules) {
        const bool scenery = rule.value == u"山水田园"_s || rule.value == u"咏物抒怀"_s;
        qsizetype s = 6 * inTitle.value(rule.value);
        for (const QString &w : rule.lineWords) {
            // The Chu Ci's lines are one long lament full of every keyword: only its titles speak.
            const qsizetype lineWeight = form == u"楚辞"_s || (form == u"诗经"_s && scenery) ? 0
                : common && (scenery || isCommonThing(w))                                 ? 1
                                                                                          : 2;
            s += lineWeight * countHits(lines, w);
        }
        if (scores)
            scores->insert(rule.value, s);
        if (s > top) {
            top = s;
            winner = rule.value;
        }
    }
    *score = top;
    return winner;
}

// The part of a title that names a subject. A song's tune name (浣溪沙, 清平乐) says
// nothing of its subject, nor does a subtitle that only repeats the opening words.
QString subjectOfTitle(const QString &titleSc, const QStringList &linesSc, const QString &form)
{
    const qsizetype dot = titleSc.indexOf(u'·');
    // The Chu Ci's suite names (九章, 九怀, 九思) are not subjects either.
    if (form == u"楚辞"_s)
        return dot < 0 ? titleSc : titleSc.mid(dot + 1);
    if (form != u"宋词"_s && form != u"元曲"_s && form != u"清词"_s)
        return titleSc;
    if (dot < 0)
        return titleSc;
    const QString subtitle = titleSc.mid(dot + 1);
    QString opening = linesSc.join(QString());
    opening.remove(QRegularExpression(u"[^\\p{Han}]"_s));
    return opening.startsWith(subtitle) ? QString() : subtitle;
}

// What a poem is about when no keyword speaks: ci, qu and the Qing ci are love songs
// first of all; the Book of Songs (its Airs as often about toil, war and lords as about
// love, so love only where its words are), the Chu songs and shi that name nothing
// reflect on their times.
QString fallbackTheme(const QString &form)
{
    if (form == u"宋词"_s || form == u"元曲"_s || form == u"清词"_s)
        return u"爱情闺怨"_s;
    return u"咏史抒怀"_s;
}

QString fallbackEmotion(const QString &theme, const QString &title, const QString &form,
                        const QString &source)
{
    // A season named at its end is mourned, not celebrated.
    if (theme == u"节令时序"_s) {
        for (const QString &passing : {u"惜春"_s, u"送春"_s, u"伤春"_s, u"春尽"_s, u"残春"_s, u"暮春"_s, u"春暮"_s})
            if (title.contains(passing))
                return u"思乡惆怅"_s;
    }
    if (form == u"楚辞"_s)
        return u"思乡惆怅"_s;
    // The Songs that name nothing are complaints of toil, service and neglect, but the
    // hymns praise.
    if (form == u"诗经"_s && theme == u"咏史抒怀"_s)
        return source.endsWith(u'颂') ? u"明快喜悦"_s : u"思乡惆怅"_s;
    if (theme == u"边塞征战"_s)
        return u"豪放壮阔"_s;
    if (theme == u"山水田园"_s)
        return u"闲适淡泊"_s;
    if (theme == u"思乡怀远"_s || theme == u"思乡怀古"_s || theme == u"送别怀人"_s)
        return u"思乡惆怅"_s;
    // A song on history or a thing still sings in the songs' tender voice; a shi on them
    // reflects.
    if ((theme == u"咏史抒怀"_s || theme == u"咏物抒怀"_s)
        && (form == u"宋词"_s || form == u"元曲"_s || form == u"清词"_s))
        return u"婉约柔情"_s;
    if (theme == u"咏史抒怀"_s || theme == u"咏物启蒙"_s || theme == u"咏物抒怀"_s)
        return u"哲理励志"_s;
    if (theme == u"节令时序"_s || theme == u"离别赠友"_s)
        return u"明快喜悦"_s;
    return u"婉约柔情"_s;
}

} // namespace

const QStringList &themeValues()
{
    static const QStringList values{u"山水田园"_s, u"边塞征战"_s, u"思乡怀古"_s, u"思乡怀远"_s,
                                    u"送别怀人"_s, u"离别赠友"_s, u"咏史抒怀"_s, u"咏物启蒙"_s,
                                    u"咏物抒怀"_s, u"爱情闺怨"_s, u"节令时序"_s};
    return values;
}

const QStringList &emotionValues()
{
    static const QStringList values{u"豪放旷达"_s, u"豪放壮阔"_s, u"婉约柔情"_s, u"思乡惆怅"_s,
                                    u"闲适淡泊"_s, u"哲理励志"_s, u"明快喜悦"_s};
    return values;
}

Classification classify(const QString &titleSc, const QStringList &linesSc, const QString &form,
                        const QString &source)
{
    const QString lines = linesSc.join(QString());
    const QString title = subjectOfTitle(titleSc, linesSc, form);
    Classification c;
    qsizetype score = 0;
    c.theme = best(themeRules(), title, lines, form, &score);
    // One stray keyword in a long poem is not a subject.
    if (score < 4) {
        c.theme = fallbackTheme(form);
        c.themeByRule = false;
    }
    QHash<QString, qsizetype> scores;
    c.emotion = best(emotionRules(), title, lines, form, &score, &scores);
    if (c.emotion == u"豪放旷达"_s) {
        // Wine in the Odes and at a festival is poured to celebrate; wine beside any word
        // of grief drowns it.
        if (form == u"诗经"_s || c.theme == u"节令时序"_s)
            c.emotion = u"明快喜悦"_s;
        if (scores.value(u"思乡惆怅"_s) >= 2)
            c.emotion = u"思乡惆怅"_s;
    }
    if (score < 4) {
        c.emotion = fallbackEmotion(c.theme, title, form, source);
        c.emotionByRule = false;
    }
    return c;
}

} // namespace verso::tools
