#pragma once
// The rules of the poem's glyph cells, free of pixels: position keys, recitation-practice
// masking, the karaoke position and highlight of a cell, the search tint, when a recited
// line scrolls into view, and what a tap on each cell variant changes. The widgets draw
// from these; HomeState applies a tap's outcome in one state change.
#include "core/models/char_lexicon.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace verso {

// The four ways a poem's lines are laid out. The narrow horizontal layout counts clauses
// over the whole poem where the others count lines.
enum class GlyphLayout { DesktopHorizontal, DesktopVertical, NarrowHorizontal, NarrowVertical };

// A line split into user-perceived characters (extended grapheme clusters).
QStringList splitCharacters(const QString &line);

// The reveal key of a masked position: id, layout marker ("_h_", "_v_", "_mh_", "_mv_"),
// line (or clause) index, "_", character index.
QString revealKey(const QString &poemId, GlyphLayout layout, int lineIndex, int characterIndex);
// The per-line anchor key: prefix ("d_line_", "dv_line_", "m_line_", "mv_line_"), id, "_",
// line (or clause) index.
QString lineKey(const QString &poemId, GlyphLayout layout, int lineIndex);

// Whether a cell is masked while reciteMode is on. Desktop layouts hide annotated
// characters at odd indexes only; the narrow layouts hide every annotated character.
// A revealed key is never masked.
bool isMasked(GlyphLayout layout, bool reciteMode, bool annotated, int characterIndex,
              const QString &revealKey, const QSet<QString> &revealedChars);

// The recitation highlight as the cells see it: a section and a half-open span of UTF-16
// offsets into that section's spoken text.
struct HighlightSpan {
    QString section;
    int start = 0;
    int end = 0;
};

// The cell's offset in the spoken text: the line's start plus the UTF-16 lengths of the
// characters before it.
int karaokeOffset(int lineStart, const QStringList &characters, int characterIndex);
// Highlighted: a "poem" highlight with start <= offset < end.
bool isHighlighted(const std::optional<HighlightSpan> &highlight, int cellOffset);
// A recited line scrolls into view when a "poem" highlight starts inside it and its start
// differs from the line last scrolled to.
bool shouldScrollLineIntoView(const std::optional<HighlightSpan> &highlight, int lineStart,
                              int lineLength, int lastScrolledLineStart);

// Desktop horizontal search tint: the trimmed query is not empty, the cell is not masked,
// and the lower-cased trimmed query contains the lower-cased character.
bool isSearchMatch(const QString &searchQuery, bool masked, const QString &character);

// The inspector word's punctuation: every character of "，。！？、；：".
QString withoutWordPunctuation(const QString &text);

// What a tap changes. A tap that does nothing has `applies` false.
struct GlyphTap {
    bool applies = false;
    CharAnnotation inspectedChar;
    std::optional<QString> inspectedWord; // absent: the word stays
    std::optional<QString> reveal;        // a key to add to the revealed set
};

// Desktop horizontal cell: select it, word = it and the next character without punctuation
// (the character itself when that leaves nothing), open it when masked.
GlyphTap tapDesktopHorizontal(const CharLexicon &lexicon, const QStringList &characters,
                              int characterIndex, bool masked, const QString &revealKey);
// Desktop vertical cell: select it, open it when masked; the word stays.
GlyphTap tapDesktopVertical(const CharLexicon &lexicon, const QStringList &characters,
                            int characterIndex, bool masked, const QString &revealKey);
// Narrow cell: nothing unless annotated; otherwise open it (masked or not), select it and
// pair it with an annotated next, else an annotated previous character.
GlyphTap tapNarrow(const CharLexicon &lexicon, const QStringList &characters,
                   int characterIndex, const QString &revealKey);

} // namespace verso
