/*
 * Builds and queries the full-text search index over the poem corpus. The corpus is split into
 * segments that are built in parallel on a pool. Each segment writes every poem's title, author
 * and line fields as lower-cased UTF-8 into one buffer, then builds per-character posting lists
 * for the title, author and lines groups. A search intersects the lists of the query's characters
 * to get candidates, confirms multi-character queries with memmem, scores each hit by group and
 * match kind, and concatenates score buckets. Sound and script-folded searches add hits one point
 * lower.
 */
#include "core/state/search_index.h"

#include <QSet>

#include "core/models/char_lexicon.h"
#include "core/models/locale_item.h"
#include "core/state/script_fold.h"
#include "core/state/sound_index.h"

#include <QStringEncoder>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <unordered_map>

namespace verso {

namespace {

// 0xFF never occurs in UTF-8 produced from a QString, so a query can never match across the
// separator that ends a stored field.
constexpr char Separator = char(0xFF);
const QString FullWidthComma = QStringLiteral("，");

enum Scope { ScopeAll = 0, ScopeTitle = 1, ScopeAuthor = 2 };

// Any scope string other than "title" or "author", including an empty one, searches all groups.
int scopeOf(const QString &scope)
{
    if (scope == QLatin1String("title"))
        return ScopeTitle;
    if (scope == QLatin1String("author"))
        return ScopeAuthor;
    return ScopeAll;
}

// Writes lower-cased UTF-8 into a growing byte buffer.
class BufferWriter {
public:
    // Writes at its own position inside the referenced buffer and grows the buffer ahead of need;
    // finish trims the buffer to the bytes actually written.
    explicit BufferWriter(QByteArray &buffer) : _buffer(buffer) {}

    qint64 position() const { return _position; }
    // Lets a caller drop the bytes it just wrote, as buildText does when a field equals an earlier
    // one.
    void rewind(qint64 position) { _position = position; }

    void appendLowered(QStringView text)
    {
        if (text.isEmpty())
            return;
        const QString lower = text.toString().toLower();
        // Reserves three bytes per UTF-16 unit, the most UTF-8 needs for one unit, so the encoder
        // cannot write past the buffer.
        reserve(lower.size() * 3);
        char *begin = _buffer.data() + _position;
        char *end = _encoder.appendToBuffer(begin, lower);
        _position += end - begin;
    }
    void appendBytes(const char *bytes, qsizetype length)
    {
        reserve(length);
        std::memcpy(_buffer.data() + _position, bytes, size_t(length));
        _position += length;
    }
    void finish()
    {
        _buffer.resize(_position);
        _buffer.squeeze();
    }

private:
    void reserve(qsizetype extra)
    {
        if (_position + extra <= _buffer.size())
            return;
        // Grows by at least half the current size, so repeated appends take amortized linear time;
        // e.g. a 1000-byte buffer that is full and needs 10 more bytes becomes 1500.
        _buffer.resize(std::max<qsizetype>(_position + extra, _buffer.size() + _buffer.size() / 2));
    }

    QByteArray &_buffer;
    qint64 _position = 0;
    QStringEncoder _encoder{QStringEncoder::Utf8};
};

// Hands out ids in order of first appearance: 0 for the first distinct value, 1 for the next, and
// so on; a repeated value gets its earlier id back.
qint32 intern(QHash<QString, qint32> &dictionary, const QString &value)
{
    auto it = dictionary.constFind(value);
    if (it != dictionary.constEnd())
        return *it;
    const qint32 id = qint32(dictionary.size());
    dictionary.insert(value, id);
    return id;
}

// -1: the filter is off; -2: the value names no poem, so nothing passes.
qint32 filterId(const QHash<QString, qint32> &dictionary, const std::optional<QString> &value)
{
    if (!value)
        return -1;
    // -2 never equals a stored id, since ids start at 0, so a filter on an unknown value lets no
    // poem through.
    return dictionary.value(*value, -2);
}

bool startsWith(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size()
        && std::memcmp(text.data(), prefix.data(), size_t(prefix.size())) == 0;
}

bool equals(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

// Returns the first occurrence of the needle in the range, or null when the range is shorter than
// the needle or does not contain it.
const char *find(const char *haystack, qsizetype length, QByteArrayView needle)
{
    if (length < needle.size())
        return nullptr;
    return static_cast<const char *>(
        memmem(haystack, size_t(length), needle.data(), size_t(needle.size())));
}

// The six scores in rank order; a result lists its hits bucket by bucket.
constexpr std::array<qint32, 6> kScores = {100, 85, 80, 65, 55, 35};

// Maps a score to its rank bucket; a score not in kScores falls into the last bucket.
size_t bucketOf(qint32 score)
{
    for (size_t s = 0; s < kScores.size(); ++s)
        if (kScores[s] == score)
            return s;
    return kScores.size() - 1;
}

// One character of lower-cased UTF-8, read the same way from the text and from a query:
// a lead byte with its continuation bytes gives its code point; any other byte stands for
// itself above the Unicode range. Returns the length read.
int readUnit(const unsigned char *p, const unsigned char *end, quint32 *unit)
{
    const unsigned char b = *p;
    // The lead byte sets the length: below 0x80 gives 1, a continuation byte gives 0, 110xxxxx
    // gives 2, 1110xxxx gives 3, 11110xxx gives 4, and anything else gives 0.
    int length = b < 0x80 ? 1 : b < 0xC0 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 0;
    if (length > 1) {
        // A sequence cut off by the range end, or with a byte that is not a continuation byte, is
        // treated as invalid and goes to the default case.
        if (end - p < length)
            length = 0;
        for (int i = 1; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                length = 0;
    }
    switch (length) {
    case 1:
        *unit = b;
        return 1;
    case 2:
        *unit = quint32(b & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    case 3:
        *unit = quint32(b & 0x0F) << 12 | quint32(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        return 3;
    case 4:
        *unit = quint32(b & 0x07) << 18 | quint32(p[1] & 0x3F) << 12 | quint32(p[2] & 0x3F) << 6
            | (p[3] & 0x3F);
        return 4;
    default:
        *unit = 0x110000u + b;
        return 1;
    }
}

constexpr quint32 kSeparatorUnit = 0x110000u + 0xFF;

// Groups follow their stored order within a record (titles, then authors, then lines), which is
// also their score rank.
enum Group { TitleGroup = 0, AuthorGroup = 1, LinesGroup = 2, GroupCount = 3 };

} // namespace

// ---- Segment ----

struct SearchIndex::Segment {
    struct Field {
        quint32 offset = 0; // from the record's start
        quint32 length = 0;
    };
    struct Record {
        quint32 authorsOffset = 0; // first byte of the author group, from the record's start
        quint32 linesOffset = 0;   // first byte of the lines group
        Field titleSc, titleTw, titleHk, authorSc, authorTc, linesSc, linesTw;
    };
    // The poems of one group holding a character: `count` positions, stored sparse (16-bit
    // positions from `offset` in `sparse`) or dense (a bitmap from word `offset` in `dense`).
    struct List {
        quint32 offset = 0;
        quint32 count = 0;
    };

    qsizetype first = 0; // corpus index of the first record
    qsizetype count = 0;
    QByteArray buffer;
    // Holds one entry per record plus a final one, so record i spans starts[i] up to starts[i+1].
    std::vector<quint32> starts; // record starts, plus the buffer's end
    std::vector<Record> records;
    std::vector<quint32> unitKeys;                        // sorted characters
    std::vector<std::array<List, GroupCount>> unitLists; // parallel to unitKeys
    // Sparse positions are quint16, so a segment's local record numbers must stay below 65536 to
    // fit.
    std::vector<quint16> sparse;
    std::vector<quint64> dense;
    // Total bytes of each group across the segment; textCost uses it to estimate the confirm cost
    // per candidate.
    std::array<qint64, GroupCount> groupBytes{};

    bool isDense(const List &list) const { return list.count > quint32(denseThreshold()); }
    // A list turns dense when it holds more than max(16, words*4) poems, where words =
    // ceil(count/64). For 4096 records that is 256 poems, where a 64-word bitmap (512 bytes)
    // equals 256 16-bit positions (512 bytes).
    qsizetype denseThreshold() const { return std::max<qsizetype>(16, (count + 63) / 64 * 4); }
    const char *record(qsizetype local) const { return buffer.constData() + starts[size_t(local)]; }
    QByteArrayView field(qsizetype local, Field f) const
    {
        return QByteArrayView(record(local) + f.offset, f.length);
    }
    // Byte range of one group of a record.
    std::pair<const char *, const char *> group(qsizetype local, int g) const
    {
        const Record &r = records[size_t(local)];
        const char *begin = record(local);
        // The title group runs from the record start to authorsOffset, the author group up to
        // linesOffset, and the lines group up to the next record's start, separators included.
        switch (g) {
        case TitleGroup:
            return {begin, begin + r.authorsOffset};
        case AuthorGroup:
            return {begin + r.authorsOffset, begin + r.linesOffset};
        default:
            return {begin + r.linesOffset, buffer.constData() + starts[size_t(local) + 1]};
        }
    }
    const std::array<List, GroupCount> *lists(quint32 unit) const
    {
        // Binary search over the sorted keys; returns null when no group of the segment holds the
        // character.
        const auto it = std::lower_bound(unitKeys.begin(), unitKeys.end(), unit);
        if (it == unitKeys.end() || *it != unit)
            return nullptr;
        return &unitLists[size_t(it - unitKeys.begin())];
    }
    void buildText(const PoemList &poems);
    void buildPostings();
    qsizetype memoryBytes() const
    {
        return buffer.capacity() + qsizetype(starts.capacity() * sizeof(quint32))
            + qsizetype(records.capacity() * sizeof(Record)) + postingBytes();
    }
    qsizetype postingBytes() const
    {
        return qsizetype(unitKeys.capacity() * sizeof(quint32)
                         + unitLists.capacity() * sizeof(unitLists[0])
                         + sparse.capacity() * sizeof(quint16) + dense.capacity() * sizeof(quint64));
    }
};

// Writes each record's seven Record fields in group order. Each field is followed by one separator
// byte unless it duplicated an earlier field of the same group. Offsets are kept relative to the
// record start.
void SearchIndex::Segment::buildText(const PoemList &poems)
{
    starts.reserve(size_t(count) + 1);
    records.reserve(size_t(count));
    BufferWriter writer(buffer);
    for (qsizetype i = first; i < first + count; ++i) {
        const Poem &poem = poems.at(i);
        const qint64 start = writer.position();
        starts.push_back(quint32(start));
        Record record;
        // Holds the fields stored so far in the current group. It is reset between groups, so
        // sharing happens only within a group and group byte ranges never overlap.
        std::array<Field, 3> stored{};
        int storedCount = 0;
        // Appends one field of a group, sharing the bytes of an equal earlier field.
        auto addField = [&](auto &&write) {
            const qint64 begin = writer.position();
            write();
            const Field field{quint32(begin - start), quint32(writer.position() - begin)};
            const QByteArrayView bytes(buffer.constData() + begin, field.length);
            for (int k = 0; k < storedCount; ++k) {
                const Field &earlier = stored[size_t(k)];
                if (equals(QByteArrayView(buffer.constData() + start + earlier.offset, earlier.length),
                           bytes)) {
                    // An equal field reuses the earlier bytes: the new copy is rewound and no
                    // separator is written, so e.g. a Taiwan title equal to the Simplified one
                    // costs no bytes.
                    writer.rewind(begin);
                    return earlier;
                }
            }
            writer.appendBytes(&Separator, 1);
            stored[size_t(storedCount++)] = field;
            return field;
        };
        // The returned writers capture their argument by reference, so each must run while that
        // argument still exists; addField calls it at once.
        auto text = [&](const QString &value) { return [&writer, &value] { writer.appendLowered(value); }; };
        auto lines = [&](const QStringList &value) {
            return [&writer, &value] {
                for (qsizetype k = 0; k < value.size(); ++k) {
                    if (k > 0)
                        writer.appendLowered(FullWidthComma);
                    writer.appendLowered(value.at(k));
                }
            };
        };

        record.titleSc = addField(text(poem.titleSc));
        record.titleTw = addField(text(poem.titleTw));
        record.titleHk = addField(text(poem.titleHk));
        // Taken after the last title field's separator, so the title group ends exactly where the
        // author group begins.
        record.authorsOffset = quint32(writer.position() - start);
        storedCount = 0;
        record.authorSc = addField(text(poem.authorSc));
        record.authorTc = addField(text(poem.authorTc));
        record.linesOffset = quint32(writer.position() - start);
        storedCount = 0;
        record.linesSc = addField(lines(poem.linesSc));
        record.linesTw = addField(lines(poem.linesTw));
        records.push_back(record);
    }
    // The final start marks the buffer end, which group() needs for the last record's lines.
    starts.push_back(quint32(writer.position()));
    writer.finish();
}

// Runs two walks over the text. The first counts, per character and group, how many records hold
// it. After the lists are laid out by sorted character, the second walk fills sparse positions or
// dense bits. Both walks visit each (character, group, record) once, so the fill matches the
// counts.
void SearchIndex::Segment::buildPostings()
{
    // Characters get dense numbers in order of appearance: a table for the Basic
    // Multilingual Plane, a map for the rest.
    constexpr quint32 None = ~0u;
    // A direct table serves code points below 0x10000, which covers most Han characters without
    // hashing; higher code points and invalid-byte units go through the map.
    std::vector<quint32> bmp(0x10000, None);
    std::unordered_map<quint32, quint32> other;
    std::vector<quint32> keys;
    auto numberOf = [&](quint32 unit) -> quint32 {
        quint32 *slot = nullptr;
        if (unit < 0x10000) {
            slot = &bmp[unit];
        } else {
            auto [it, inserted] = other.try_emplace(unit, None);
            slot = &it->second;
        }
        if (*slot == None) {
            *slot = quint32(keys.size());
            keys.push_back(unit);
        }
        return *slot;
    };
    // Walks every (record, group, character) once per record and group.
    std::vector<std::array<quint32, GroupCount>> seen; // last record + 1
    auto walk = [&](auto &&visit) {
        // Resetting seen lets the second walk deduplicate afresh; the keys already exist from the
        // first walk, so the numbering repeats.
        seen.assign(keys.size(), {});
        for (qsizetype local = 0; local < count; ++local)
            for (int g = 0; g < GroupCount; ++g) {
                auto [begin, end] = group(local, g);
                const auto *p = reinterpret_cast<const unsigned char *>(begin);
                const auto *stop = reinterpret_cast<const unsigned char *>(end);
                while (p < stop) {
                    quint32 unit = 0;
                    p += readUnit(p, stop, &unit);
                    if (unit == kSeparatorUnit)
                        continue;
                    const quint32 number = numberOf(unit);
                    // A character first met in this walk gets a new number past the end of seen,
                    // so seen grows to the key count.
                    if (number >= seen.size())
                        seen.resize(keys.size());
                    quint32 &last = seen[number][size_t(g)];
                    // Storing local + 1 keeps 0 free to mean "not seen", which tells record 0
                    // apart from the reset value.
                    if (last == quint32(local) + 1)
                        continue;
                    last = quint32(local) + 1;
                    visit(number, g, quint32(local));
                }
            }
    };
    std::vector<std::array<quint32, GroupCount>> counts;
    walk([&](quint32 number, int g, quint32) {
        if (number >= counts.size())
            counts.resize(keys.size());
        ++counts[number][size_t(g)];
    });
    // Gives counts one row per character, so later indexing by number needs no bounds checks.
    counts.resize(keys.size());

    // Lay the lists out in the order of the sorted characters.
    std::vector<quint32> order(keys.size());
    for (quint32 i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting the numbers by code point lets lists() binary-search unitKeys, while the numbers
    // themselves keep first-appearance order.
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return keys[a] < keys[b]; });
    unitKeys.resize(keys.size());
    unitLists.resize(keys.size());
    std::vector<quint32> slotOf(keys.size());
    const qsizetype words = (count + 63) / 64;
    size_t sparseSize = 0, denseSize = 0;
    for (size_t slot = 0; slot < order.size(); ++slot) {
        const quint32 number = order[slot];
        slotOf[number] = quint32(slot);
        unitKeys[slot] = keys[number];
        for (int g = 0; g < GroupCount; ++g) {
            List &list = unitLists[slot][size_t(g)];
            list.count = counts[number][size_t(g)];
            // Offsets are handed out in sorted-character order: a sparse list takes count slots
            // and a dense list takes a whole bitmap of words.
            if (isDense(list)) {
                list.offset = quint32(denseSize);
                denseSize += size_t(words);
            } else {
                list.offset = quint32(sparseSize);
                sparseSize += list.count;
            }
        }
    }
    sparse.assign(sparseSize, 0);
    dense.assign(denseSize, 0);
    std::vector<std::array<quint32, GroupCount>> filled(keys.size());
    // Records are walked in ascending order, so each sparse list fills in increasing position
    // order, which the lower_bound intersection in searchText relies on.
    walk([&](quint32 number, int g, quint32 local) {
        const List &list = unitLists[slotOf[number]][size_t(g)];
        if (isDense(list))
            dense[list.offset + local / 64] |= quint64(1) << (local % 64);
        else
            sparse[list.offset + filled[number][size_t(g)]++] = quint16(local);
    });
    // Sums each group's byte span, separators included, for textCost's average bytes per record.
    for (qsizetype local = 0; local < count; ++local)
        for (int g = 0; g < GroupCount; ++g) {
            auto [begin, end] = group(local, g);
            groupBytes[size_t(g)] += end - begin;
        }
}

// ---- Building ----

namespace {

// The pool that builds segments leaves a core to the rest of the process (the UI thread
// keeps painting).
QThreadPool &buildPool()
{
    static QThreadPool pool;
    // The cap is set once, on first use, by a function-local static initializer, which runs only
    // once even with concurrent callers.
    static const bool sized = [] {
        // Leaves two cores free but keeps at least one thread; e.g. 8 ideal threads give 6
        // builders.
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 2));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

} // namespace

SearchIndex::SearchIndex() = default;
SearchIndex::~SearchIndex() = default;
SearchIndex::SearchIndex(SearchIndex &&) noexcept = default;
SearchIndex &SearchIndex::operator=(SearchIndex &&) noexcept = default;

const SearchIndex::Segment &SearchIndex::segmentOf(qsizetype index) const
{
    // Every segment holds _segmentRecords records except possibly the last, so division finds the
    // segment; e.g. index 9000 with 4096 per segment is segment 2.
    return _segments[size_t(index / _segmentRecords)];
}

QFuture<void> SearchIndex::startSegments()
{
    _segments.clear();
    const qsizetype count = _poems.size();
    for (qsizetype first = 0; first < count; first += _segmentRecords) {
        Segment segment;
        segment.first = first;
        segment.count = std::min(_segmentRecords, count - first);
        _segments.push_back(std::move(segment));
    }
    // Captures the corpus by pointer; each segment reads only its own records and writes only
    // itself, so segments build in parallel without locks.
    auto buildSegment = [poems = &_poems](Segment &segment) {
        segment.buildText(*poems);
        segment.buildPostings();
    };
    _browseOnly = false;
    // The map works in place on _segments, so the vector must not change size until the future
    // finishes.
    return QtConcurrent::map(&buildPool(), _segments, buildSegment);
}

void SearchIndex::addFilters()
{
    const qsizetype count = _poems.size();
    for (auto *ids : {&_dynastyIds, &_themeIds, &_emotionIds, &_authorIds})
        ids->reserve(size_t(count));
    for (const Poem &poem : _poems) {
        _dynastyIds.push_back(intern(_dynastyDict, poem.dynastySc));
        _themeIds.push_back(intern(_themeDict, poem.theme));
        _emotionIds.push_back(intern(_emotionDict, poem.emotion));
        _authorIds.push_back(intern(_authorDict, poem.authorSc));
    }
    _slugs = PoemSlugIndex(_poems);
    // Clears _idsUnique at the first repeated id and stops scanning there.
    QSet<QString> ids;
    ids.reserve(count);
    for (const Poem &poem : _poems) {
        const qsizetype before = ids.size();
        ids.insert(poem.id);
        if (ids.size() == before) {
            _idsUnique = false;
            break;
        }
    }
}

SearchIndex SearchIndex::build(const PoemList &poems, qsizetype segmentRecords)
{
    SearchIndex index;
    index._poems = poems;
    // Clamps the segment size to 1..kSegmentRecords; 0 or a negative value gives one record per
    // segment.
    index._segmentRecords = std::clamp<qsizetype>(segmentRecords, 1, kSegmentRecords);
    // The calling thread interns the filter values while the pool builds the segments.
    QFuture<void> segments = index.startSegments();
    index.addFilters();
    // Waits before returning: until the map finishes, the pool still works on elements of this
    // index's segment vector.
    segments.waitForFinished();
    return index;
}

SearchIndex SearchIndex::buildBrowse(const PoemList &poems)
{
    SearchIndex index;
    index._poems = poems;
    // A browse index has filters and slug look-up but no segments, so only empty-query listing
    // works and text searches return nothing.
    index._browseOnly = true;
    index.addFilters();
    return index;
}

// Upgrades a browse index: it starts the segment builds, copies the filter ids, dictionaries and
// slug index meanwhile, waits, then adds the sound and script tables.
SearchIndex SearchIndex::completed(const SearchIndex &browse, const CharLexicon &lexicon)
{
    SearchIndex index;
    index._poems = browse._poems;
    index._segmentRecords = browse._segmentRecords;
    QFuture<void> segments = index.startSegments();
    index._dynastyIds = browse._dynastyIds;
    index._themeIds = browse._themeIds;
    index._emotionIds = browse._emotionIds;
    index._authorIds = browse._authorIds;
    index._dynastyDict = browse._dynastyDict;
    index._themeDict = browse._themeDict;
    index._emotionDict = browse._emotionDict;
    index._authorDict = browse._authorDict;
    index._idsUnique = browse._idsUnique;
    index._slugs = browse._slugs;
    segments.waitForFinished();
    index.addSoundAndScript(lexicon);
    return index;
}

void SearchIndex::addSoundAndScript(const CharLexicon &lexicon)
{
    // Both tables are built from _poems; sound indexing reuses the build pool and the segment
    // size.
    _sound = std::make_unique<const SoundIndex>(SoundIndex::build(_poems, lexicon, _segmentRecords, &buildPool()));
    _fold = std::make_unique<const ScriptFold>(ScriptFold::build(_poems));
}

SearchIndex SearchIndex::build(const PoemList &poems, const CharLexicon &lexicon,
                               qsizetype segmentRecords)
{
    SearchIndex index = build(poems, segmentRecords);
    index.addSoundAndScript(lexicon);
    return index;
}

qsizetype SearchIndex::soundBytes() const
{
    // Counts each script-fold entry as 64 bytes; _fold is set together with _sound, so checking
    // _sound covers both.
    return _sound ? _sound->memoryBytes() + _fold->size() * 64 : 0;
}

PoemSearchEntry SearchIndex::entry(qsizetype index) const
{
    const Segment &s = segmentOf(index);
    const qsizetype local = index - s.first;
    const Segment::Record &r = s.records[size_t(local)];
    // Each field view points into its segment's buffer and stays valid as long as the index does.
    return {&_poems.at(index),          s.field(local, r.titleSc),  s.field(local, r.titleTw),
            s.field(local, r.titleHk),  s.field(local, r.authorSc), s.field(local, r.authorTc),
            s.field(local, r.linesSc), s.field(local, r.linesTw)};
}

QString SearchIndex::normalizeQuery(const QString &query)
{
    // Applies the same trimming and lower-casing as the stored text, so mixed case or surrounding
    // spaces still match.
    return query.trimmed().toLower();
}

QList<QByteArrayView> SearchIndex::textSegments() const
{
    QList<QByteArrayView> views;
    for (const Segment &s : _segments)
        views.append(QByteArrayView(s.buffer));
    return views;
}

qsizetype SearchIndex::textBytes() const
{
    qsizetype bytes = 0;
    for (const Segment &s : _segments)
        bytes += s.buffer.size();
    return bytes;
}

qsizetype SearchIndex::postingBytes() const
{
    qsizetype bytes = 0;
    for (const Segment &s : _segments)
        bytes += s.postingBytes();
    return bytes;
}

qsizetype SearchIndex::memoryBytes() const
{
    auto dictionaryBytes = [](const QHash<QString, qint32> &d) {
        qsizetype bytes = 0;
        for (auto it = d.begin(); it != d.end(); ++it)
            bytes += it.key().size() * 2 + 48;
        return bytes;
    };
    // Counts the four id vectors as four times the dynasty vector's capacity, since all four get
    // one id per poem.
    qsizetype bytes = qsizetype(4 * _dynastyIds.capacity() * sizeof(qint32))
        + dictionaryBytes(_dynastyDict) + dictionaryBytes(_themeDict)
        + dictionaryBytes(_emotionDict) + dictionaryBytes(_authorDict);
    for (const Segment &s : _segments)
        bytes += s.memoryBytes();
    return bytes + soundBytes();
}

// A negative id means that filter is off; the era is a separate dynasty check, so the era and
// dynasty filters can both apply.
bool SearchIndex::passes(qsizetype index, const qint32 ids[4], bool eraOn, qint32 eraId) const
{
    const size_t i = size_t(index);
    return (!eraOn || _dynastyIds[i] == eraId) && (ids[0] < 0 || _dynastyIds[i] == ids[0])
        && (ids[1] < 0 || _themeIds[i] == ids[1]) && (ids[2] < 0 || _emotionIds[i] == ids[2])
        && (ids[3] < 0 || _authorIds[i] == ids[3]);
}

// ---- Searching ----

namespace {

struct Plan {
    bool empty = false;   // a filter names a value no poem has
    bool filtered = false;
    bool eraOn = false;
    qint32 eraId = -1;
    qint32 ids[4] = {-1, -1, -1, -1};
    QString normalized;
    QByteArray needle;
    int scope = ScopeAll;
    std::vector<quint32> units; // distinct characters of the needle
    bool singleUnit = false;    // the needle is exactly one character
    bool indexable = true;      // the needle reads as characters (valid UTF-8)
};

// Title, author and lines groups each give the scope's score for a hit; scope "all" takes
// the best group, so groups are visited in rank order and a poem scored once.
constexpr std::array<int, 3> kAllGroups = {TitleGroup, AuthorGroup, LinesGroup};

} // namespace

// Everything a search needs to know about its filters and query.
static Plan makePlan(const SearchFilters &filters, const QString &query,
                     const QHash<QString, qint32> &dynasty, const QHash<QString, qint32> &theme,
                     const QHash<QString, qint32> &emotion, const QHash<QString, qint32> &author)
{
    Plan plan;
    // Any era other than the literal 全部 turns the era filter on; an era no poem has gives -2.
    plan.eraOn = filters.era != QStringLiteral("全部");
    plan.eraId = plan.eraOn ? dynasty.value(filters.era, -2) : -1;
    plan.ids[0] = filterId(dynasty, filters.dynasty);
    plan.ids[1] = filterId(theme, filters.theme);
    plan.ids[2] = filterId(emotion, filters.emotion);
    plan.ids[3] = filterId(author, filters.author);
    plan.filtered = plan.eraOn || plan.ids[0] != -1 || plan.ids[1] != -1 || plan.ids[2] != -1
        || plan.ids[3] != -1;
    // Any -2 marks the plan empty, so a search returns nothing without scanning.
    plan.empty = plan.eraId == -2 || std::find(std::begin(plan.ids), std::end(plan.ids), -2) != std::end(plan.ids);
    plan.normalized = SearchIndex::normalizeQuery(query);
    plan.needle = plan.normalized.toUtf8();
    plan.scope = scopeOf(filters.scope);
    const auto *p = reinterpret_cast<const unsigned char *>(plan.needle.constData());
    const auto *end = p + plan.needle.size();
    int unitCount = 0;
    while (p < end) {
        quint32 unit = 0;
        p += readUnit(p, end, &unit);
        // A unit above the Unicode range has no posting list, so such a query falls back to a
        // linear scan.
        if (unit >= 0x110000u)
            plan.indexable = false;
        ++unitCount;
        // Keeps the units distinct, in first-seen order; e.g. 明月明 gives the units 明 and 月 with
        // unitCount 3.
        if (std::find(plan.units.begin(), plan.units.end(), unit) == plan.units.end())
            plan.units.push_back(unit);
    }
    // Counts units, not distinct ones: 月月 is two units, so it is not a single-unit query.
    plan.singleUnit = unitCount == 1;
    return plan;
}

// Estimates the bytes a search will touch: the text cost, plus the sound codes when the query
// parses as a sound query, plus the folded query's text cost when folding changes the query.
qsizetype SearchIndex::searchCost(const SearchFilters &filters, const QString &query) const
{
    qsizetype cost = textCost(filters, query);
    if (!_sound)
        return cost;
    const QString normalized = normalizeQuery(query);
    if (normalized.isEmpty())
        return cost;
    if (!SoundQuery::parse(normalized).isEmpty())
        cost += _sound->codeBytes();
    if (const QString folded = _fold->fold(normalized); folded != normalized)
        cost += textCost(filters, folded);
    return cost;
}

qsizetype SearchIndex::textCost(const SearchFilters &filters, const QString &query) const
{
    const Plan plan = makePlan(filters, query, _dynastyDict, _themeDict, _emotionDict, _authorDict);
    if (plan.empty || plan.normalized.isEmpty())
        return 0;
    if (!plan.indexable)
        return textBytes();
    qsizetype cost = 0;
    for (const Segment &s : _segments)
        for (int g : kAllGroups) {
            if ((plan.scope == ScopeTitle && g != TitleGroup) || (plan.scope == ScopeAuthor && g != AuthorGroup))
                continue;
            // For each searched group, the rarest query character bounds the candidates; a
            // character missing from the segment makes the bound 0.
            qsizetype least = s.count;
            for (quint32 unit : plan.units) {
                const auto *lists = s.lists(unit);
                least = std::min<qsizetype>(least, lists ? (*lists)[size_t(g)].count : 0);
            }
            // One character needs no confirming, but each hit is still scored from its
            // record (a few cache misses): counted as 256 bytes of scanning.
            const qsizetype perHit = 256;
            // Example: 100 candidates in a group averaging 300 bytes per record cost 100 × (300 +
            // 256) = 55,600; a single-character query costs 25,600.
            cost += plan.singleUnit ? least * perHit
                                    : least * (s.groupBytes[size_t(g)] / std::max<qsizetype>(s.count, 1) + perHit);
        }
    return cost;
}

SearchResult SearchIndex::search(const SearchFilters &filters, const QString &query,
                                 const std::atomic<bool> *cancel) const
{
    // A browsing index lists and filters; it has no text to search.
    if (_browseOnly && !normalizeQuery(query).isEmpty())
        return {};
    SearchResult text = searchText(filters, query, cancel);
    if (!_sound)
        return text;
    return withSoundAndScript(filters, query, std::move(text), false, cancel);
}

// Scans the text instead of using posting lists, and passes reference = true so the sound part
// uses searchReference as well.
SearchResult SearchIndex::searchLinear(const SearchFilters &filters, const QString &query) const
{
    if (_browseOnly && !normalizeQuery(query).isEmpty())
        return {};
    SearchResult text = searchTextLinear(filters, query);
    if (!_sound)
        return text;
    return withSoundAndScript(filters, query, std::move(text), true, nullptr);
}

SearchResult SearchIndex::withSoundAndScript(const SearchFilters &filters, const QString &query,
                                             SearchResult text, bool reference,
                                             const std::atomic<bool> *cancel) const
{
    const QString normalized = normalizeQuery(query);
    if (normalized.isEmpty() || isEmpty())
        return text;
    const Plan plan = makePlan(filters, query, _dynastyDict, _themeDict, _emotionDict, _authorDict);
    // An unknown filter value has already emptied the text result; returning here keeps the extras
    // from getting around that filter.
    if (plan.empty)
        return text;
    std::vector<SearchResult> extras;
    // The folded query runs through the same text search, so a query typed in Traditional script
    // also finds poems stored with the Simplified forms.
    if (const QString folded = _fold->fold(normalized); folded != normalized)
        extras.push_back(reference ? searchTextLinear(filters, folded) : searchText(filters, folded, cancel));
    if (const SoundQuery sound = SoundQuery::parse(normalized); !sound.isEmpty()) {
        const SoundIndex::Scope scope = plan.scope == ScopeTitle ? SoundIndex::Scope::Title
            : plan.scope == ScopeAuthor                          ? SoundIndex::Scope::Author
                                                                 : SoundIndex::Scope::All;
        // Applies to sound hits the same filters that text hits passed through.
        const SoundIndex::Accept accept = [this, &plan](qsizetype index) {
            return !plan.filtered || passes(index, plan.ids, plan.eraOn, plan.eraId);
        };
        extras.push_back(reference ? _sound->searchReference(sound, scope, accept)
                                   : _sound->search(sound, scope, accept, cancel));
    }
    // When neither extra found anything, the text result is returned unchanged, in its bucket
    // order.
    if (std::all_of(extras.begin(), extras.end(), [](const SearchResult &r) { return r.empty(); }))
        return text;
    // A sound or script match scores one below the text match of the same place; each poem
    // keeps its best score, then the list is ranked again (score, then corpus order).
    SearchResult all = std::move(text);
    for (const SearchResult &extra : extras)
        for (const SearchHit &hit : extra)
            all.push_back({hit.index, hit.score - 1});
    // Sorting by index, then by score descending, puts each poem's best hit first, so unique keeps
    // that best score.
    std::sort(all.begin(), all.end(), [](const SearchHit &a, const SearchHit &b) {
        return a.index != b.index ? a.index < b.index : a.score > b.score;
    });
    all.erase(std::unique(all.begin(), all.end(),
                          [](const SearchHit &a, const SearchHit &b) { return a.index == b.index; }),
              all.end());
    // The stable sort by score keeps equal scores in ascending corpus index from the previous
    // sort.
    std::stable_sort(all.begin(), all.end(),
                     [](const SearchHit &a, const SearchHit &b) { return a.score > b.score; });
    return all;
}

SearchResult SearchIndex::searchText(const SearchFilters &filters, const QString &query,
                                     const std::atomic<bool> *cancel) const
{
    if (isEmpty())
        return {};
    const Plan plan = makePlan(filters, query, _dynastyDict, _themeDict, _emotionDict, _authorDict);
    if (plan.empty)
        return {};
    // An empty query lists the poems that pass the filters, which needs no posting lists.
    if (plan.normalized.isEmpty())
        return searchTextLinear(filters, query);
    if (!plan.indexable)
        return searchTextLinear(filters, query);

    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    const QByteArrayView needle(plan.needle);
    std::array<SearchResult, 6> buckets;
    // Per segment: which poems already scored in a better group (scope "all").
    thread_local std::vector<quint8> scored;
    thread_local std::vector<quint32> candidates, next;

    for (const Segment &s : _segments) {
        if (cancelled())
            return {};
        // Indexed by local position; marks poems already scored in an earlier, higher-ranked group
        // of this segment.
        scored.assign(size_t(s.count), 0);
        for (int g : kAllGroups) {
            if ((plan.scope == ScopeTitle && g != TitleGroup) || (plan.scope == ScopeAuthor && g != AuthorGroup))
                continue;
            // The lists of the needle's characters in this group, rarest first.
            std::array<const Segment::List *, 16> lists{};
            size_t listCount = 0;
            bool none = false;
            std::vector<const Segment::List *> many;
            for (quint32 unit : plan.units) {
                const auto *all = s.lists(unit);
                const Segment::List *list = all ? &(*all)[size_t(g)] : nullptr;
                // A query character that this group never holds means no record can match here, so
                // the group is skipped.
                if (!list || list->count == 0) {
                    none = true;
                    break;
                }
                many.push_back(list);
            }
            if (none)
                continue;
            // Rarest list first: it drives the candidates, and each later list only filters them.
            std::sort(many.begin(), many.end(),
                      [](const Segment::List *a, const Segment::List *b) { return a->count < b->count; });
            // A few lists narrow the candidates enough; memmem confirms the rest.
            listCount = std::min<size_t>(many.size(), lists.size());
            std::copy_n(many.begin(), listCount, lists.begin());

            candidates.clear();
            const Segment::List &driver = *lists[0];
            if (s.isDense(driver)) {
                const quint64 *words = s.dense.data() + driver.offset;
                const qsizetype wordCount = (s.count + 63) / 64;
                // Each set bit is a local position; bits & (bits - 1) clears the lowest bit, so
                // positions come out in ascending order.
                for (qsizetype w = 0; w < wordCount; ++w)
                    for (quint64 bits = words[w]; bits; bits &= bits - 1)
                        candidates.push_back(quint32(w * 64 + std::countr_zero(bits)));
            } else {
                const quint16 *p = s.sparse.data() + driver.offset;
                candidates.assign(p, p + driver.count);
            }
            for (size_t k = 1; k < listCount && !candidates.empty(); ++k) {
                const Segment::List &list = *lists[k];
                next.clear();
                if (s.isDense(list)) {
                    const quint64 *words = s.dense.data() + list.offset;
                    for (quint32 c : candidates)
                        if (words[c / 64] >> (c % 64) & 1)
                            next.push_back(c);
                } else {
                    const quint16 *p = s.sparse.data() + list.offset;
                    const quint16 *end = p + list.count;
                    for (quint32 c : candidates) {
                        // The candidates and the sparse list are both ascending, so the search
                        // pointer only moves forward; once it reaches the end, no later candidate
                        // can match.
                        p = std::lower_bound(p, end, quint16(c));
                        if (p == end)
                            break;
                        if (*p == c)
                            next.push_back(c);
                    }
                }
                std::swap(candidates, next);
            }

            size_t checked = 0;
            for (quint32 local : candidates) {
                // Polls for cancellation once every 4096 candidates, which keeps the atomic load
                // out of most iterations.
                if ((++checked & 4095) == 0 && cancelled())
                    return {};
                if (scored[local])
                    continue;
                const qsizetype index = s.first + local;
                if (plan.filtered && !passes(index, plan.ids, plan.eraOn, plan.eraId))
                    continue;
                // For a single-character query the posting list already confirms the hit; longer
                // queries need their bytes found in this group.
                if (!plan.singleUnit) {
                    auto [begin, end] = s.group(local, g);
                    if (!find(begin, end - begin, needle))
                        continue;
                }
                const Segment::Record &r = s.records[size_t(local)];
                qint32 score = 0;
                if (g == TitleGroup) {
                    // An exact title in any of the three scripts scores 100; any other title hit
                    // scores 85.
                    const bool exact = equals(s.field(local, r.titleSc), needle)
                        || equals(s.field(local, r.titleTw), needle)
                        || equals(s.field(local, r.titleHk), needle);
                    score = exact ? 100 : 85;
                } else if (g == AuthorGroup) {
                    // Author hits score 80 under author scope and 65 under scope all.
                    score = plan.scope == ScopeAuthor ? 80 : 65;
                } else {
                    const bool prefix = startsWith(s.field(local, r.linesSc), needle)
                        || startsWith(s.field(local, r.linesTw), needle);
                    score = prefix ? 55 : 35;
                }
                // Marking the poem keeps a lower group from scoring it again under scope all.
                scored[local] = 1;
                buckets[bucketOf(score)].push_back({qint32(index), score});
            }
        }
    }
    // Buckets are joined in score order; within a bucket, hits run in segment and then candidate
    // order, which is ascending corpus index.
    size_t total = 0;
    for (const SearchResult &bucket : buckets)
        total += bucket.size();
    SearchResult result;
    result.reserve(total);
    for (const SearchResult &bucket : buckets)
        result.insert(result.end(), bucket.begin(), bucket.end());
    return result;
}

SearchResult SearchIndex::searchTextLinear(const SearchFilters &filters, const QString &query) const
{
    const qsizetype count = size();
    if (count == 0)
        return {};
    const Plan plan = makePlan(filters, query, _dynastyDict, _themeDict, _emotionDict, _authorDict);
    if (plan.empty)
        return {};
    const bool filtered = plan.filtered;

    // An empty query lists every poem with score 0, or only the poems that pass the filters.
    if (plan.normalized.isEmpty()) {
        SearchResult result;
        if (!filtered) {
            result.resize(size_t(count));
            for (qsizetype i = 0; i < count; ++i)
                result[size_t(i)] = {qint32(i), 0};
            return result;
        }
        for (qsizetype i = 0; i < count; ++i)
            if (passes(i, plan.ids, plan.eraOn, plan.eraId))
                result.push_back({qint32(i), 0});
        return result;
    }

    const QByteArrayView needle(plan.needle);
    const int scope = plan.scope;
    std::array<SearchResult, 6> buckets;
    // The group of a record's first hit is its best group: groups are stored in rank order.
    auto scoreHit = [&](const Segment &s, qsizetype local, const char *hit) -> qint32 {
        const Segment::Record &r = s.records[size_t(local)];
        const char *record = s.record(local);
        const quint32 at = quint32(hit - record);
        // A hit before authorsOffset lies in the titles; under author scope the record still
        // counts if its author group holds the needle.
        if (at < r.authorsOffset) {
            if (scope == ScopeAuthor)
                return find(record + r.authorsOffset, r.linesOffset - r.authorsOffset, needle) ? 80 : 0;
            const bool exact = equals(s.field(local, r.titleSc), needle)
                || equals(s.field(local, r.titleTw), needle) || equals(s.field(local, r.titleHk), needle);
            return exact ? 100 : 85;
        }
        if (at < r.linesOffset) {
            if (scope == ScopeTitle)
                return 0;
            return scope == ScopeAuthor ? 80 : 65;
        }
        // A first hit in the lines scores nothing under title or author scope, since no earlier
        // group matched.
        if (scope != ScopeAll)
            return 0;
        const bool prefix = startsWith(s.field(local, r.linesSc), needle)
            || startsWith(s.field(local, r.linesTw), needle);
        return prefix ? 55 : 35;
    };
    auto keep = [&](qsizetype index, qint32 score) {
        if (score)
            buckets[bucketOf(score)].push_back({qint32(index), score});
    };

    for (const Segment &s : _segments) {
        const char *base = s.buffer.constData();
        // One pass over the segment; after a hit the rest of its record is skipped.
        const qint64 end = s.starts.back();
        qint64 position = 0;
        size_t record = 0;
        while (position < end) {
            const char *hit = find(base + position, end - position, needle);
            if (!hit)
                break;
            const qint64 at = hit - base;
            // Finds the record that holds the hit by binary search starting from the previous
            // record, since hits only move forward.
            record = size_t(std::upper_bound(s.starts.begin() + qsizetype(record), s.starts.end() - 1, quint32(at))
                            - s.starts.begin())
                - 1;
            const qsizetype index = s.first + qsizetype(record);
            if (!filtered || passes(index, plan.ids, plan.eraOn, plan.eraId))
                keep(index, scoreHit(s, qsizetype(record), hit));
            // Jumping to the next record's start makes each poem score by its first hit, which
            // lies in its best group.
            position = s.starts[record + 1];
        }
    }
    SearchResult result;
    for (const SearchResult &bucket : buckets)
        result.insert(result.end(), bucket.begin(), bucket.end());
    return result;
}

QString filterMemoKey(qsizetype corpusSize, const SearchFilters &filters,
                      const QString &normalizedQuery)
{
    const QString null = QStringLiteral("null");
    const QChar bar = QLatin1Char('|');
    // Writes each absent filter as the word null and leads with the corpus size, so keys from
    // corpora of different sizes differ.
    return QString::number(corpusSize) % bar % filters.era % bar
        % filters.dynasty.value_or(null) % bar % filters.theme.value_or(null) % bar
        % filters.emotion.value_or(null) % bar % filters.author.value_or(null) % bar
        % filters.scope % bar % normalizedQuery;
}

std::optional<QString> matchedSnippet(const Poem &poem, const LocaleItem &locale,
                                      const QString &searchQuery)
{
    const QString query = SearchIndex::normalizeQuery(searchQuery);
    if (query.isEmpty())
        return std::nullopt;
    // Tries the locale's lines first, then the Simplified lines, and returns the first line that
    // contains the query once lowered.
    for (const QStringList *lines : {&poem.linesFor(locale), &poem.linesSc})
        for (const QString &line : *lines)
            if (SearchIndex::lowered(line).contains(query))
                return line;
    return std::nullopt;
}

} // namespace verso
