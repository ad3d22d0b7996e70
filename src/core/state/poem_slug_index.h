#pragma once
// Finds a poem by the slug of a deep link or route: the first poem, in corpus order, whose
// slug or id, trimmed and lower-cased, equals the trimmed, lower-cased key (the same
// answer as indexOfPoemBySlug's walk of the corpus). Built once per corpus, off the UI
// thread, so that a look-up costs one hash and the lower-casing of a few candidates
// instead of a pass over hundreds of thousands of poems. Keeps only hashes and positions
// (16 bytes per slug and id), never copies of the texts.
#include "core/models/poem.h"

#include <QString>
#include <utility>
#include <vector>

namespace verso {

class PoemSlugIndex {
public:
    PoemSlugIndex() = default;
    explicit PoemSlugIndex(const PoemList &poems);

    // The corpus position of the poem, or -1 (also for an empty or blank key). `poems`
    // must be the list the index was built from.
    qsizetype indexOf(const PoemList &poems, const QString &slug) const;

    static QString keyOf(const QString &text) { return text.trimmed().toLower(); }

private:
    // (hash of a key, position), sorted; a slug and an id equal to each other are kept once.
    std::vector<std::pair<size_t, qint32>> _entries;
};

} // namespace verso
