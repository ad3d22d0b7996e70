#include "core/state/search_index.h"

#include "core/models/locale_item.h"

#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cstring>

namespace verso {

namespace {

constexpr char Separator = char(0xFF);
const QString FullWidthComma = QStringLiteral("，");

enum Scope { ScopeAll = 0, ScopeTitle = 1, ScopeAuthor = 2 };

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
    explicit BufferWriter(QByteArray &buffer) : _buffer(buffer) {}

    qint64 position() const { return _position; }
    void rewind(qint64 position) { _position = position; }

    void appendLowered(QStringView text)
    {
        if (text.isEmpty())
            return;
        const QString lower = text.toString().toLower();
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
        _buffer.resize(std::max<qsizetype>(_position + extra, _buffer.size() + _buffer.size() / 2));
    }

    QByteArray &_buffer;
    qint64 _position = 0;
    QStringEncoder _encoder{QStringEncoder::Utf8};
};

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

const char *find(const char *haystack, qsizetype length, QByteArrayView needle)
{
    if (length < needle.size())
        return nullptr;
    return static_cast<const char *>(
        memmem(haystack, size_t(length), needle.data(), size_t(needle.size())));
}

// Reused between searches so that ranking allocates only the result list.
thread_local SearchResult scratch;

} // namespace

SearchIndex SearchIndex::build(const PoemList &poems)
{
    SearchIndex index;
    index._poems = poems;
    const qsizetype count = poems.size();
    index._starts.reserve(size_t(count) + 1);
    index._records.reserve(size_t(count));
    for (auto *ids : {&index._dynastyIds, &index._themeIds, &index._emotionIds, &index._authorIds})
        ids->reserve(size_t(count));

    BufferWriter writer(index._buffer);
    for (const Poem &poem : poems) {
        const qint64 start = writer.position();
        index._starts.push_back(start);
        Record record;
        std::array<Field, 3> stored{};
        int storedCount = 0;
        // Appends one field of a group, sharing the bytes of an equal earlier field.
        auto addField = [&](auto &&write) {
            const qint64 begin = writer.position();
            write();
            const Field field{quint32(begin - start), quint32(writer.position() - begin)};
            const QByteArrayView bytes(index._buffer.constData() + begin, field.length);
            for (int i = 0; i < storedCount; ++i) {
                const Field &earlier = stored[size_t(i)];
                if (equals(QByteArrayView(index._buffer.constData() + start + earlier.offset,
                                          earlier.length),
                           bytes)) {
                    writer.rewind(begin);
                    return earlier;
                }
            }
            writer.appendBytes(&Separator, 1);
            stored[size_t(storedCount++)] = field;
            return field;
        };
        auto text = [&](const QString &value) { return [&writer, &value] { writer.appendLowered(value); }; };
        auto lines = [&](const QStringList &value) {
            return [&writer, &value] {
                for (qsizetype i = 0; i < value.size(); ++i) {
                    if (i > 0)
                        writer.appendLowered(FullWidthComma);
                    writer.appendLowered(value.at(i));
                }
            };
        };

        record.titleSc = addField(text(poem.titleSc));
        record.titleTw = addField(text(poem.titleTw));
        record.titleHk = addField(text(poem.titleHk));
        record.authorsOffset = quint32(writer.position() - start);
        storedCount = 0;
        record.authorSc = addField(text(poem.authorSc));
        record.authorTc = addField(text(poem.authorTc));
        record.linesOffset = quint32(writer.position() - start);
        storedCount = 0;
        record.linesSc = addField(lines(poem.linesSc));
        record.linesTw = addField(lines(poem.linesTw));
        index._records.push_back(record);

        index._dynastyIds.push_back(intern(index._dynastyDict, poem.dynastySc));
        index._themeIds.push_back(intern(index._themeDict, poem.theme));
        index._emotionIds.push_back(intern(index._emotionDict, poem.emotion));
        index._authorIds.push_back(intern(index._authorDict, poem.authorSc));
    }
    index._starts.push_back(writer.position());
    writer.finish();
    return index;
}

PoemSearchEntry SearchIndex::entry(qsizetype index) const
{
    const Record &r = _records[size_t(index)];
    return {&_poems.at(index),  field(index, r.titleSc),  field(index, r.titleTw),
            field(index, r.titleHk), field(index, r.authorSc), field(index, r.authorTc),
            field(index, r.linesSc), field(index, r.linesTw)};
}

QString SearchIndex::normalizeQuery(const QString &query)
{
    return query.trimmed().toLower();
}

qsizetype SearchIndex::memoryBytes() const
{
    auto dictionaryBytes = [](const QHash<QString, qint32> &d) {
        qsizetype bytes = 0;
        for (auto it = d.begin(); it != d.end(); ++it)
            bytes += it.key().size() * 2 + 48;
        return bytes;
    };
    return _buffer.capacity() + qsizetype(_starts.capacity() * sizeof(qint64))
        + qsizetype(_records.capacity() * sizeof(Record))
        + qsizetype(4 * _dynastyIds.capacity() * sizeof(qint32)) + dictionaryBytes(_dynastyDict)
        + dictionaryBytes(_themeDict) + dictionaryBytes(_emotionDict)
        + dictionaryBytes(_authorDict);
}

bool SearchIndex::passes(qsizetype index, const qint32 ids[4], bool eraOn, qint32 eraId) const
{
    const size_t i = size_t(index);
    return (!eraOn || _dynastyIds[i] == eraId) && (ids[0] < 0 || _dynastyIds[i] == ids[0])
        && (ids[1] < 0 || _themeIds[i] == ids[1]) && (ids[2] < 0 || _emotionIds[i] == ids[2])
        && (ids[3] < 0 || _authorIds[i] == ids[3]);
}

qint32 SearchIndex::scoreRecord(qsizetype index, const char *hit, QByteArrayView query,
                                int scope) const
{
    const Record &r = _records[size_t(index)];
    const char *record = _buffer.constData() + _starts[size_t(index)];
    const quint32 at = quint32(hit - record);
    if (at < r.authorsOffset) {
        if (scope == ScopeAuthor)
            return find(record + r.authorsOffset, r.linesOffset - r.authorsOffset, query) ? 80 : 0;
        const bool exact = equals(field(index, r.titleSc), query)
            || equals(field(index, r.titleTw), query) || equals(field(index, r.titleHk), query);
        return exact ? 100 : 85;
    }
    if (at < r.linesOffset) {
        if (scope == ScopeTitle)
            return 0;
        return scope == ScopeAuthor ? 80 : 65;
    }
    if (scope != ScopeAll)
        return 0;
    const bool prefix = startsWith(field(index, r.linesSc), query)
        || startsWith(field(index, r.linesTw), query);
    return prefix ? 55 : 35;
}

SearchResult SearchIndex::search(const SearchFilters &filters, const QString &query) const
{
    const qsizetype count = size();
    if (count == 0)
        return {};
    const bool eraOn = filters.era != QStringLiteral("全部");
    const qint32 eraId = eraOn ? _dynastyDict.value(filters.era, -2) : -1;
    const qint32 ids[4] = {filterId(_dynastyDict, filters.dynasty), filterId(_themeDict, filters.theme),
                           filterId(_emotionDict, filters.emotion), filterId(_authorDict, filters.author)};
    const bool filtered = eraOn || ids[0] != -1 || ids[1] != -1 || ids[2] != -1 || ids[3] != -1;
    if (eraId == -2 || std::find(std::begin(ids), std::end(ids), -2) != std::end(ids))
        return {};

    const QString normalized = normalizeQuery(query);
    if (normalized.isEmpty()) {
        SearchResult result;
        if (!filtered) {
            result.resize(size_t(count));
            for (qsizetype i = 0; i < count; ++i)
                result[size_t(i)] = {qint32(i), 0};
            return result;
        }
        for (qsizetype i = 0; i < count; ++i)
            if (passes(i, ids, eraOn, eraId))
                result.push_back({qint32(i), 0});
        return result;
    }

    const QByteArray needleBytes = normalized.toUtf8();
    const QByteArrayView needle(needleBytes);
    const int scope = scopeOf(filters.scope);
    const char *base = _buffer.constData();
    SearchResult &hits = scratch;
    hits.clear();

    qsizetype passing = count;
    if (filtered) {
        passing = 0;
        for (qsizetype i = 0; i < count; ++i)
            passing += passes(i, ids, eraOn, eraId) ? 1 : 0;
    }
    if (filtered && passing * 4 < count) {
        // Few poems pass: test each passing record on its own, only in the groups the
        // scope can score.
        for (qsizetype i = 0; i < count; ++i) {
            if (!passes(i, ids, eraOn, eraId))
                continue;
            const Record &r = _records[size_t(i)];
            const char *record = base + _starts[size_t(i)];
            const char *from = scope == ScopeAuthor ? record + r.authorsOffset : record;
            const char *to = scope == ScopeTitle ? record + r.authorsOffset
                : scope == ScopeAuthor           ? record + r.linesOffset
                                                 : base + _starts[size_t(i) + 1];
            if (const char *hit = find(from, to - from, needle))
                if (const qint32 score = scoreRecord(i, hit, needle, scope))
                    hits.push_back({qint32(i), score});
        }
    } else {
        // One pass over the whole buffer; after a hit the rest of its record is skipped.
        const qint64 end = _starts.back();
        qint64 position = 0;
        size_t record = 0;
        while (position < end) {
            const char *hit = find(base + position, end - position, needle);
            if (!hit)
                break;
            const qint64 at = hit - base;
            // Gallop forward to the record holding the hit.
            size_t low = record, step = 1, high = record + 1;
            while (high < size_t(count) && _starts[high] <= at) {
                low = high;
                step *= 2;
                high = low + step;
            }
            high = std::min(high, size_t(count));
            record = size_t(std::upper_bound(_starts.begin() + qsizetype(low) + 1,
                                             _starts.begin() + qsizetype(high), at)
                            - _starts.begin())
                - 1;
            if (!filtered || passes(qsizetype(record), ids, eraOn, eraId))
                if (const qint32 score = scoreRecord(qsizetype(record), hit, needle, scope))
                    hits.push_back({qint32(record), score});
            position = _starts[record + 1];
        }
    }

    // Stable counting sort by descending score: six possible scores.
    static constexpr std::array<qint32, 6> Scores = {100, 85, 80, 65, 55, 35};
    std::array<size_t, 6> bucketStart{};
    for (const SearchHit &hit : hits)
        for (size_t s = 0; s < Scores.size(); ++s)
            if (hit.score == Scores[s]) {
                ++bucketStart[s];
                break;
            }
    size_t running = 0;
    for (size_t &start : bucketStart)
        running += std::exchange(start, running);
    SearchResult result(hits.size());
    for (const SearchHit &hit : hits)
        for (size_t s = 0; s < Scores.size(); ++s)
            if (hit.score == Scores[s]) {
                result[bucketStart[s]++] = hit;
                break;
            }
    return result;
}

QString filterMemoKey(qsizetype corpusSize, const SearchFilters &filters,
                      const QString &normalizedQuery)
{
    const QString null = QStringLiteral("null");
    const QChar bar = QLatin1Char('|');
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
    for (const QStringList *lines : {&poem.linesFor(locale), &poem.linesSc})
        for (const QString &line : *lines)
            if (SearchIndex::lowered(line).contains(query))
                return line;
    return std::nullopt;
}

} // namespace verso
