#pragma once
// A search text read as the sound of a poem. "jingyesi", "jing ye si", "jys" (initials),
// "míng yuè", "ming2 yue4" (pinyin, tone-marked or numbered, spaces optional) and "cong4"
// (jyutping with tone digits) each become one or more patterns that are matched against
// the syllables of a title, an author or a line. Texts with anything but Latin letters,
// tone-marked vowels, tone digits, spaces and apostrophes, or with fewer than two letters,
// are no sound query (they are searched as written).
//
// Matching (SoundPattern::match) is a pure function of a pattern and a run of syllables,
// shared by the index and by its linear reference.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

namespace verso {

// One syllable as the index stores it: lower-case ASCII letters ("v" for "ü") and a tone
// (1-5 for pinyin with 5 the neutral tone, 1-6 for jyutping, 0 when unknown).
struct Syllable {
    static constexpr int kMaxLetters = 8;
    char letters[kMaxLetters] = {};
    quint8 length = 0;
    quint8 tone = 0;

    QByteArrayView text() const { return QByteArrayView(letters, length); }
    bool isEmpty() const { return length == 0; }
    friend bool operator==(const Syllable &a, const Syllable &b)
    {
        return a.tone == b.tone && a.text() == b.text();
    }
};

// Reads one written syllable: tone-marked ("yuè") or numbered ("yue4", "cong4") letters.
// Returns an empty syllable for anything else (no letters, too long, other characters).
Syllable readSyllable(QStringView written);

struct SoundPattern {
    enum class System { Pinyin, Jyutping };
    // Syllables: each syllable spells its letters (the last one may be cut short while
    // typing). Initials: each syllable gives its first letter.
    enum class Mode { Syllables, Initials };
    // How a run of syllables answers a pattern.
    enum class Match { None, Prefix, Whole };

    System system = System::Pinyin;
    Mode mode = Mode::Syllables;
    QByteArray letters;          // a-z, "v" for "ü"
    std::vector<quint8> toneAt;  // size letters + 1: tone digit closing a syllable at p (0: none)
    std::vector<quint8> marked;  // size letters: tone marked on letter i (0: none)
    std::vector<bool> boundary;  // size letters + 1: a syllable must end at p

    // Matches the pattern against the syllables at(0) .. at(count - 1) of one line or one
    // title: Whole when the pattern ends with a syllable, Prefix when its last syllable is
    // only begun, None. `end` receives the number of syllables used.
    template <typename At>
    Match match(qsizetype count, At &&at, qsizetype *end = nullptr) const;
    // True when a syllable can be the first of a match (a cheap filter before match()).
    bool canStartWith(const Syllable &syllable) const;
};

template <typename At>
SoundPattern::Match SoundPattern::match(qsizetype count, At &&at, qsizetype *end) const
{
    const qsizetype m = letters.size();
    const char *q = letters.constData();
    if (mode == Mode::Initials) {
        if (count < m)
            return Match::None;
        for (qsizetype j = 0; j < m; ++j) {
            const Syllable &s = at(j);
            if (s.length == 0 || s.letters[0] != q[j])
                return Match::None;
        }
        if (end)
            *end = m;
        return Match::Whole;
    }
    qsizetype j = 0;
    for (qsizetype k = 0;; ++k) {
        if (j == m) {
            if (end)
                *end = k;
            return Match::Whole;
        }
        if (k == count)
            return Match::None;
        const Syllable &s = at(k);
        if (s.length == 0)
            return Match::None;
        const qsizetype length = s.length;
        const bool whole = m - j >= length;
        const qsizetype used = whole ? length : m - j;
        for (qsizetype i = 0; i < used; ++i) {
            if (q[j + i] != s.letters[i] || (marked[size_t(j + i)] && marked[size_t(j + i)] != s.tone))
                return Match::None;
            if (i > 0 && boundary[size_t(j + i)])
                return Match::None;
        }
        if (!whole) {
            // A digit closes its syllable: a begun syllable cannot carry one.
            if (toneAt[size_t(m)])
                return Match::None;
            if (end)
                *end = k + 1;
            return Match::Prefix;
        }
        j += length;
        if (toneAt[size_t(j)] && toneAt[size_t(j)] != s.tone)
            return Match::None;
    }
}

struct SoundQuery {
    std::vector<SoundPattern> patterns;

    bool isEmpty() const { return patterns.empty(); }
    // Reads a normalised (trimmed, lower-cased) search text.
    static SoundQuery parse(const QString &normalizedQuery);
};

} // namespace verso
