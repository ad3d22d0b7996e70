/*
 * Cuts a recited text block into plain, piece and word runs from a speech highlight. Both
 * functions go through recites(), so an empty text or a highlight for another section is treated
 * the same way in each. karaokeRuns clamps the chunk to the text and then the word into the chunk.
 * karaokePieceStart reports only the clamped chunk start.
 */
#include "core/state/karaoke_runs.h"

#include <algorithm>

namespace verso {

namespace {
bool recites(int textLength, const std::optional<KaraokeHighlight> &highlight, const QString &section)
{
    return highlight && highlight->section == section && textLength > 0;
}
} // namespace

QList<KaraokeRun> karaokeRuns(int textLength, const std::optional<KaraokeHighlight> &highlight,
                              const QString &section)
{
    QList<KaraokeRun> runs;
    if (!recites(textLength, highlight, section)) {
        if (textLength > 0)
            runs.append({KaraokeRun::Kind::plain, 0, textLength});
        return runs;
    }
    const int n = textLength;
    // Each bound is clamped inside the one before it, so the runs stay ordered and never overlap.
    // For example, n = 10, chunk 3..20 and word 5..6 give cs = 3, ce = 10, ws = 5, we = 6. The
    // runs are then plain 0–3, piece 3–5, word 5–6 and piece 6–10, with no trailing plain run.
    const int cs = std::clamp(highlight->chunkStart, 0, n);
    const int ce = std::clamp(highlight->chunkEnd, cs, n);
    const int ws = std::clamp(highlight->start, cs, ce);
    const int we = std::clamp(highlight->end, ws, ce);
    const KaraokeRun all[] = {
        {KaraokeRun::Kind::plain, 0, cs}, {KaraokeRun::Kind::piece, cs, ws}, {KaraokeRun::Kind::word, ws, we},
        {KaraokeRun::Kind::piece, we, ce}, {KaraokeRun::Kind::plain, ce, n},
    };
    // Empty runs are dropped, so a word at the chunk start has no leading piece.
    for (const KaraokeRun &run : all)
        if (run.end > run.start)
            runs.append(run);
    return runs;
}

std::optional<int> karaokePieceStart(int textLength, const std::optional<KaraokeHighlight> &highlight,
                                     const QString &section)
{
    if (!recites(textLength, highlight, section))
        return std::nullopt;
    return std::clamp(highlight->chunkStart, 0, textLength);
}

} // namespace verso
