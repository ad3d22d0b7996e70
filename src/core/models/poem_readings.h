#pragma once
// The annotation the reader draws over one character of a poem: the poem's own reading in
// context at that position when the corpus carries one, else the lexicon's reading of the
// character. Cells (wide and narrow), the inspector and the share poster all ask here, so
// a character reads the same everywhere it is shown.
#include "core/models/char_lexicon.h"
#include "core/models/poem.h"

#include <QString>
#include <QStringList>

namespace verso {

struct LocaleItem;

namespace PoemReadings {

// The line index that names the title.
constexpr int kTitle = -1;

// The annotation of the character at `position` (a user-perceived character index,
// punctuation counted, as the cells count) of line `line` (kTitle for the title) of the
// poem's text for `locale` (titleFor / linesFor). Code and definition always come from the
// lexicon; pinyin, bopomofo (derived from that pinyin) and jyutping come from the poem when
// it reads that position, else from the lexicon. An index outside the text gives the empty
// annotation.
CharAnnotation annotationAt(const Poem &poem, const CharLexicon &lexicon, const LocaleItem &locale,
                            int line, int position);

// The same for a text already split into characters (the cells' own split): `characters`
// must be the line `line` of the locale's text.
CharAnnotation annotationAt(const Poem &poem, const CharLexicon &lexicon, const LocaleItem &locale,
                            int line, const QStringList &characters, int position);

// The user-perceived characters of a text, as the cells split it.
QStringList characters(const QString &text);

// True for a character that carries a syllable in the poem's readings: a Han letter.
bool takesSyllable(const QString &character);

} // namespace PoemReadings
} // namespace verso
