#pragma once
// The runs of a recited text block (translation or appreciation): before the piece, the
// piece before the word, the word, the piece after the word, after the piece. Offsets
// are clamped to the text, so a highlight past the text's end draws nothing beyond it.
#include "core/services/tts/tts_types.h"

#include <QList>
#include <QString>
#include <optional>

namespace verso {

struct KaraokeRun {
    enum class Kind { plain, piece, word };
    Kind kind = Kind::plain;
    int start = 0;
    int end = 0;

    friend bool operator==(const KaraokeRun &, const KaraokeRun &) = default;
};

// Up to five non-empty runs covering [0, textLength); one plain run (or none for an
// empty text) when there is no highlight or it names another section.
QList<KaraokeRun> karaokeRuns(int textLength, const std::optional<KaraokeHighlight> &highlight,
                              const QString &section);

// Where the block's piece starts (the clamped chunk start), or nothing when the block is
// not being recited. The block scrolls into view when this differs from the last start.
std::optional<int> karaokePieceStart(int textLength, const std::optional<KaraokeHighlight> &highlight,
                                     const QString &section);

} // namespace verso
