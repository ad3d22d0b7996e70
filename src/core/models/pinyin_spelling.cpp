/*
 * Converts one pinyin syllable, written with tone marks or a tone digit, into its letters and
 * tone, a toneless ASCII form and a Zhuyin spelling. parsePinyin is the first step of both other
 * functions: it NFC-normalises the text, lowercases each unit and strips tone marks through
 * kToneVowels. bopomofoFromPinyin then splits the letters into an initial and a final, looks both
 * up in the initials and finals tables, which are built once on first use, and appends the tone
 * mark. A part it cannot find makes the whole result empty rather than a partial spelling.
 */
#include "core/models/pinyin_spelling.h"

#include <QHash>
#include <array>

using namespace Qt::StringLiterals;

namespace verso {

namespace {

// One row per tone-marked vowel: the plain letter that replaces it and the tone it carries.
struct ToneVowel {
    char16_t marked;
    char16_t plain;
    int tone;
};

// Precomposed vowels with tone marks as Unihan writes them.
constexpr std::array<ToneVowel, 30> kToneVowels{{
    {u'ā', u'a', 1}, {u'á', u'a', 2}, {u'ǎ', u'a', 3}, {u'à', u'a', 4},
    {u'ē', u'e', 1}, {u'é', u'e', 2}, {u'ě', u'e', 3}, {u'è', u'e', 4},
    {u'ī', u'i', 1}, {u'í', u'i', 2}, {u'ǐ', u'i', 3}, {u'ì', u'i', 4},
    {u'ō', u'o', 1}, {u'ó', u'o', 2}, {u'ǒ', u'o', 3}, {u'ò', u'o', 4},
    {u'ū', u'u', 1}, {u'ú', u'u', 2}, {u'ǔ', u'u', 3}, {u'ù', u'u', 4},
    {u'ǖ', u'ü', 1}, {u'ǘ', u'ü', 2}, {u'ǚ', u'ü', 3}, {u'ǜ', u'ü', 4},
    {u'ḿ', u'm', 2}, {u'ń', u'n', 2}, {u'ň', u'n', 3}, {u'ǹ', u'n', 4},
    {u'ế', u'ê', 2}, {u'ề', u'ê', 4},
}};

// The table is a function-local static, so it is built once, on the first call, and its
// construction is thread-safe.
const QHash<QString, QString> &initials()
{
    static const QHash<QString, QString> table{
        {u"b"_s, u"ㄅ"_s}, {u"p"_s, u"ㄆ"_s}, {u"m"_s, u"ㄇ"_s}, {u"f"_s, u"ㄈ"_s},
        {u"d"_s, u"ㄉ"_s}, {u"t"_s, u"ㄊ"_s}, {u"n"_s, u"ㄋ"_s}, {u"l"_s, u"ㄌ"_s},
        {u"g"_s, u"ㄍ"_s}, {u"k"_s, u"ㄎ"_s}, {u"h"_s, u"ㄏ"_s}, {u"j"_s, u"ㄐ"_s},
        {u"q"_s, u"ㄑ"_s}, {u"x"_s, u"ㄒ"_s}, {u"zh"_s, u"ㄓ"_s}, {u"ch"_s, u"ㄔ"_s},
        {u"sh"_s, u"ㄕ"_s}, {u"r"_s, u"ㄖ"_s}, {u"z"_s, u"ㄗ"_s}, {u"c"_s, u"ㄘ"_s},
        {u"s"_s, u"ㄙ"_s},
    };
    return table;
}

// Finals in their full (i-, u-, ü- written out) form.
const QHash<QString, QString> &finals()
{
    // Both the written short forms (iu, ui, un) and the full ones (iou, uei, uen) are keys, and
    // each pair maps to the same Zhuyin, so either spelling is found.
    static const QHash<QString, QString> table{
        {u"a"_s, u"ㄚ"_s}, {u"o"_s, u"ㄛ"_s}, {u"e"_s, u"ㄜ"_s}, {u"ê"_s, u"ㄝ"_s},
        {u"ai"_s, u"ㄞ"_s}, {u"ei"_s, u"ㄟ"_s}, {u"ao"_s, u"ㄠ"_s}, {u"ou"_s, u"ㄡ"_s},
        {u"an"_s, u"ㄢ"_s}, {u"en"_s, u"ㄣ"_s}, {u"ang"_s, u"ㄤ"_s}, {u"eng"_s, u"ㄥ"_s},
        {u"er"_s, u"ㄦ"_s}, {u"ong"_s, u"ㄨㄥ"_s},
        {u"i"_s, u"ㄧ"_s}, {u"ia"_s, u"ㄧㄚ"_s}, {u"io"_s, u"ㄧㄛ"_s}, {u"ie"_s, u"ㄧㄝ"_s},
        {u"iai"_s, u"ㄧㄞ"_s}, {u"iao"_s, u"ㄧㄠ"_s}, {u"iu"_s, u"ㄧㄡ"_s}, {u"iou"_s, u"ㄧㄡ"_s},
        {u"ian"_s, u"ㄧㄢ"_s}, {u"in"_s, u"ㄧㄣ"_s}, {u"iang"_s, u"ㄧㄤ"_s}, {u"ing"_s, u"ㄧㄥ"_s},
        {u"iong"_s, u"ㄩㄥ"_s},
        {u"u"_s, u"ㄨ"_s}, {u"ua"_s, u"ㄨㄚ"_s}, {u"uo"_s, u"ㄨㄛ"_s}, {u"uai"_s, u"ㄨㄞ"_s},
        {u"ui"_s, u"ㄨㄟ"_s}, {u"uei"_s, u"ㄨㄟ"_s}, {u"uan"_s, u"ㄨㄢ"_s}, {u"un"_s, u"ㄨㄣ"_s},
        {u"uen"_s, u"ㄨㄣ"_s}, {u"uang"_s, u"ㄨㄤ"_s}, {u"ueng"_s, u"ㄨㄥ"_s},
        {u"ü"_s, u"ㄩ"_s}, {u"üe"_s, u"ㄩㄝ"_s}, {u"üan"_s, u"ㄩㄢ"_s}, {u"ün"_s, u"ㄩㄣ"_s},
    };
    return table;
}

// The syllables spelled with y- or w- and the finals they stand for.
QString expandYW(const QString &s)
{
    // For example, "yuan" gives rest "uan" and then "üan"; "yong" gives "iong"; "yin" gives "in";
    // "yao" gives "iao".
    if (s.startsWith(u'y')) {
        const QString rest = s.mid(1);
        if (rest.startsWith(u'u') || rest.startsWith(u'ü'))
            return u"ü"_s + rest.mid(1);       // yu, yue, yuan, yun
        if (rest == u"ong"_s)
            return u"iong"_s;
        if (rest.startsWith(u'i'))
            return rest;                        // yi, yin, ying
        return u"i"_s + rest;                  // ya, ye, yao, you, yan, yang
    }
    // For example, "wu" gives "u", and "wei" gives "uei", which finals() maps the same way as
    // "ui".
    if (s.startsWith(u'w')) {
        const QString rest = s.mid(1);
        if (rest.startsWith(u'u'))
            return rest;                        // wu
        return u"u"_s + rest;                  // wa, wo, wai, wei, wan, wen, wang, weng
    }
    // Any other text comes back unchanged and must itself be a final, such as "an" or "er".
    return s;
}

} // namespace

PinyinSyllable parsePinyin(const QString &syllable)
{
    PinyinSyllable out;
    // NFC turns a vowel followed by a combining tone mark into the precomposed form the table
    // holds, so "a" plus U+0301 becomes "á".
    for (QChar ch : syllable.normalized(QString::NormalizationForm_C)) {
        const char16_t c = ch.toLower().unicode();
        bool marked = false;
        // This is a linear scan over 30 rows; when a syllable has several marked vowels, the last
        // one sets the tone.
        for (const ToneVowel &v : kToneVowels) {
            if (v.marked == c) {
                out.letters += QChar(v.plain);
                out.tone = v.tone;
                marked = true;
                break;
            }
        }
        if (marked)
            continue;
        // A digit sets the tone and adds no letter, so "yue4" parses like "yuè". A digit anywhere
        // in the text counts, and a later digit overrides an earlier one.
        if (c >= u'1' && c <= u'5') {
            out.tone = c - u'0';
            continue;
        }
        // The ASCII spelling v is read as ü, so "lv4" gives the letters "lü" and tone 4.
        if (c == u'v') {
            out.letters += QChar(u'ü');
            continue;
        }
        // Every other unit, including apostrophes and spaces, is kept lowercased.
        out.letters += QChar(c);
    }
    return out;
}

QString tonelessAscii(const QString &syllable)
{
    QString letters = parsePinyin(syllable).letters;
    // ü becomes v and ê becomes e before the ASCII filter below, so "lǜ" gives "lv" instead of
    // losing its vowel.
    letters.replace(u'ü', u'v');
    letters.replace(u'ê', u'e');
    QString ascii;
    // Everything that is not an ASCII letter is dropped: "Xī'ān" gives "xian".
    for (QChar c : letters)
        if (c.unicode() < 128 && c.isLetter())
            ascii += c;
    return ascii;
}

QString bopomofoFromPinyin(const QString &syllable)
{
    const PinyinSyllable p = parsePinyin(syllable);
    const QString s = p.letters;
    // Empty input, or input made only of tone digits, has no letters and gives "".
    if (s.isEmpty())
        return {};

    QString initial;
    QString rest = s;
    // The two-letter initials are tried first, so "zhi" splits as zh + i rather than z + hi.
    for (const QString &candidate : {u"zh"_s, u"ch"_s, u"sh"_s}) {
        if (s.startsWith(candidate)) {
            initial = candidate;
            break;
        }
    }
    // A syllable that starts with a vowel, y or w leaves initial empty and goes to the branch
    // without an initial below.
    if (initial.isEmpty() && initials().contains(s.left(1)))
        initial = s.left(1);
    rest = s.mid(initial.size());

    QString body;
    if (!initial.isEmpty()) {
        body = initials().value(initial);
        // zhi chi shi ri zi ci si: the initial alone carries the syllable.
        static const QString sibilants = u"zh ch sh r z c s"_s;
        // "shi" gives ㄕ alone, because the Zhuyin for these syllables writes no vowel; "shu" goes
        // on to the finals.
        if (rest == u"i"_s && sibilants.split(u' ').contains(initial)) {
            rest.clear();
        } else {
            // After j, q, x the written "u" is ü.
            if ((initial == u"j"_s || initial == u"q"_s || initial == u"x"_s) && rest.startsWith(u'u'))
                rest = u"ü"_s + rest.mid(1);
            // A rest that the finals table does not hold makes the whole syllable "", not just a
            // bare initial; "bx" fails here.
            if (rest.isEmpty() || !finals().contains(rest))
                return {};
            body += finals().value(rest);
        }
    } else {
        if (s == u"m"_s)
            body = u"ㄇ"_s;
        else if (s == u"n"_s)
            body = u"ㄋ"_s;
        else if (s == u"ng"_s)
            body = u"ㄫ"_s;
        else {
            // y- and w- spellings are first rewritten to full finals: "yue" becomes "üe" and gives
            // ㄩㄝ, while "an" stays "an" and gives ㄢ.
            const QString full = expandYW(s);
            if (!finals().contains(full))
                return {};
            body = finals().value(full);
        }
    }

    // Tone 1 adds no mark and tones 2 to 4 append theirs; tone 5, the neutral tone, puts ˙ in
    // front, so "ma5" gives "˙ㄇㄚ".
    switch (p.tone) {
    case 1: return body;
    case 2: return body + u"ˊ"_s;
    case 3: return body + u"ˇ"_s;
    case 4: return body + u"ˋ"_s;
    default: return u"˙"_s + body;
    }
}

} // namespace verso
