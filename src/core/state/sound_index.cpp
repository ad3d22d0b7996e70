/*
 * Builds a compact index of how each Han letter in a poem corpus is read in pinyin and jyutping,
 * and scans it for sound patterns. SoundIndex::build splits the poems into segments of records
 * and, in parallel, turns each poem's title, author and lines into runs of 16-bit codes. A letter
 * takes its reading from the poem's own written reading when that gives one syllable per letter,
 * and from the character lexicon otherwise. Each segment first numbers its readings locally; a
 * serial pass then merges them into one corpus-wide table, and a second parallel pass rewrites the
 * codes, so a query tests each distinct reading once. search precomputes per-reading bitmasks for
 * up to eight patterns, skips through the codes with them and calls SoundPattern::match only where
 * they pass, giving one scored result per record; searchReference scores the poems directly,
 * without the codes.
 */
#include "core/state/sound_index.h"

#include "core/models/poem_readings.h"
#include "core/state/search_index.h"

#include <QStringTokenizer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace verso {

namespace {

using Reading = SoundIndex::Reading;

// Turns a Reading into three plain integers so readings can be hashed and compared as values; two
// readings share a key only when both syllables have the same eight letter bytes, tone and length.
struct ReadingKey {
    quint64 pinyin = 0;
    quint64 jyutping = 0;
    quint16 tones = 0;
    friend bool operator==(const ReadingKey &, const ReadingKey &) = default;
};

struct ReadingKeyHash {
    size_t operator()(const ReadingKey &k) const
    {
        // Scales the pinyin word by a large odd constant before the XOR with the jyutping word, so
        // equal halves do not simply cancel; the packed tones are XORed into the final hash.
        return std::hash<quint64>()(k.pinyin * 0x9E3779B97F4A7C15ull ^ k.jyutping) ^ k.tones;
    }
};

ReadingKey keyOf(const Reading &r)
{
    ReadingKey key;
    std::memcpy(&key.pinyin, r.pinyin.letters, sizeof key.pinyin);
    std::memcpy(&key.jyutping, r.jyutping.letters, sizeof key.jyutping);
    // Four 4-bit fields: pinyin tone in bits 0–3, jyutping tone in 4–7, pinyin length in 8–11,
    // jyutping length in 12–15; for example tones 2 and 4 with lengths 5 and 4 give 0x4542.
    key.tones = quint16(r.pinyin.tone | r.jyutping.tone << 4 | r.pinyin.length << 8 | r.jyutping.length << 12);
    return key;
}

// keyOf copies exactly sizeof(quint64) bytes of letters per syllable; this check keeps that equal
// to Syllable::kMaxLetters.
static_assert(Syllable::kMaxLetters == sizeof(quint64));

// A syllable with letters but no tone mark gets tone 5, so it keys apart from an empty syllable,
// which stays at length 0 and tone 0.
Syllable pinyinOf(QStringView written)
{
    Syllable s = readSyllable(written);
    if (s.length > 0 && s.tone == 0)
        s.tone = 5; // no mark: the neutral tone
    return s;
}

bool isHanLetter(char32_t cp)
{
    return QChar::script(cp) == QChar::Script_Han && QChar::isLetter(cp);
}

// Calls visit(code point) for each code point of a text.
template <typename Visit>
void forEachCodePoint(QStringView text, Visit &&visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text.at(i).unicode();
        // Only a high surrogate followed by a low one is combined; a lone surrogate is passed to
        // visit as its own unit, and it is not a Han letter.
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        visit(cp);
    }
}

// Uses the same isHanLetter test over forEachCodePoint as append, so the count equals the number
// of codes a text yields before its separator.
qsizetype hanLetters(QStringView text)
{
    qsizetype n = 0;
    forEachCodePoint(text, [&n](char32_t cp) { n += isHanLetter(cp) ? 1 : 0; });
    return n;
}

// The lexicon's reading of every character it has, for fast lookup while building.
class LexiconReadings {
public:
    // Skips entries with fewer than five fields or whose key is not a single code point; field 0
    // supplies pinyin and field 2 jyutping, each from its first word. BMP code points fill a
    // 65536-entry vector, others a hash map.
    explicit LexiconReadings(const CharLexicon &lexicon) : _bmp(0x10000)
    {
        const auto &entries = lexicon.entries();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            const QStringList &fields = it.value();
            if (fields.size() < 5)
                continue;
            const QString &key = it.key();
            const QList<uint> cps = key.toUcs4();
            if (cps.size() != 1)
                continue;
            Reading r;
            r.pinyin = pinyinOf(firstWord(fields.at(0)));
            r.jyutping = readSyllable(firstWord(fields.at(2)));
            if (cps.front() < 0x10000)
                _bmp[cps.front()] = r;
            else
                _astral[cps.front()] = r;
        }
    }
    // Code points the lexicon lacks read as a default Reading: BMP slots never filled hold one,
    // and astral misses return the static none.
    const Reading &of(char32_t cp) const
    {
        static const Reading none;
        if (cp < 0x10000)
            return _bmp[cp];
        const auto it = _astral.find(cp);
        return it == _astral.end() ? none : it->second;
    }

private:
    // The first non-empty space-separated word, or an empty view when the text has none.
    static QStringView firstWord(const QString &text)
    {
        for (QStringView word : QStringTokenizer(text, u' ', Qt::SkipEmptyParts))
            return word;
        return {};
    }
    std::vector<Reading> _bmp;
    std::unordered_map<char32_t, Reading> _astral;
};

// Code 0 closes every text and is reserved in each readings table for an empty Reading, so
// interned readings start at code 1 and no search table ever sets a bit for it.
constexpr quint16 kSeparator = 0;

// The syllables of one written reading ("chuáng qián míng yuè guāng"), when there is one
// per Han letter of the text; else nothing.
template <typename Read>
std::vector<Syllable> writtenSyllables(const QString &reading, qsizetype letters, Read &&read)
{
    std::vector<Syllable> out;
    if (reading.isEmpty())
        return out;
    // Example: "chuáng qián míng yuè guāng" with letters 5 gives five syllables; with letters 4
    // the fifth word returns empty at once, and with letters 6 the count check below clears the
    // result.
    for (QStringView word : QStringTokenizer(reading, u' ', Qt::SkipEmptyParts)) {
        if (qsizetype(out.size()) == letters)
            return {};
        out.push_back(read(word));
    }
    if (qsizetype(out.size()) != letters)
        out.clear();
    return out;
}

} // namespace

// ---- Segment ----

struct SoundIndex::Segment {
    // Position in the poem list of this segment's first record, and how many records follow it.
    qsizetype first = 0;
    qsizetype count = 0;
    // One code per Han letter of each text, each text closed by kSeparator, with one more
    // kSeparator after the last record.
    std::vector<quint16> codes;
    std::vector<quint32> starts; // 3 per record (title, author, lines), then the end
    std::vector<Reading> readings; // by local code while building; emptied once codes are global

    // Code range [start, end) of group g (title, author, lines) of the record at local; the end
    // counts the separators closing its texts, and for the last record's lines it is the final
    // entry of starts.
    std::pair<quint32, quint32> group(qsizetype local, int g) const
    {
        const size_t at = size_t(local) * 3 + size_t(g);
        return {starts[at], starts[at + 1]};
    }
    void build(const PoemList &poems, const LexiconReadings &lexicon);
    // Counts capacity rather than size, so reserved but unused space is included.
    qsizetype memoryBytes() const
    {
        return qsizetype(codes.capacity() * sizeof(quint16) + starts.capacity() * sizeof(quint32)
                         + readings.capacity() * sizeof(Reading));
    }
};

void SoundIndex::Segment::build(const PoemList &poems, const LexiconReadings &lexicon)
{
    // codeOf gives each distinct reading key its local code; lexiconCode caches the code of each
    // BMP letter read purely from the lexicon, so repeated letters skip the hash lookup.
    std::unordered_map<ReadingKey, quint16, ReadingKeyHash> codeOf;
    std::vector<quint16> lexiconCode(0x10000, 0); // 0: not yet interned
    // Slot 0 is the empty Reading behind kSeparator.
    readings.assign(1, Reading{});
    auto intern = [&](const Reading &r) -> quint16 {
        // A new key is offered the next index in readings as its code; a key already present keeps
        // its earlier code.
        const auto [it, inserted] = codeOf.try_emplace(keyOf(r), quint16(readings.size()));
        if (inserted) {
            if (readings.size() == 0xFFFF) { // never in practice: no room, read as nothing
                codeOf.erase(it);
                return kSeparator;
            }
            readings.push_back(r);
        }
        return it->second;
    };
    auto lexiconCodeOf = [&](char32_t cp) -> quint16 {
        // Astral letters are not cached, but try_emplace returns the same code for the same
        // reading each time.
        if (cp >= 0x10000)
            return intern(lexicon.of(cp));
        quint16 &code = lexiconCode[cp];
        if (code == 0)
            code = intern(lexicon.of(cp));
        return code;
    };
    // One text with its written readings (either may be empty), then a separator.
    auto append = [&](const QString &text, const QString *pinyin, const QString *jyutping) {
        const qsizetype letters = hanLetters(text);
        // A written reading is used only when it gives exactly one syllable per Han letter;
        // otherwise the vector is empty and that system falls back to the lexicon.
        const std::vector<Syllable> py
            = pinyin ? writtenSyllables(*pinyin, letters, pinyinOf) : std::vector<Syllable>();
        const std::vector<Syllable> jp
            = jyutping ? writtenSyllables(*jyutping, letters, readSyllable) : std::vector<Syllable>();
        size_t k = 0;
        forEachCodePoint(text, [&](char32_t cp) {
            if (!isHanLetter(cp))
                return;
            // With no usable written reading the cached lexicon code serves; otherwise the lexicon
            // reading is copied and only the systems with a written syllable are overwritten, so a
            // letter may pair written pinyin with lexicon jyutping.
            if (py.empty() && jp.empty()) {
                codes.push_back(lexiconCodeOf(cp));
            } else {
                Reading r = lexicon.of(cp);
                if (!py.empty())
                    r.pinyin = py[k];
                if (!jp.empty())
                    r.jyutping = jp[k];
                codes.push_back(intern(r));
            }
            // k counts Han letters only, matching the word order of py and jp, whose sizes equal
            // hanLetters(text), so py[k] and jp[k] stay in range.
            ++k;
        });
        codes.push_back(kSeparator);
    };
    // Three starts per record plus the closing one.
    starts.reserve(size_t(count) * 3 + 1);
    for (qsizetype i = first; i < first + count; ++i) {
        const Poem &poem = poems.at(i);
        // The poem keeps its readings as UTF-8; each line is decoded once, here.
        auto reading = [](const ReadingLines &list, qsizetype at) -> std::optional<QString> {
            if (at < list.size())
                return list.value(at);
            return std::nullopt;
        };
        auto appendRead = [&](const QString &text, qsizetype at) {
            const std::optional<QString> pinyin = reading(poem.pinyin, at);
            const std::optional<QString> jyutping = reading(poem.jyutping, at);
            append(text, pinyin ? &*pinyin : nullptr, jyutping ? &*jyutping : nullptr);
        };
        // Record layout: title start, title codes, author start, author codes, lines start, every
        // line's codes; reading row 0 belongs to the title, row line + 1 to each line, and the
        // author uses the lexicon alone.
        starts.push_back(quint32(codes.size()));
        appendRead(poem.titleSc, 0);
        starts.push_back(quint32(codes.size()));
        append(poem.authorSc, nullptr, nullptr);
        starts.push_back(quint32(codes.size()));
        for (qsizetype line = 0; line < poem.linesSc.size(); ++line)
            appendRead(poem.linesSc.at(line), line + 1);
    }
    starts.push_back(quint32(codes.size()));
    codes.push_back(kSeparator); // lets a scan look one code ahead of the last
    codes.shrink_to_fit();
    readings.shrink_to_fit();
}

// ---- Building ----

SoundIndex::SoundIndex() = default;
SoundIndex::~SoundIndex() = default;
SoundIndex::SoundIndex(SoundIndex &&) noexcept = default;
SoundIndex &SoundIndex::operator=(SoundIndex &&) noexcept = default;

SoundIndex SoundIndex::build(const PoemList &poems, const CharLexicon &lexicon,
                             qsizetype segmentRecords, QThreadPool *pool)
{
    SoundIndex index;
    // Kept for searchReference, which reads the poems and lexicon directly.
    index._poems = poems;
    index._lexicon = lexicon;
    // A size below 1 becomes 1. Example: 2500 poems with segmentRecords 1000 give segments at 0,
    // 1000 and 2000 holding 1000, 1000 and 500 records.
    segmentRecords = std::max<qsizetype>(1, segmentRecords);
    for (qsizetype first = 0; first < poems.size(); first += segmentRecords) {
        Segment segment;
        segment.first = first;
        segment.count = std::min(segmentRecords, poems.size() - first);
        index._segments.push_back(std::move(segment));
    }
    // Built once and only read by the segment builders while they run concurrently.
    const LexiconReadings readings(lexicon);
    // Applies work to every segment in place and blocks until all finish, on the given pool or
    // Qt's global one.
    auto run = [pool, &index](auto &&work) {
        if (pool)
            QtConcurrent::blockingMap(pool, index._segments, work);
        else
            QtConcurrent::blockingMap(index._segments, work);
    };
    run([&poems, &readings](Segment &segment) { segment.build(poems, readings); });
    // One table of readings for the corpus, so that a query looks at each reading once.
    std::unordered_map<ReadingKey, quint16, ReadingKeyHash> global;
    // Global code 0 is again the empty Reading. The merge runs serially in segment order, so
    // global codes follow first appearance across segments and do not depend on thread timing.
    index._readings.assign(1, Reading{});
    std::vector<std::vector<quint16>> remaps(index._segments.size());
    for (size_t k = 0; k < index._segments.size(); ++k) {
        const std::vector<Reading> &local = index._segments[k].readings;
        std::vector<quint16> &remap = remaps[k];
        // Local code 0, and any reading that finds no room in the global table, map to kSeparator,
        // so those letters become separators in the codes.
        remap.assign(local.size(), kSeparator);
        for (size_t c = 1; c < local.size(); ++c) {
            const auto [it, inserted] = global.try_emplace(keyOf(local[c]), quint16(index._readings.size()));
            if (inserted) {
                if (index._readings.size() == 0xFFFF) { // never in practice: read as nothing
                    global.erase(it);
                    continue;
                }
                index._readings.push_back(local[c]);
            }
            remap[c] = it->second;
        }
    }
    run([&index, &remaps](Segment &segment) {
        // blockingMap passes each element of _segments by reference, so its offset from data()
        // selects its remap row.
        const std::vector<quint16> &remap = remaps[size_t(&segment - index._segments.data())];
        for (quint16 &code : segment.codes)
            code = remap[code];
        // The local table is no longer needed once every code is global.
        segment.readings = {};
    });
    return index;
}

// Bytes of code data in use, including each segment's trailing separator.
qsizetype SoundIndex::codeBytes() const
{
    qsizetype bytes = 0;
    for (const Segment &s : _segments)
        bytes += qsizetype(s.codes.size() * sizeof(quint16));
    return bytes;
}

qsizetype SoundIndex::memoryBytes() const
{
    qsizetype bytes = qsizetype(_readings.capacity() * sizeof(Reading));
    for (const Segment &s : _segments)
        bytes += s.memoryBytes();
    return bytes;
}

// ---- Searching ----

namespace {

// The order matches the three starts each record stores, so a group number is also an offset into
// starts.
enum Group { TitleGroup = 0, AuthorGroup = 1, LinesGroup = 2 };

// The lines group is in scope only under All; Title and Author each admit just their own group.
bool inScope(SoundIndex::Scope scope, int g)
{
    return scope == SoundIndex::Scope::All || (scope == SoundIndex::Scope::Title && g == TitleGroup)
        || (scope == SoundIndex::Scope::Author && g == AuthorGroup);
}

// The score of a match that starts a group (`atStart`) and, for a title, covers it all.
qint32 scoreOf(SoundIndex::Scope scope, int g, bool atStart, bool wholeTitle)
{
    // Every title score exceeds every author score, which exceeds every line score; a line match
    // counts as at its start only at the first letter of the first line.
    switch (g) {
    case TitleGroup:
        return atStart && wholeTitle ? 100 : 85;
    case AuthorGroup:
        return scope == SoundIndex::Scope::Author ? 80 : 65;
    default:
        return atStart ? 55 : 35;
    }
}

const Syllable &syllableOf(const Reading &r, SoundPattern::System system)
{
    return system == SoundPattern::System::Pinyin ? r.pinyin : r.jyutping;
}

} // namespace

SearchResult SoundIndex::search(const SoundQuery &query, Scope scope, const Accept &accept,
                                const std::atomic<bool> *cancel) const
{
    SearchResult result;
    if (query.isEmpty())
        return result;
    // Masks are quint8 with one bit per pattern, so only the first eight patterns are searched.
    const size_t patterns = std::min<size_t>(query.patterns.size(), 8);
    // Per reading: which patterns may start with it, and which may go on with it after a
    // first syllable of L letters (second[L]). Most positions fail the first table; most
    // of the rest fail the second, so match() runs rarely.
    const size_t readingCount = _readings.size();
    std::vector<quint8> first(readingCount, 0);
    std::array<std::vector<quint8>, Syllable::kMaxLetters + 1> second;
    for (size_t p = 0; p < patterns; ++p) {
        const SoundPattern &pattern = query.patterns[p];
        const qsizetype m = pattern.letters.size();
        // Code 0 is skipped in every table, so its bits stay clear and no candidate starts on a
        // separator.
        for (size_t c = 1; c < readingCount; ++c)
            if (pattern.canStartWith(syllableOf(_readings[c], pattern.system)))
                first[c] |= quint8(1u << p);
        // Tables exist only for first-syllable lengths that leave letters over; Initials patterns
        // take one letter per syllable, so only second[1] applies to them.
        for (qsizetype length = 1; length <= Syllable::kMaxLetters && length < m; ++length) {
            if (pattern.mode == SoundPattern::Mode::Initials && length > 1)
                break;
            std::vector<quint8> &table = second[size_t(length)];
            table.resize(readingCount, 0);
            const QByteArrayView rest = QByteArrayView(pattern.letters).sliced(length);
            for (size_t c = 1; c < readingCount; ++c) {
                const Syllable &syllable = syllableOf(_readings[c], pattern.system);
                if (syllable.length == 0)
                    continue;
                // A prefix test: for letters "mingyue" after a 4-letter first syllable, rest is
                // "yue", and readings spelled "yue" or "yu" both set the bit; match() does the
                // exact test.
                const qsizetype n = pattern.mode == SoundPattern::Mode::Initials
                    ? 1
                    : std::min<qsizetype>(syllable.length, rest.size());
                if (QByteArrayView(syllable.letters, n) == rest.first(n))
                    table[c] |= quint8(1u << p);
            }
        }
    }
    // A table-only filter before the exact one: may a pattern start here and, when its
    // first syllable leaves letters over, go on with the next code (for some length)?
    std::vector<quint8> early(readingCount, 0), follow(readingCount, 0);
    for (size_t p = 0; p < patterns; ++p) {
        const SoundPattern &pattern = query.patterns[p];
        const quint8 bit = quint8(1u << p);
        std::array<bool, Syllable::kMaxLetters + 1> lengths{};
        // early marks readings whose syllable may use up the whole pattern; lengths collects the
        // letter counts the other starting readings leave over.
        for (size_t c = 1; c < readingCount; ++c) {
            if (!(first[c] & bit))
                continue;
            const qsizetype used = pattern.mode == SoundPattern::Mode::Initials
                ? 1
                : syllableOf(_readings[c], pattern.system).length;
            if (used >= pattern.letters.size())
                early[c] |= bit;
            else
                lengths[size_t(used)] = true;
        }
        // A first syllable after which no reading can follow starts nothing.
        std::array<bool, Syllable::kMaxLetters + 1> followed{};
        // follow is the union over all those lengths, so it only narrows candidates; continues()
        // later checks the actual length of the syllable at hand.
        for (size_t length = 1; length < lengths.size(); ++length)
            if (lengths[length] && !second[length].empty())
                for (size_t c = 1; c < readingCount; ++c)
                    if (second[length][c] & bit) {
                        follow[c] |= bit;
                        followed[length] = true;
                    }
        // Starting readings whose first-syllable length no reading can continue are dropped from
        // first.
        for (size_t c = 1; c < readingCount; ++c) {
            if (!(first[c] & bit) || (early[c] & bit))
                continue;
            const qsizetype used = pattern.mode == SoundPattern::Mode::Initials
                ? 1
                : syllableOf(_readings[c], pattern.system).length;
            if (!followed[size_t(used)])
                first[c] &= quint8(~bit);
        }
    }
    // Keeps the patterns in mask that either end within code's syllable or whose table for that
    // syllable's letter count admits next.
    auto continues = [&](quint8 mask, quint16 code, quint16 next) -> quint8 {
        quint8 passing = 0;
        for (size_t p = 0; p < patterns; ++p) {
            if (!(mask >> p & 1))
                continue;
            const SoundPattern &pattern = query.patterns[p];
            const qsizetype used = pattern.mode == SoundPattern::Mode::Initials
                ? 1
                : syllableOf(_readings[code], pattern.system).length;
            if (used >= pattern.letters.size() || (second[size_t(used)][next] >> p & 1))
                passing |= quint8(1u << p);
        }
        return passing;
    };

    // Cancellation is checked at each segment and every 4096 candidate positions; a cancelled
    // search returns the results found so far.
    for (const Segment &s : _segments) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return result;
        const quint16 *codes = s.codes.data();
        // count stops before the trailing separator, so the scan never starts on that extra code.
        const quint32 count = s.starts.back();
        const quint8 *starts = first.data();
        const quint8 *ends = early.data();
        const quint8 *next = follow.data();
        // local only moves forward, because at only increases within a segment.
        qsizetype local = 0; // the record holding `at`
        quint32 at = 0;
        quint32 sinceCheck = 0;
        while (at < count) {
            // Skip, four codes at a time, the places where no pattern can start.
            while (at + 4 <= count
                   && !(starts[codes[at]] | starts[codes[at + 1]] | starts[codes[at + 2]] | starts[codes[at + 3]]))
                at += 4;
            // Finishes one code at a time and stops on a code where some pattern may start.
            while (at < count && !starts[codes[at]])
                ++at;
            if (at >= count)
                break;
            if (++sinceCheck == (1u << 12)) {
                sinceCheck = 0;
                if (cancel && cancel->load(std::memory_order_relaxed))
                    return result;
            }
            const quint16 code = codes[at];
            // Cheap filter: a pattern starting here must end in this syllable or list the next
            // code among its possible followers for some length.
            if (!(starts[code] & (ends[code] | next[codes[at + 1]]))) {
                ++at;
                continue;
            }
            const quint8 mask = continues(starts[codes[at]], codes[at], codes[at + 1]);
            if (!mask) {
                ++at;
                continue;
            }
            // starts[(local + 1) * 3] is the next record's title start, or the closing entry after
            // the last record.
            while (s.starts[size_t(local + 1) * 3] <= at)
                ++local;
            // At or past the lines start is the lines group, else at or past the author start is
            // author, else title.
            const int g = at >= s.starts[size_t(local) * 3 + 2] ? LinesGroup
                : at >= s.starts[size_t(local) * 3 + 1]         ? AuthorGroup
                                                                : TitleGroup;
            if (!inScope(scope, g)) {
                ++at;
                continue;
            }
            // match sees only the syllables from at to the group's end, separators included.
            const auto [begin, end] = s.group(local, g);
            qint32 best = 0;
            for (size_t p = 0; p < patterns; ++p) {
                if (!(mask >> p & 1))
                    continue;
                const SoundPattern &pattern = query.patterns[p];
                qsizetype used = 0;
                const SoundPattern::Match m = pattern.match(
                    qsizetype(end - at),
                    [&](qsizetype k) -> const Syllable & {
                        return syllableOf(_readings[codes[at + quint32(k)]], pattern.system);
                    },
                    &used);
                if (m == SoundPattern::Match::None)
                    continue;
                // A whole-pattern match whose next code is the separator closing the text; scoreOf
                // uses this only for titles.
                const bool wholeTitle = m == SoundPattern::Match::Whole && codes[at + quint32(used)] == kSeparator;
                best = std::max(best, scoreOf(scope, g, at == begin, wholeTitle));
            }
            if (!best) {
                ++at;
                continue;
            }
            // Groups lie in rank order and only a group's first place scores more than its
            // later ones, so a record's first match is its best.
            const qsizetype index = s.first + local;
            if (accept(index))
                result.push_back({qint32(index), best});
            // After a record's first scored match, whether accept takes it or not, the scan jumps
            // to the next record, so each record appears at most once and results come in index
            // order.
            at = s.starts[size_t(local + 1) * 3];
        }
    }
    return result;
}

SearchResult SoundIndex::searchReference(const SoundQuery &query, Scope scope,
                                         const Accept &accept) const
{
    SearchResult result;
    if (query.isEmpty())
        return result;
    // The syllables of one text, from the poem's reading when it reads the text letter for
    // letter, else from the lexicon.
    auto syllables = [this](const QString &text, const ReadingLines &written, qsizetype at,
                            SoundPattern::System system) {
        // Uses the written row at at only when its word count equals the number of characters that
        // take a syllable; otherwise each character is spelled from its lexicon pinyin, or the
        // first word of its lexicon jyutping.
        const bool pinyin = system == SoundPattern::System::Pinyin;
        QList<Syllable> out;
        const QStringList chars = PoemReadings::characters(text);
        QStringList words;
        if (at >= 0 && at < written.size())
            words = written.at(at).split(u' ', Qt::SkipEmptyParts);
        qsizetype han = 0;
        for (const QString &ch : chars)
            han += PoemReadings::takesSyllable(ch) ? 1 : 0;
        const bool own = words.size() == han;
        qsizetype k = 0;
        for (const QString &ch : chars) {
            if (!PoemReadings::takesSyllable(ch))
                continue;
            // The lookup key is the character's first code point: two units when it begins with a
            // high surrogate.
            const CharAnnotation a = _lexicon.lookup(ch.left(QChar::isHighSurrogate(ch.at(0).unicode()) ? 2 : 1));
            const QString spelled = own ? words.at(k) : (pinyin ? a.pinyin : a.jyutping.section(u' ', 0, 0));
            out.append(pinyin ? pinyinOf(spelled) : readSyllable(spelled));
            ++k;
        }
        return out;
    };
    // Each accepted poem is scored from its text; unlike search, every pattern in the query is
    // tried, and the record keeps the best score across them.
    for (qsizetype index = 0; index < _poems.size(); ++index) {
        if (!accept(index))
            continue;
        const Poem &poem = _poems.at(index);
        qint32 best = 0;
        for (const SoundPattern &pattern : query.patterns) {
            // One syllable list per text of group g: the title with row 0, the author from the
            // lexicon only, each line with row line + 1.
            auto texts = [&](int g) {
                QList<QList<Syllable>> out;
                if (g == TitleGroup)
                    out.append(syllables(poem.titleSc, pattern.system == SoundPattern::System::Pinyin ? poem.pinyin : poem.jyutping, 0, pattern.system));
                else if (g == AuthorGroup)
                    out.append(syllables(poem.authorSc, {}, -1, pattern.system));
                else
                    for (qsizetype line = 0; line < poem.linesSc.size(); ++line)
                        out.append(syllables(poem.linesSc.at(line),
                                             pattern.system == SoundPattern::System::Pinyin ? poem.pinyin : poem.jyutping,
                                             line + 1, pattern.system));
                return out;
            };
            for (int g = TitleGroup; g <= LinesGroup; ++g) {
                if (!inScope(scope, g))
                    continue;
                const QList<QList<Syllable>> lines = texts(g);
                qint32 groupBest = 0;
                for (qsizetype l = 0; l < lines.size(); ++l) {
                    const QList<Syllable> &line = lines.at(l);
                    // Every syllable of every text is tried as a start, and the group keeps its
                    // highest score.
                    for (qsizetype start = 0; start < line.size(); ++start) {
                        qsizetype used = 0;
                        const SoundPattern::Match m = pattern.match(
                            line.size() - start, [&](qsizetype k) -> const Syllable & { return line.at(start + k); },
                            &used);
                        if (m == SoundPattern::Match::None)
                            continue;
                        const bool wholeTitle = m == SoundPattern::Match::Whole && start + used == line.size();
                        // At start means the group's first text at its first syllable, as search
                        // means the group's first code.
                        groupBest = std::max(groupBest, scoreOf(scope, g, l == 0 && start == 0, wholeTitle));
                    }
                }
                if (groupBest) {
                    best = std::max(best, groupBest);
                    // Each group's scores exceed the next group's, so the first group that matches
                    // already holds this pattern's best.
                    break;
                }
            }
        }
        if (best)
            result.push_back({qint32(index), best});
    }
    return result;
}

} // namespace verso
