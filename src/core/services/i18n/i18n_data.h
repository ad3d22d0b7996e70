#pragma once
// The built-in text tables behind I18nExtra, as constant arrays. Each table group lives
// in its own file; I18nExtra indexes them once on first use.
#include <span>
#include <string_view>

namespace verso::i18n {

struct TextEntry {
    std::u16string_view key;
    std::u16string_view text;
};

// One locale's table. `codes` lists every locale code that shares it.
struct TextTable {
    std::span<const std::u16string_view> codes;
    std::span<const TextEntry> entries;
};

// Fragment replacement map for poem sources, applied in order.
struct SourceMap {
    std::u16string_view code;
    std::span<const TextEntry> entries;
};

struct VoiceEntry {
    std::u16string_view code;
    std::u16string_view name;
    std::u16string_view sample;
    std::u16string_view voiceId;
};

// Table T.
std::span<const TextTable> tTablesChineseEnglish(); // zh-CN, zh-TW/zh-HK, en
std::span<const TextTable> tTablesAsia();       // ja, ko, vi, th, my, ms, id, tl, hi, bn
std::span<const TextTable> tTablesEurope();     // es, fr, de, ru, uk, pt, it, tr, nl, pl, cs, sv, da, no, fi, el
std::span<const TextTable> tTablesMiddleEast(); // ar, fa, he, ur
// Table S.
std::span<const TextTable> sTables();
// Source maps; the English one comes first.
std::span<const SourceMap> sourceMaps();
// English names of emotions and themes.
std::span<const TextEntry> emotionNames();
std::span<const TextEntry> themeNames();
std::span<const VoiceEntry> voices();

} // namespace verso::i18n
