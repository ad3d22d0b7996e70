#pragma once
// The poem as it leaves the reader: the plain text that Ctrl+C puts on the clipboard
// (title, byline, a blank line, the lines) and the HTML of "Copy with readings", where each
// Han letter carries its reading in <ruby> for pasting into a document. Both follow the
// locale as the poem card does (its script, its phonetic system, the cached notes' title
// and author). Texts from the corpus are escaped; the HTML holds no script, style or link.
#include "core/models/char_lexicon.h"
#include "core/models/locale_item.h"
#include "core/models/poem.h"
#include "core/services/poem_notes_service.h"
#include "core/state/recitation_mask.h"

#include <QString>
#include <optional>

namespace verso::PoemExport {

// "title\nbyline\n\nline 1\nline 2\n…" with "\n" line ends.
QString plainText(const Poem &poem, const LocaleItem &locale,
                  const std::optional<PoemNotesResult> &notes = std::nullopt);

// A fragment of HTML: <h2> title with readings, <p> byline, one <p> per line with readings.
QString rubyHtml(const Poem &poem, const CharLexicon &lexicon, const LocaleItem &locale,
                 const std::optional<PoemNotesResult> &notes = std::nullopt);

// The plain text of a worksheet: the lines masked at `level`, the title and byline kept.
QString worksheetText(const Poem &poem, const LocaleItem &locale, MaskLevel level,
                      const std::optional<PoemNotesResult> &notes = std::nullopt);

// What a printed page shows, cell by cell: the title and byline, then each line's
// characters with the reading above (when readings are on) and the code below (when codes
// are on), as the poem card shows them. For a worksheet, `hidden` marks the characters
// drawn as empty boxes (their reading and code are left out too).
struct PageCell {
    QString text;
    QString reading;
    QString code;
    bool hidden = false;
    friend bool operator==(const PageCell &, const PageCell &) = default;
};
struct PageContent {
    QString title;
    QString byline;
    QList<QList<PageCell>> lines;
};
struct PageOptions {
    bool readings = true;
    bool codes = false;
    bool useQuick = false;
    MaskLevel mask = MaskLevel::None; // a worksheet when not None
};
PageContent pageContent(const Poem &poem, const CharLexicon &lexicon, const LocaleItem &locale,
                        const PageOptions &options,
                        const std::optional<PoemNotesResult> &notes = std::nullopt);

} // namespace verso::PoemExport
