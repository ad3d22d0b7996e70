/*
 * Maps request language codes to espeak-ng voice names through one static list, and lookup walks
 * that list in order.
 */
#include "voice_table.h"

namespace verso::service {

const std::vector<VoiceChoice> &voiceTable()
{
    // The function-local static is built once, on first use, and that initialisation is
    // thread-safe. The string_views point at literals, so they stay valid. Several codes share a
    // voice (zh-CN and zh-TW both use cmn).
    static const std::vector<VoiceChoice> table = {
        {"zh-CN", "cmn"}, {"zh-TW", "cmn"}, {"zh-HK", "yue"}, {"en", "en-us"},
        {"de", "de"},     {"fr", "fr"},     {"es", "es"},     {"ar", "ar"},
        {"ms", "ms"},     {"my", "my"},     {"vi", "vi"},     {"id", "id"},
        {"ja", "ja"},     {"ko", "ko"},     {"ru", "ru"},     {"pt", "pt-br"},
        {"it", "it"},     {"nl", "nl"},     {"pl", "pl"},     {"tr", "tr"},
        {"th", "th"},     {"hi", "hi"},     {"bn", "bn"},     {"ur", "ur"},
        {"fa", "fa"},     {"sv", "sv"},     {"da", "da"},     {"fi", "fi"},
        {"no", "nb"},     {"el", "el"},     {"uk", "uk"},     {"he", "he"},
        {"tl", "id"},     {"cs", "cs"},
    };
    return table;
}

std::optional<std::string_view> espeakVoiceFor(std::string_view code)
{
    for (const VoiceChoice &entry : voiceTable()) {
        // The match is exact and case-sensitive, so "zh" or "en-GB" finds nothing.
        if (entry.code == code)
            return entry.voice;
    }
    return std::nullopt;
}

} // namespace verso::service
