#pragma once
// The sound of every poem for the library search: the pinyin and jyutping syllables of each
// title, author and line, so that "jys", "jingyesi", "ming2 yue4" or "cong4" find a poem.
//
// Readings come from the poem's own readings in context (its "pinyin"/"jyutping" lists)
// when they read the Simplified text letter for letter, else from the lexicon's reading of
// each Han letter; authors always read from the lexicon.
//
// Storage: the corpus is cut into segments like the text index. A segment stores one
// 16-bit code per Han letter, a code naming a (pinyin, jyutping) pair of the segment's own
// table, and a 0 after every title, author and line, so that no match runs from one line
// into the next. search() scans the codes once, testing a syllable's first letters from a
// per-code table before it matches; searchReference() reads every poem's texts afresh and
// must give the same result.
//
// Immutable after build(); may be read from any thread.
#include "core/models/char_lexicon.h"
#include "core/models/poem.h"
#include "core/state/sound_query.h"

#include <atomic>
#include <functional>
#include <vector>

class QThreadPool;

namespace verso {

struct SearchHit;
using SearchResult = std::vector<SearchHit>;

class SoundIndex {
public:
    enum class Scope { All, Title, Author };
    // True when the poem at a corpus index passes the list's filters.
    using Accept = std::function<bool(qsizetype)>;

    SoundIndex();
    ~SoundIndex();
    SoundIndex(SoundIndex &&) noexcept;
    SoundIndex &operator=(SoundIndex &&) noexcept;
    SoundIndex(const SoundIndex &) = delete;
    SoundIndex &operator=(const SoundIndex &) = delete;

    // Builds segments of `segmentRecords` poems on `pool` (the global pool when null).
    static SoundIndex build(const PoemList &poems, const CharLexicon &lexicon,
                            qsizetype segmentRecords, QThreadPool *pool = nullptr);

    // Every accepted poem with a sound match, in corpus order, scored as the text search
    // scores the same place: 100 the whole title, 85 in the title, 80 the author in scope
    // "author" (65 in "all"), 55 from the start of the first line, 35 in the lines. A poem
    // takes its best place. A partial result is returned when `cancel` becomes true.
    SearchResult search(const SoundQuery &query, Scope scope, const Accept &accept,
                        const std::atomic<bool> *cancel = nullptr) const;
    // The same, reading each poem's texts and readings again (reference for tests).
    SearchResult searchReference(const SoundQuery &query, Scope scope, const Accept &accept) const;

    // Work of one search in bytes scanned, and the bytes held.
    qsizetype codeBytes() const;
    qsizetype memoryBytes() const;

    struct Segment;
    // The (pinyin, jyutping) reading that one code stands for.
    struct Reading {
        Syllable pinyin;
        Syllable jyutping;
    };

private:
    PoemList _poems;
    CharLexicon _lexicon;
    std::vector<Segment> _segments;
    std::vector<Reading> _readings; // by code; code 0 is the separator
};

} // namespace verso
