#pragma once
// The library's search index: one contiguous buffer of lower-cased UTF-8 text per corpus,
// built once when the corpus is replaced, and the combined filter (era, four tag filters,
// ranked free-text search with a scope) over it.
//
// Buffer layout, one record per poem in corpus order, fields separated by 0xFF (a byte
// that never occurs in UTF-8, so no match can run from one field into the next):
//     titles (Sc, Tw, Hk) | authors (Sc, Tc) | lines (Sc, Tw; each joined with "，")
// A field equal to an earlier field of its group is stored once and shared, so a query
// scans each distinct text once. Because the groups are stored in rank order, the first
// occurrence of the query in a record already tells its best field group: a search is
// one memmem pass over the buffer that jumps to the next record after every hit.
//
// The index is immutable after build() and may be read from any thread.
#include "core/models/poem.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace verso {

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
    SearchIndex() = default;

    // _buildSearchIndex: one entry per poem, corpus order. The index keeps a shared copy
    // of the list.
    static SearchIndex build(const PoemList &poems);

    qsizetype size() const { return _poems.size(); }
    bool isEmpty() const { return _poems.isEmpty(); }
    const PoemList &poems() const { return _poems; }
    PoemSearchEntry entry(qsizetype index) const;

    // The filtered and ranked list: passing poems in corpus order for an empty (or blank)
    // query, otherwise the poems with a positive score by descending score, corpus order
    // among equal scores. `query` is the raw search text; it is trimmed and lower-cased.
    SearchResult search(const SearchFilters &filters, const QString &query) const;

    // The query as the index compares it: trimmed, then lower-cased.
    static QString normalizeQuery(const QString &query);
    // How an index lower-cases one text (also used for snippets and the oracle in tests).
    static QString lowered(const QString &text) { return text.toLower(); }

    // The whole text buffer (benchmarks measure a plain memmem pass over it).
    QByteArrayView buffer() const { return QByteArrayView(_buffer); }
    // Bytes held by the index beyond the poems themselves.
    qsizetype memoryBytes() const;

private:
    struct Field {
        quint32 offset = 0; // from the record's start
        quint32 length = 0;
    };
    struct Record {
        quint32 authorsOffset = 0; // first byte of the author group, from the record's start
        quint32 linesOffset = 0;   // first byte of the lines group
        Field titleSc, titleTw, titleHk, authorSc, authorTc, linesSc, linesTw;
    };
    enum : qint32 { NoValue = -1 };

    bool passes(qsizetype index, const qint32 ids[4], bool eraOn, qint32 eraId) const;
    qint32 scoreRecord(qsizetype index, const char *hit, QByteArrayView query, int scope) const;
    QByteArrayView field(qsizetype index, Field f) const
    {
        return QByteArrayView(_buffer.constData() + _starts[size_t(index)] + f.offset, f.length);
    }

    PoemList _poems;
    QByteArray _buffer;
    std::vector<qint64> _starts; // record starts, plus the buffer's end
    std::vector<Record> _records;
    // Interned filter values per poem: dynastySc, theme, emotion, authorSc.
    std::vector<qint32> _dynastyIds, _themeIds, _emotionIds, _authorIds;
    QHash<QString, qint32> _dynastyDict, _themeDict, _emotionDict, _authorDict;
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
