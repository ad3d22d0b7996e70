#pragma once
// Records shared by the recitation service and the screens that draw it. Offsets count
// UTF-16 code units of the recited text (QString indexes), end exclusive.
#include <QMetaType>
#include <QString>

namespace verso {

// The recitation service's playback state.
enum class PoemPlaybackState { idle, loading, playing, paused };

// "PoemPlaybackState." followed by the value's name.
QString toString(PoemPlaybackState state);
// The value's name alone ("idle", "loading", ...), as printed by verso-cli.
QString stateName(PoemPlaybackState state);

// One piece of the text to recite: `text` is trimmed, [start, end) is the untrimmed
// range it came from.
struct SpokenChunk {
    QString text;
    int start = 0;
    int end = 0;

    friend bool operator==(const SpokenChunk &, const SpokenChunk &) = default;
};

// One timed word of a piece: audio time in milliseconds and offsets in the recited text
// (already shifted by the piece's start).
struct WordSpan {
    int startMs = 0;
    int endMs = 0;
    int start = 0;
    int end = 0;

    friend bool operator==(const WordSpan &, const WordSpan &) = default;
};

// The published karaoke highlight: the section being recited, the piece being played
// and the lit span inside it.
struct KaraokeHighlight {
    QString section;
    int chunkStart = 0;
    int chunkEnd = 0;
    int start = 0;
    int end = 0;

    friend bool operator==(const KaraokeHighlight &, const KaraokeHighlight &) = default;
};

} // namespace verso

Q_DECLARE_METATYPE(verso::PoemPlaybackState)
