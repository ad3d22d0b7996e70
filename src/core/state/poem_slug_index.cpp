/*
 * Builds a sorted table of (key hash, corpus position) pairs from each poem's normalized slug and
 * id. A look-up binary-searches the key's hash and checks each candidate against the poem's own
 * texts, so a hash shared by two keys never returns the wrong poem.
 */
#include "core/state/poem_slug_index.h"

#include <QHash>
#include <algorithm>

namespace verso {

PoemSlugIndex::PoemSlugIndex(const PoemList &poems)
{
    _entries.reserve(size_t(poems.size()) * 2);
    for (qsizetype i = 0; i < poems.size(); ++i) {
        const Poem &poem = poems.at(i);
        const size_t slug = qHash(keyOf(poem.slug));
        const size_t id = qHash(keyOf(poem.id));
        _entries.emplace_back(slug, qint32(i));
        if (id != slug)
            _entries.emplace_back(id, qint32(i));
    }
    std::sort(_entries.begin(), _entries.end());
}

qsizetype PoemSlugIndex::indexOf(const PoemList &poems, const QString &slug) const
{
    const QString key = keyOf(slug);
    if (key.isEmpty())
        return -1;
    const size_t hash = qHash(key);
    // Pairing the hash with -1 sorts it before every real position, so lower_bound lands on the
    // first entry of that hash, which is also its lowest corpus position.
    auto it = std::lower_bound(_entries.begin(), _entries.end(), std::make_pair(hash, qint32(-1)));
    // Candidates come in corpus order; a hash shared by another text is confirmed away.
    for (; it != _entries.end() && it->first == hash; ++it) {
        if (it->second >= poems.size())
            break;
        const Poem &poem = poems.at(it->second);
        if (keyOf(poem.slug) == key || keyOf(poem.id) == key)
            return it->second;
    }
    return -1;
}

} // namespace verso
