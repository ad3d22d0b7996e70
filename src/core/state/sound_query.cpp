/*
 * Turns typed search text into sound patterns, and single written syllables into the index's
 * Syllable form. readLetter folds one character into a lower-case ASCII letter plus any tone mark.
 * readSyllable uses it for a reading with an optional trailing tone digit. SoundQuery::parse uses
 * it to build the letters, marked tones, digit tones and syllable boundaries shared by every
 * pattern it emits, then chooses which of the pinyin, initials and jyutping readings the text can
 * have.
 */
#include "core/state/sound_query.h"

#include <algorithm>
#include <array>

namespace verso {

namespace {

struct ToneVowel {
    char16_t marked;
    char plain;
    quint8 tone;
};

// Tone-marked vowels of pinyin, "ü" written as "v" as keyboards type it.
constexpr std::array<ToneVowel, 30> kToneVowels{{
    {u'ā', 'a', 1}, {u'á', 'a', 2}, {u'ǎ', 'a', 3}, {u'à', 'a', 4},
    {u'ē', 'e', 1}, {u'é', 'e', 2}, {u'ě', 'e', 3}, {u'è', 'e', 4},
    {u'ī', 'i', 1}, {u'í', 'i', 2}, {u'ǐ', 'i', 3}, {u'ì', 'i', 4},
    {u'ō', 'o', 1}, {u'ó', 'o', 2}, {u'ǒ', 'o', 3}, {u'ò', 'o', 4},
    {u'ū', 'u', 1}, {u'ú', 'u', 2}, {u'ǔ', 'u', 3}, {u'ù', 'u', 4},
    {u'ǖ', 'v', 1}, {u'ǘ', 'v', 2}, {u'ǚ', 'v', 3}, {u'ǜ', 'v', 4},
    {u'ḿ', 'm', 2}, {u'ń', 'n', 2}, {u'ň', 'n', 3}, {u'ǹ', 'n', 4},
    {u'ế', 'e', 2}, {u'ề', 'e', 4},
}};

// One written character as a letter: ASCII letters, "ü" and "ê", tone-marked vowels.
bool readLetter(char16_t c, char *letter, quint8 *tone)
{
    *tone = 0;
    if (c >= u'a' && c <= u'z') {
        *letter = char(c);
        return true;
    }
    if (c >= u'A' && c <= u'Z') {
        *letter = char(c - u'A' + u'a');
        return true;
    }
    if (c == u'ü' || c == u'Ü') {
        *letter = 'v';
        return true;
    }
    if (c == u'ê') {
        *letter = 'e';
        return true;
    }
    // A linear scan of the 30 entries; a character found in neither the ranges above nor this
    // table makes readLetter false, which rejects the whole syllable or query.
    for (const ToneVowel &v : kToneVowels)
        if (v.marked == c) {
            *letter = v.plain;
            *tone = v.tone;
            return true;
        }
    return false;
}

} // namespace

Syllable readSyllable(QStringView written)
{
    Syllable out;
    for (qsizetype i = 0; i < written.size(); ++i) {
        const char16_t c = written.at(i).unicode();
        // A digit 1-6 is a tone only as the last character after at least one letter: "yue4" takes
        // tone 4, while "4" alone or "yu4e" fails at readLetter and yields an empty syllable.
        if (c >= u'1' && c <= u'6' && i == written.size() - 1 && out.length > 0) {
            out.tone = quint8(c - u'0');
            break;
        }
        char letter = 0;
        quint8 tone = 0;
        // A ninth letter empties the result rather than truncating it, since letters holds only
        // kMaxLetters.
        if (!readLetter(c, &letter, &tone) || out.length == Syllable::kMaxLetters)
            return {};
        out.letters[out.length++] = letter;
        // Any marked letter sets the tone; with several marks the last one wins.
        if (tone)
            out.tone = tone;
    }
    return out;
}

bool SoundPattern::canStartWith(const Syllable &syllable) const
{
    if (syllable.length == 0)
        return false;
    if (mode == Mode::Initials)
        return syllable.letters[0] == letters.at(0);
    // Compares only as many letters as the shorter side has, so for the query "jingyesi" both
    // "jing" and "ji" pass this filter and match() decides.
    const qsizetype n = std::min<qsizetype>(syllable.length, letters.size());
    return QByteArrayView(letters.constData(), n) == QByteArrayView(syllable.letters, n);
}

SoundQuery SoundQuery::parse(const QString &normalizedQuery)
{
    // NFC turns a vowel followed by a combining tone mark into the single precomposed character
    // that kToneVowels holds.
    const QString text = normalizedQuery.normalized(QString::NormalizationForm_C);
    QByteArray letters;
    std::vector<quint8> marked;
    std::vector<std::pair<qsizetype, quint8>> digits; // (position, tone)
    std::vector<qsizetype> breaks;
    bool afterLetter = false;
    bool hasV = false;
    int highestDigit = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u' ' || c == u'\'' || c == u'’') {
            breaks.push_back(letters.size());
            afterLetter = false;
            continue;
        }
        if (c >= u'1' && c <= u'6') {
            // A digit must directly follow a letter: "2ming", "ming 2" and "ming22" all give an
            // empty query.
            if (!afterLetter)
                return {};
            digits.emplace_back(letters.size(), quint8(c - u'0'));
            highestDigit = std::max(highestDigit, int(c - u'0'));
            afterLetter = false;
            continue;
        }
        char letter = 0;
        quint8 tone = 0;
        if (!readLetter(c, &letter, &tone))
            return {};
        hasV = hasV || letter == 'v';
        letters.append(letter);
        marked.push_back(tone);
        afterLetter = true;
    }
    // An empty query means the text is searched as written.
    if (letters.size() < 2)
        return {};
    const bool hasMark = std::any_of(marked.begin(), marked.end(), [](quint8 t) { return t != 0; });

    SoundPattern base;
    base.letters = letters;
    base.marked = marked;
    base.toneAt.assign(size_t(letters.size()) + 1, 0);
    base.boundary.assign(size_t(letters.size()) + 1, false);
    // A digit both sets the tone closing the syllable at that letter count and forces a boundary
    // there: "ming2yue4" gives toneAt[4] = 2 and toneAt[7] = 4.
    for (qsizetype at : breaks)
        base.boundary[size_t(at)] = true;
    for (auto [at, tone] : digits) {
        base.toneAt[size_t(at)] = tone;
        base.boundary[size_t(at)] = true;
    }

    SoundQuery query;
    // Tone 6 exists only in jyutping, so "cong6" yields just the jyutping pattern.
    if (highestDigit <= 5) {
        SoundPattern pinyin = base;
        query.patterns.push_back(pinyin);
    }
    // Initials are typed in one run ("jys"); a spaced text spells syllables.
    if (digits.empty() && !hasMark && breaks.empty()) {
        SoundPattern initials = base;
        initials.mode = SoundPattern::Mode::Initials;
        query.patterns.push_back(initials);
    }
    // Tone marks and "v" belong to pinyin spelling and rule out jyutping: "jys" yields all three
    // patterns, "míng yuè" only pinyin.
    if (!hasMark && !hasV) {
        SoundPattern jyutping = base;
        jyutping.system = SoundPattern::System::Jyutping;
        query.patterns.push_back(jyutping);
    }
    return query;
}

} // namespace verso
