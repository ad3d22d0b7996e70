#pragma once
// Bounds on data that comes from outside the program: side files, the cached corpus and
// downloads. They keep a damaged or hostile input from crashing the reader or growing it
// without bound; each is set well above the largest real input, the full chinese-poetry
// dataset (332,674 poems in 329 MB: at most 664 lines in a poem, 454 characters in a line
// and 15,514 characters in a poem's lines). The README lists them.
#include <QtGlobal>

namespace verso::limits {

inline constexpr qint64 kMiB = 1024 * 1024;

// Nesting of arrays and objects in any JSON document read from outside.
inline constexpr int kMaxJsonDepth = 64;

// A corpus file or download: four times the full dataset.
inline constexpr qint64 kLargestPlausibleCorpusBytes = 330 * kMiB;
inline constexpr qint64 kMaxCorpusBytes = 4 * kLargestPlausibleCorpusBytes;
// The corpus manifest: a version and a count.
inline constexpr qint64 kMaxManifestBytes = 64 * 1024;
// The character lexicon (the shipped one is 0.5 MB) and the locale list (17 KB).
inline constexpr qint64 kMaxLexiconBytes = 64 * kMiB;
inline constexpr qint64 kMaxLocaleListBytes = 4 * kMiB;
// Notes of one poem (a few KB), word timings of one spoken piece, its audio.
inline constexpr qint64 kMaxNotesBytes = 1 * kMiB;
inline constexpr qint64 kMaxTimingsBytes = 1 * kMiB;
inline constexpr qint64 kMaxSpeechAudioBytes = 16 * kMiB;

// One poem's line lists ("lines", "linesSc", "linesTw", "linesHk", each on its own):
// lines in a list, UTF-16 code units in a line, and in all lines of a list together.
inline constexpr qsizetype kMaxPoemLines = 2000;
inline constexpr qsizetype kMaxLineLength = 2000;
inline constexpr qsizetype kMaxPoemCharacters = 100000;

} // namespace verso::limits
