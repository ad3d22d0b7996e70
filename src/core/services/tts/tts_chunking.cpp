// Cutting a recited text into spoken pieces.
#include "core/services/tts/verso_tts_service.h"

#include <algorithm>

namespace verso {

namespace {

// Sentence ends and newlines: a piece is cut just after the last one of these inside its window.
bool isHardBreak(QChar c)
{
    switch (c.unicode()) {
    case u'。': case u'！': case u'？': case u'.': case u'!': case u'?': case u'\n':
        return true;
    default:
        return false;
    }
}

// Clause marks and any whitespace; these are used only when the window holds no hard break.
bool isSoftBreak(QChar c)
{
    switch (c.unicode()) {
    case u'，': case u',': case u';': case u'；': case u'、':
        return true;
    default:
        return c.isSpace();
    }
}

// Offset just after the last code unit in [from, to) that matches, or -1.
template <typename Predicate>
qsizetype endOfLastMatch(const QString &text, qsizetype from, qsizetype to, Predicate matches)
{
    // Scans backwards, so the break nearest the end of the window wins.
    for (qsizetype k = to - 1; k >= from; --k)
        if (matches(text.at(k)))
            return k + 1;
    return -1;
}

} // namespace

VersoTtsService::PieceSizes VersoTtsService::pieceSizesFor(const QString &section)
{
    // Poems use one large window; other sections use a shorter first window of 140 code units,
    // then 220 for each later piece.
    if (section == QLatin1String("poem"))
        return {600, 600};
    return {140, 220};
}

QList<SpokenChunk> VersoTtsService::_splitIntoChunks(const QString &input, int firstSize,
                                                     int laterSize)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    // A size below one would never advance.
    firstSize = std::max(firstSize, 1);
    laterSize = std::max(laterSize, 1);
    const int n = int(text.size());
    // Text that fits the first window becomes one piece covering [0, n).
    if (n <= firstSize)
        return {{text, 0, n}};

    QList<SpokenChunk> result;
    int i = 0;
    while (i < n) {
        // Skips the whitespace between pieces, so each piece's start offset points at a non-space
        // character.
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const int size = result.isEmpty() ? firstSize : laterSize;
        int end = i + size;
        if (end >= n) {
            result.append({text.mid(i), i, n});
            break;
        }
        const qsizetype hard = endOfLastMatch(text, i, end, isHardBreak);
        if (hard > 0) {
            // Any sentence end wins, however short the piece becomes.
            end = int(hard);
        } else {
            const qsizetype soft = endOfLastMatch(text, i, end, isSoftBreak);
            // A soft break is used only if it leaves the piece longer than 45% of the window. With
            // a window of 140, the break must lie more than 63 code units past i; otherwise the
            // cut falls at i + size, possibly mid-word.
            if (soft > 0 && double(soft - i) > 0.45 * size)
                end = int(soft);
        }
        // The stored text is trimmed, while start and end keep the untrimmed window [i, end)
        // within the trimmed input.
        const QString piece = text.mid(i, end - i).trimmed();
        if (!piece.isEmpty())
            result.append({piece, i, end});
        i = end;
    }
    if (result.isEmpty())
        return {{text, 0, n}};
    return result;
}

} // namespace verso
