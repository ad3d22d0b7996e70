#pragma once
// The library's search index: the lower-cased UTF-8 text of every poem, built once when the
// corpus is replaced, character posting lists over that text, and the combined filter (era,
// four tag filters, ranked free-text search with a scope) over it.
//
// The corpus is cut into segments of up to kSegmentRecords poems, built in parallel. Each
// segment holds one contiguous buffer, one record per poem in corpus order, fields
// separated by 0xFF (a byte that never occurs in UTF-8, so no match can run from one field
// into the next):
//     titles (Sc, Tw, Hk) | authors (Sc, Tc) | lines (Sc, Tw; each joined with "，")
// A field equal to an earlier field of its group is stored once and shared.
//
// Posting lists: for every character and each of the three groups (titles, authors,
// lines), the poems of the segment whose group holds that character, as a sorted list of
// 16-bit positions or, for common characters, a bitmap. A query of one character is
// answered from the lists alone; a longer one intersects the lists of its characters and
// confirms each candidate with memmem inside the group. A substring of valid UTF-8 starts
// on a character boundary, so every character of the query is in a matching group and
// the lists never miss a poem: the results are exactly those of a scan of every byte
// (searchLinear, kept as the reference).
//
// The index is immutable after build() and may be read from any thread.
#include "core/models/poem.h"
#include "core/state/poem_slug_index.h"

#include <QByteArrayView>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace verso {

class CharLexicon;
class ScriptFold;
class SoundIndex;
struct LocaleItem;

// The filter state that decides the library list. "全部" for the era means no era filter;
// an absent tag filter is off. Scope is "all", "title" or "author" (anything else ranks
// like "all").
struct SearchFilters {
    QString era = QStringLiteral("全部");
    std::optional<QString> dynasty;
    std::optional<QString> theme;
    std::optional<QString> emotion;
    std::optional<QString> author;
    QString scope = QStringLiteral("all");

    bool hasCategoryFilter() const { return dynasty || theme || emotion || author; }
    friend bool operator==(const SearchFilters &, const SearchFilters &) = default;
};

// One poem of a result: its corpus index and its score (0 for an empty query).
struct SearchHit {
    qint32 index = 0;
    qint32 score = 0;
    friend bool operator==(const SearchHit &, const SearchHit &) = default;
};
using SearchResult = std::vector<SearchHit>;

// The lower-cased, joined texts of one poem as views into the index's buffer (valid as
// long as the index lives).
struct PoemSearchEntry {
    const Poem *poem = nullptr;
    QByteArrayView titleSc;
    QByteArrayView titleTw;
    QByteArrayView titleHk;
    QByteArrayView authorSc;
    QByteArrayView authorTc;
    QByteArrayView linesSc;
    QByteArrayView linesTw;
};

class SearchIndex {
public:
    static constexpr qsizetype kSegmentRecords = 1 << 15;
    // Above this estimated cost (bytes to confirm), a caller on the UI thread runs the
    // search on a worker.
    static constexpr qsizetype kQuickSearchCost = 4 << 20;

    SearchIndex();
    ~SearchIndex();
    SearchIndex(SearchIndex &&) noexcept;
    SearchIndex &operator=(SearchIndex &&) noexcept;
    // Copies are never wanted: an index of a full corpus holds hundreds of megabytes.
    SearchIndex(const SearchIndex &) = delete;
    SearchIndex &operator=(const SearchIndex &) = delete;

    // _buildSearchIndex: one entry per poem, corpus order. The index keeps a shared copy
    // of the list. Segments are built on the global thread pool; `segmentRecords` (at most
    // kSegmentRecords) lets tests cut small corpora into several segments.
    static SearchIndex build(const PoemList &poems, qsizetype segmentRecords = kSegmentRecords);
    // The same index that also finds poems by sound and in any script: a query of pinyin
    // (toneless, tone-marked, numbered or initials) or jyutping matches the readings of
    // titles, authors and lines (SoundIndex), and a Han query typed in Traditional or Hong
    // Kong forms is also searched in its Simplified forms (ScriptFold). Such matches score
    // one below the text match of the same place (99, 84, 79, 64, 54, 34), so a poem found
    // by its own text ranks first; a poem takes its best score.
    static SearchIndex build(const PoemList &poems, const CharLexicon &lexicon,
                             qsizetype segmentRecords = kSegmentRecords);
    // Stage one of a loading: the filter values, the id check and the deep-link map only,
    // enough to list and filter the corpus (an empty query) at a fraction of the cost.
    // A text query on it finds nothing; completed() adds the text, posting lists, sound
    // and script parts (what build(poems, lexicon) makes), reusing the rest.
    static SearchIndex buildBrowse(const PoemList &poems);
    static SearchIndex completed(const SearchIndex &browse, const CharLexicon &lexicon);
    // False for a browsing index: only an empty query may be asked of it.
    bool searchable() const { return !_browseOnly; }

    qsizetype size() const { return _poems.size(); }
    bool isEmpty() const { return _poems.isEmpty(); }
    const PoemList &poems() const { return _poems; }
    PoemSearchEntry entry(qsizetype index) const;
    // True when no two poems share an id: a poem's first entry with its id is then the
    // poem itself, and selection needs no search by id.
    bool idsUnique() const { return _idsUnique; }
    // The first poem whose slug or id matches a deep link's slug (PoemSlugIndex), or -1.
    qsizetype indexOfSlug(const QString &slug) const { return _slugs.indexOf(_poems, slug); }

    // The filtered and ranked list: passing poems in corpus order for an empty (or blank)
    // query, otherwise the poems with a positive score by descending score, corpus order
    // among equal scores. `query` is the raw search text; it is trimmed and lower-cased.
    // When `cancel` becomes true the search stops early and returns a partial result
    // that the caller must drop.
    SearchResult search(const SearchFilters &filters, const QString &query,
                        const std::atomic<bool> *cancel = nullptr) const;
    // The same result from one memmem pass over every byte (reference and benchmarks).
    SearchResult searchLinear(const SearchFilters &filters, const QString &query) const;
    // Estimated work of search() in bytes to confirm; compare with kQuickSearchCost.
    qsizetype searchCost(const SearchFilters &filters, const QString &query) const;

    // The query as the index compares it: trimmed, then lower-cased.
    static QString normalizeQuery(const QString &query);
    // How an index lower-cases one text (also used for snippets and the oracle in tests).
    static QString lowered(const QString &text) { return text.toLower(); }

    // The text buffers of the segments, in order (benchmarks measure a memmem pass).
    QList<QByteArrayView> textSegments() const;
    qsizetype textBytes() const;
    // Bytes held by the index beyond the poems themselves, and those of the posting lists.
    qsizetype memoryBytes() const;
    qsizetype postingBytes() const;

    // Whether build() was given a lexicon (sound and script matches on).
    bool findsBySound() const { return _sound != nullptr; }
    // Bytes held by the sound and script part (0 without it).
    qsizetype soundBytes() const;

    struct Segment;

private:
    enum : qint32 { NoValue = -1 };

    SearchResult searchText(const SearchFilters &filters, const QString &query,
                            const std::atomic<bool> *cancel) const;
    SearchResult searchTextLinear(const SearchFilters &filters, const QString &query) const;
    qsizetype textCost(const SearchFilters &filters, const QString &query) const;
    // Adds the sound and script matches to a text result.
    SearchResult withSoundAndScript(const SearchFilters &filters, const QString &query,
                                    SearchResult text, bool reference,
                                    const std::atomic<bool> *cancel) const;

    // Cuts the corpus into segments and builds their texts and lists on the pool.
    QFuture<void> startSegments();
    void addFilters();
    void addSoundAndScript(const CharLexicon &lexicon);
    bool passes(qsizetype index, const qint32 ids[4], bool eraOn, qint32 eraId) const;
    const Segment &segmentOf(qsizetype index) const;

    PoemList _poems;
    qsizetype _segmentRecords = kSegmentRecords;
    std::vector<Segment> _segments;
    // Interned filter values per poem: dynastySc, theme, emotion, authorSc.
    std::vector<qint32> _dynastyIds, _themeIds, _emotionIds, _authorIds;
    QHash<QString, qint32> _dynastyDict, _themeDict, _emotionDict, _authorDict;
    bool _idsUnique = true;
    bool _browseOnly = false;
    PoemSlugIndex _slugs;
    std::unique_ptr<const SoundIndex> _sound;
    std::unique_ptr<const ScriptFold> _fold;
};

// The memo key of a filter result: corpus size, the five filters, the scope and the
// normalised query joined by "|", an absent filter written as "null".
QString filterMemoKey(qsizetype corpusSize, const SearchFilters &filters,
                      const QString &normalizedQuery);

// _matchedSnippet: the first line of the poem's lines for the locale whose lower-cased
// text contains the normalised query, else the first such line of linesSc, else nothing
// (also for an empty or blank query).
std::optional<QString> matchedSnippet(const Poem &poem, const LocaleItem &locale,
                                      const QString &searchQuery);

} // namespace verso
