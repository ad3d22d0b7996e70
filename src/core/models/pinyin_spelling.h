#pragma once
// Spellings derived from tone-marked pinyin: the toneless ASCII form used in slugs, the
// tone of a syllable, and the Zhuyin (bopomofo) spelling with its tone mark. Pure
// functions, shared by the reader and the asset pipeline.
#include <QString>

namespace verso {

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

} // namespace verso
