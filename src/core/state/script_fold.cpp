/*
 * Learns a character-folding table from the corpus and applies it to query text. build aligns each
 * Taiwan or Hong Kong title, each Traditional author and each same-count line list with its
 * Simplified counterpart, position by position. For each code point it counts how often it pairs
 * with another character and how often with itself. It keeps a code point's most frequent partner
 * only when that partner beats the self count. fold then maps every code point through the table.
 */
#include "core/state/script_fold.h"

#include <vector>

namespace verso {

namespace {

// Joins a valid surrogate pair into one code point and passes a lone surrogate through as its own
// value, so lengths compare in characters, not in UTF-16 units.
std::vector<char32_t> codePoints(const QString &text)
{
    std::vector<char32_t> out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text.at(i).unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        out.push_back(cp);
    }
    return out;
}

} // namespace

ScriptFold ScriptFold::build(const PoemList &poems)
{
    // pairs[(other << 32) | simplified] = times seen; self[c] = times c stands for itself.
    std::unordered_map<quint64, quint32> pairs;
    std::unordered_map<char32_t, quint32> self;
    std::vector<char32_t> sc, other;
    auto pair = [&](const QString &simplified, const QString &variant) {
        if (simplified == variant || variant.isEmpty())
            return;
        sc = codePoints(simplified);
        other = codePoints(variant);
        // Texts with different character counts cannot be aligned, so they add nothing to either
        // count.
        if (sc.size() != other.size())
            return;
        for (size_t i = 0; i < sc.size(); ++i) {
            if (sc[i] == other[i])
                ++self[sc[i]];
            else
                ++pairs[quint64(other[i]) << 32 | sc[i]];
        }
    };
    for (const Poem &poem : poems) {
        pair(poem.titleSc, poem.titleTw);
        pair(poem.titleSc, poem.titleHk);
        pair(poem.authorSc, poem.authorTc);
        for (const QStringList *lines : {&poem.linesTw, &poem.linesHk})
            if (lines->size() == poem.linesSc.size())
                for (qsizetype k = 0; k < lines->size(); ++k)
                    pair(poem.linesSc.at(k), lines->at(k));
    }
    // Only the characters that pair with another one were counted for themselves in texts
    // that differ; an identical text counts for nothing, which keeps the table to changes.
    std::unordered_map<char32_t, std::pair<char32_t, quint32>> best;
    for (const auto &[key, times] : pairs) {
        const char32_t from = char32_t(key >> 32), to = char32_t(key & 0xFFFFFFFFu);
        auto &slot = best[from];
        // Ties go to the lower Simplified code point, so the table does not depend on the map's
        // iteration order.
        if (times > slot.second || (times == slot.second && to < slot.first))
            slot = {to, times};
    }
    ScriptFold fold;
    for (const auto &[from, choice] : best) {
        const auto it = self.find(from);
        // The partner must strictly exceed the self count: 3 pairings against 3 self-uses leave
        // the character unfolded.
        if (choice.second > (it == self.end() ? 0u : it->second))
            fold._to.emplace(from, choice.first);
    }
    return fold;
}

QString ScriptFold::fold(const QString &text) const
{
    // An empty table returns the text unchanged, with no re-encoding.
    if (_to.empty())
        return text;
    QString out;
    out.reserve(text.size());
    for (char32_t cp : codePoints(text)) {
        const auto it = _to.find(cp);
        const char32_t c = it == _to.end() ? cp : it->second;
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar::highSurrogate(c));
            out.append(QChar::lowSurrogate(c));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }
    return out;
}

} // namespace verso
