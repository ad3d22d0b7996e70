// The command line's view options (pictures of any state) and the one slug lookup: what
// is understood, and that anything else leaves the state alone.
#include "core/state/home_state.h"
#include "core/state/poem_slug_index.h"
#include "core/state/screen_texts.h"
#include "core/state/view_options.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace verso {
namespace {

// Feeds all fifteen options to one parse call and checks every field. The boolean options take
// off, on, yes, 1 and true, so a switch may be spelled several ways. Tabs, segments and screens
// may be given by name: Library gives tab 1 and appreciation gives segment 1.
TEST(ViewOptions, ReadsEveryOption)
{
    const ViewOptions o = ViewOptions::parse(
        {QStringLiteral("--screenshot=/tmp/a.png"), QStringLiteral("--size=1280x800"), QStringLiteral("--locale=zh-HK"),
         QStringLiteral("--poem=jing-ye-si"), QStringLiteral("--skin=CeladonScroll"), QStringLiteral("--appearance=dark"),
         QStringLiteral("--phonetic=off"), QStringLiteral("--cangjie=on"), QStringLiteral("--quick=yes"),
         QStringLiteral("--vertical=1"), QStringLiteral("--recite=true"), QStringLiteral("--search=明月"),
         QStringLiteral("--tab=Library"), QStringLiteral("--segment=appreciation"), QStringLiteral("--open=Share")});
    EXPECT_EQ(o.screenshotPath, std::optional<QString>(QStringLiteral("/tmp/a.png")));
    EXPECT_EQ(o.size, std::optional<QSize>(QSize(1280, 800)));
    EXPECT_EQ(o.locale, std::optional<QString>(QStringLiteral("zh-HK")));
    EXPECT_EQ(o.poem, std::optional<QString>(QStringLiteral("jing-ye-si")));
    EXPECT_EQ(o.skin, std::optional<VersoSkin>(VersoSkin::celadonScroll));
    EXPECT_EQ(o.appearance, std::optional<VersoAppearanceMode>(VersoAppearanceMode::dark));
    EXPECT_EQ(o.phonetic, std::optional<bool>(false));
    EXPECT_EQ(o.cangjie, std::optional<bool>(true));
    EXPECT_EQ(o.quick, std::optional<bool>(true));
    EXPECT_EQ(o.vertical, std::optional<bool>(true));
    EXPECT_EQ(o.recite, std::optional<bool>(true));
    EXPECT_EQ(o.search, std::optional<QString>(QStringLiteral("明月")));
    EXPECT_EQ(o.tab, std::optional<int>(1));
    EXPECT_EQ(o.segment, std::optional<int>(1));
    // The name Share gives OpenedScreen::shareCard, so an accepted screen name need not spell the
    // enumerator.
    EXPECT_EQ(o.open, std::optional<OpenedScreen>(OpenedScreen::shareCard));
    EXPECT_TRUE(o.changesState());
    // Opening a screen alone is enough to apply the options.
    EXPECT_TRUE(ViewOptions::parse({QStringLiteral("--open=language")}).changesState());
}

// Each rejected argument must leave changesState false and both size and screenshotPath unset, so
// a bad value is dropped and nothing else is applied. The cases cover: a zero or too large size, a
// size with no height, words for a size, a single dash, a bare flag with no value, a plain word,
// an option that is not a view option, an empty or blank value, and names outside the known set.
TEST(ViewOptions, AnythingElseLeavesTheStateAlone)
{
    // Numbers are range-checked: --skin=7 is refused while --skin=3 gives inkAsh, and --tab=4 is
    // refused while --tab=3 is kept.
    const char *cases[] = {
        "--size=0x0", "--size=99999x800", "--size=1280", "--size=widexhigh", "--skin=7", "--skin=sepia",
        "--appearance=dim", "--phonetic=maybe", "--locale=", "--poem=  ", "--search=", "-size=800x600",
        "--size", "jing-ye-si", "--service-url=http://127.0.0.1:1", "--tab=4", "--tab=home", "--segment=-1",
        "--open=", "--open=inspector",
    };
    for (const char *argument : cases) {
        SCOPED_TRACE(argument);
        // Each argument is parsed on its own, so one case cannot mask another.
        const ViewOptions o = ViewOptions::parse({QString::fromUtf8(argument)});
        EXPECT_FALSE(o.changesState());
        EXPECT_FALSE(o.size.has_value());
        EXPECT_FALSE(o.screenshotPath.has_value());
    }
    // A skin may also be given by its stored index.
    EXPECT_EQ(ViewOptions::parse({QStringLiteral("--skin=3")}).skin, std::optional<VersoSkin>(VersoSkin::inkAsh));
    // A tab by its position.
    EXPECT_EQ(ViewOptions::parse({QStringLiteral("--tab=3")}).tab, std::optional<int>(3));
}

// Lookup trims surrounding whitespace and ignores case on both the slug and the id, and returns
// the first poem in list order that matches, or -1.
TEST(SlugLookup, IgnoresCaseAndBlanksAndAcceptsTheId)
{
    // Five default poems; only their ids and slugs matter to the lookup.
    PoemList poems(5);
    poems[0].id = QStringLiteral("p1");
    poems[0].slug = QStringLiteral("jing-ye-si");
    poems[1].id = QStringLiteral("P2");
    poems[1].slug = QStringLiteral("Chun-Xiao");
    poems[2].id = QStringLiteral("p3");
    poems[2].slug = QStringLiteral("chun-xiao");
    // A later poem whose id is an earlier poem's slug, and one whose slug is the id of a
    // poem after it: the first poem in corpus order wins either way.
    poems[3].id = QStringLiteral("Jing-Ye-Si");
    poems[3].slug = QStringLiteral(" p5 ");
    poems[4].id = QStringLiteral("p5");
    poems[4].slug = QStringLiteral("same");
    struct Case {
        const char *slug;
        qsizetype index;
    };
    // Traced: "chun-xiao" hits poems[1]'s "Chun-Xiao" before poems[2]'s "chun-xiao". "P3" finds
    // poems[2] by its id. "p5" hits poems[3]'s trimmed slug " p5 " before poems[4]'s id. "
    // JING-YE-SI\n" hits poems[0]'s slug before poems[3]'s id.
    const Case cases[] = {
        {"jing-ye-si", 0}, {"  JING-YE-SI\n", 0}, {"chun-xiao", 1}, {"p2", 1}, {"P3", 2}, {"p5", 3},
        {"SAME", 4},       {"", -1},                {"   ", -1},       {"nowhere", -1},
    };
    // The map built with the index gives the same answers as the walk of the corpus.
    const PoemSlugIndex map(poems);
    // Both lookups run on every case, so PoemSlugIndex and indexOfPoemBySlug must agree, down to
    // the -1 for empty, blank and unknown input.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slug);
        EXPECT_EQ(indexOfPoemBySlug(poems, QString::fromUtf8(c.slug)), c.index);
        EXPECT_EQ(map.indexOf(poems, QString::fromUtf8(c.slug)), c.index);
    }
}

// byline joins dynasty, author and form with " · ", and its optional third argument replaces the
// author. The two chip labels differ only in separator: ": " for a filter and "·" for the meta
// chip.
TEST(ScreenTexts, OneBylineAndFooterForEveryPlace)
{
    Poem poem;
    poem.dynastySc = QStringLiteral("唐五代");
    poem.authorSc = QStringLiteral("李白");
    poem.authorTc = QStringLiteral("李白");
    poem.form = QStringLiteral("五言绝句");
    LocaleItem zh;
    EXPECT_EQ(screen_texts::byline(poem, zh), QStringLiteral("唐五代 · 李白 · 五言绝句"));
    EXPECT_EQ(screen_texts::byline(poem, zh, QStringLiteral("Li Bai")), QStringLiteral("唐五代 · Li Bai · 五言绝句"));
    // The footer puts the site first, then the shown and total counts as 12/1234.
    EXPECT_EQ(screen_texts::libraryFooter(QStringLiteral("verso.example"), 12, 1234),
              QStringLiteral("verso.example · 12/1234"));
    EXPECT_EQ(screen_texts::filterChipLabel(screen_texts::FilterKind::author, QStringLiteral("李白"), QStringLiteral("zh-CN")),
              QStringLiteral("作者: 李白"));
    EXPECT_EQ(screen_texts::metaChipLabel(screen_texts::FilterKind::author, QStringLiteral("李白"), QStringLiteral("zh-CN")),
              QStringLiteral("作者·李白"));
    // The appearance button goes round the three modes.
    VersoAppearanceMode mode = VersoAppearanceMode::system;
    for (int i = 0; i < 3; ++i)
        mode = screen_texts::nextAppearanceMode(mode);
    EXPECT_EQ(mode, VersoAppearanceMode::system);
    LocaleItem en;
    en.code = QStringLiteral("en");
    en.flag = QStringLiteral("🇬🇧");
    en.nativeName = QStringLiteral("English");
    // The menu always has six entries. Entry 3 is built from the locale's flag and native name.
    // Entry 4 has an empty value, and entry 5 carries the value "stop".
    const QList<screen_texts::RecitationMenuEntry> menu = screen_texts::recitationMenu(en);
    ASSERT_EQ(menu.size(), 6);
    EXPECT_EQ(menu.at(0).label, QStringLiteral("CN · Mandarin (Xiaoxiao)"));
    EXPECT_EQ(menu.at(3).label, QStringLiteral("🇬🇧 · Play (English)"));
    EXPECT_TRUE(menu.at(4).value.isEmpty());
    EXPECT_EQ(menu.at(5).value, QStringLiteral("stop"));
}

} // namespace
} // namespace verso
