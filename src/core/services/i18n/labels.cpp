// Source, emotion and theme names.
#include "core/services/i18n/i18n_data.h"

namespace verso::i18n {

namespace {

// Source fragments in replacement order: longer fragments that contain shorter ones
// (none do today) would have to come first.
constexpr TextEntry sourcesEn[] = {
    {u"公版典籍", u"Public Domain Classics"},
    {u"唐诗三百首", u"300 Tang Poems"},
    {u"全唐诗", u"Complete Tang Poems"},
    {u"宋词三百首", u"300 Song Ci"},
    {u"全宋词", u"Complete Song Ci"},
    {u"全元曲", u"Complete Yuan Qu"},
    {u"南唐二主词", u"Southern Tang Ci"},
    {u"曹操诗集", u"Collected Poems of Cao Cao"},
    {u"楚辞", u"Chu Ci (Songs of Chu)"},
    {u"纳兰性德诗集", u"Collected Ci of Nalan Xingde"},
    {u"诗经·国风", u"Book of Songs · Airs of the States"},
    {u"诗经·小雅", u"Book of Songs · Minor Odes"},
    {u"诗经·大雅", u"Book of Songs · Major Odes"},
    {u"诗经·周颂", u"Book of Songs · Hymns of Zhou"},
    {u"诗经·鲁颂", u"Book of Songs · Hymns of Lu"},
    {u"诗经·商颂", u"Book of Songs · Hymns of Shang"},
    {u"古诗文译注赏析典藏", u"Classical Chinese Poetry & Commentary Archive"},
};

// Has the same seventeen fragments in the same order as the English map, so a source is replaced
// fragment by fragment the same way in both.
constexpr TextEntry sourcesDe[] = {
    {u"公版典籍", u"Gemeinfreie Klassiker"},
    {u"唐诗三百首", u"300 Tang-Gedichte"},
    {u"全唐诗", u"Vollständige Tang-Gedichte"},
    {u"宋词三百首", u"300 Song-Ci"},
    {u"全宋词", u"Vollständige Song-Ci"},
    {u"全元曲", u"Vollständige Yuan-Qu"},
    {u"南唐二主词", u"Südliche Tang-Ci"},
    {u"曹操诗集", u"Gedichte von Cao Cao"},
    {u"楚辞", u"Gesänge von Chu (Chu Ci)"},
    {u"纳兰性德诗集", u"Ci von Nalan Xingde"},
    {u"诗经·国风", u"Buch der Lieder · Guofeng"},
    {u"诗经·小雅", u"Buch der Lieder · Xiaoya"},
    {u"诗经·大雅", u"Buch der Lieder · Daya"},
    {u"诗经·周颂", u"Buch der Lieder · Zhousong"},
    {u"诗经·鲁颂", u"Buch der Lieder · Lusong"},
    {u"诗经·商颂", u"Buch der Lieder · Shangsong"},
    {u"古诗文译注赏析典藏", u"Klassisches Poesie- & Kommentararchiv"},
};

// Several texts differ from their keys only in character forms. 全元曲 and 楚辞 map to themselves, so
// replacing them leaves the source text unchanged.
constexpr TextEntry sourcesJa[] = {
    {u"公版典籍", u"パブリックドメイン古典"},
    {u"唐诗三百首", u"唐詩三百首"},
    {u"全唐诗", u"全唐詩"},
    {u"宋词三百首", u"宋詞三百首"},
    {u"全宋词", u"全宋詞"},
    {u"全元曲", u"全元曲"},
    {u"南唐二主词", u"南唐二主詞"},
    {u"曹操诗集", u"曹操詩集"},
    {u"楚辞", u"楚辞"},
    {u"纳兰性德诗集", u"納蘭性徳詞集"},
    {u"诗经·国风", u"詩経・国風"},
    {u"诗经·小雅", u"詩経・小雅"},
    {u"诗经·大雅", u"詩経・大雅"},
    {u"诗经·周颂", u"詩経・周頌"},
    {u"诗经·鲁颂", u"詩経・魯頌"},
    {u"诗经·商颂", u"詩経・商頌"},
    {u"古诗文译注赏析典藏", u"古典漢詩訳注・鑑賞アーカイブ"},
};

// Has only eleven entries: the six 诗经 fragments are absent, so this map leaves those fragments as
// they are.
constexpr TextEntry sourcesVi[] = {
    {u"公版典籍", u"Kinh điển phạm vi công cộng"},
    {u"唐诗三百首", u"300 bài Thơ Đường"},
    {u"全唐诗", u"Toàn Đường Thi"},
    {u"宋词三百首", u"300 bài Tống Từ"},
    {u"全宋词", u"Toàn Tống Từ"},
    {u"全元曲", u"Toàn Nguyên Khúc"},
    {u"南唐二主词", u"Nam Đường Nhị Chủ Từ"},
    {u"曹操诗集", u"Tuyển tập thơ Tào Tháo"},
    {u"楚辞", u"Sở Từ"},
    {u"纳兰性德诗集", u"Tuyển tập Nạp Lan Tính Đức"},
    {u"古诗文译注赏析典藏", u"Kho lưu trữ Cổ Thi Văn & Bình giảng"},
};

// Keys are Chinese emotion labels. Two English names both start with "Heroic &" but come from
// distinct keys.
constexpr TextEntry emotions[] = {
    {u"豪放旷达", u"Heroic & Free-Spirited"},
    {u"豪放壮阔", u"Heroic & Grand"},
    {u"婉约柔情", u"Graceful & Tender"},
    {u"思乡惆怅", u"Nostalgic & Melancholic"},
    {u"闲适淡泊", u"Serene & Detached"},
    {u"哲理励志", u"Philosophical & Inspiring"},
    {u"明快喜悦", u"Bright & Joyful"},
};

// 思乡怀古 and 思乡怀远 are separate keys with separate names ("Homesickness & History" and
// "Homesickness"); so are the two 咏物 keys.
constexpr TextEntry themes[] = {
    {u"山水田园", u"Nature & Pastoral"},
    {u"边塞征战", u"Frontier & War"},
    {u"思乡怀古", u"Homesickness & History"},
    {u"思乡怀远", u"Homesickness"},
    {u"送别怀人", u"Farewell & Longing"},
    {u"离别赠友", u"Farewell & Friendship"},
    {u"咏史抒怀", u"History & Reflection"},
    {u"咏物启蒙", u"Objects & Enlightenment"},
    {u"咏物抒怀", u"Objects & Reflection"},
    {u"爱情闺怨", u"Love & Longing"},
    {u"节令时序", u"Seasons & Festivals"},
};

} // namespace

std::span<const SourceMap> sourceMaps()
{
    // Function-local static storage keeps the returned span valid after the call returns; a
    // non-static array would leave it dangling. The four maps are English first, then de, ja and
    // vi.
    static constexpr SourceMap maps[] = {
        {u"en", sourcesEn},
        {u"de", sourcesDe},
        {u"ja", sourcesJa},
        {u"vi", sourcesVi},
    };
    return maps;
}

std::span<const TextEntry> emotionNames()
{
    // A span over the file-level constant array of seven entries.
    return emotions;
}

std::span<const TextEntry> themeNames()
{
    // A span over the eleven theme entries, in declaration order.
    return themes;
}

} // namespace verso::i18n
