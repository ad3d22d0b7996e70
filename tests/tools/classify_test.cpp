// Theme and emotion rules on small made-up poems, one rule each: the faults they mend
// were found in the hand-labelled sample.
#include "classify.h"

#include <gtest/gtest.h>

using namespace verso::tools;
using namespace Qt::StringLiterals;

// Each row builds a small made-up poem that exercises a single rule, and `why` names that rule;
// SCOPED_TRACE prints it, so a failing row shows which rule broke without counting rows.
TEST(Classify, RulesReadTheSubjectNotTheScenery)
{
    // Each row gives classify() a title, the lines, the form and the source collection as the
    // dataset's own labels, and gives the expected theme and emotion as labels of the same kind.
    const struct {
        const char *why;
        QString title;
        QStringList lines;
        QString form, source, theme, emotion;
    } cases[] = {
        {"a longer title word takes its letters: 送春 is a season's end, mourned",
         u"三月送春"_s, {u"风光别我苦吟身。"_s}, u"唐诗"_s, u"全唐诗"_s, u"节令时序"_s, u"思乡惆怅"_s},
        {"怀古 is a memory of the past, not of a friend",
         u"金陵怀古"_s, {u"六朝旧事随流水。"_s}, u"唐诗"_s, u"全唐诗"_s, u"思乡怀古"_s, u"思乡惆怅"_s},
        {"wine beside grief drowns it",
         u"秋夜"_s, {u"好天良夜酒盈尊，心自醉，愁难睡。"_s}, u"宋词"_s, u"宋词三百首"_s, u"爱情闺怨"_s, u"思乡惆怅"_s},
        {"wine in the Odes is a feast",
         u"宾筵"_s, {u"我有旨酒，嘉宾式燕以乐。"_s, u"酒既和旨，饮酒孔偕。"_s}, u"诗经"_s, u"小雅"_s,
         u"咏史抒怀"_s, u"明快喜悦"_s},
        {"plants and birds opening the Odes' stanzas evoke, they are not the subject",
         u"黄鸟"_s, {u"黄鸟黄鸟，无集于桑，无啄我粱。"_s, u"交交黄鸟，止于棘。"_s, u"山有榛，隰有苓。"_s},
         u"诗经"_s, u"秦风"_s, u"咏史抒怀"_s, u"思乡惆怅"_s},
        {"blessings are joyful",
         u"鸳鸯"_s, {u"鸳鸯于飞，毕之罗之。"_s, u"君子万年，福禄宜之。"_s}, u"诗经"_s, u"小雅"_s,
         u"咏史抒怀"_s, u"明快喜悦"_s},
        {"a plain song on a thing stays tender",
         u"咏梅"_s, {u"疏影横斜。"_s}, u"宋词"_s, u"宋词三百首"_s, u"咏物抒怀"_s, u"婉约柔情"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Only theme and emotion are compared. A row can therefore fail on either label, and the
        // trace text says which rule it is meant to hold.
        const Classification got = classify(c.title, c.lines, c.form, c.source);
        EXPECT_EQ(got.theme, c.theme);
        EXPECT_EQ(got.emotion, c.emotion);
    }
}
