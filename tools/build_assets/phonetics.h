#pragma once
// Readings derived from Unihan's tone-marked pinyin: the toneless ASCII form used in
// slugs, and the Zhuyin (bopomofo) spelling with its tone mark. Pure functions.
#include <QString>

namespace verso::tools {

struct PinyinSyllable {
    QString letters; // lower-case ASCII with "ü" kept as "ü", no tone marks
    int tone = 5;    // 1-4, 5 for the neutral tone
};

// Splits a tone-marked syllable such as "yuè" into its letters and tone. Tone digits
// ("yue4") are accepted as well.
PinyinSyllable parsePinyin(const QString &syllable);

// "yuè" -> "yue", "lǜ" -> "lv": URL-safe ASCII.
QString tonelessAscii(const QString &syllable);

// "yuè" -> "ㄩㄝˋ", "de" -> "˙ㄉㄜ"; "" when the syllable is not standard Mandarin.
QString bopomofoFromPinyin(const QString &syllable);

} // namespace verso::tools
