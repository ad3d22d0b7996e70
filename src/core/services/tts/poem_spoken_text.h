#pragma once
// The text recited for a poem and the maps back from it to the poem's lines: where each
// line starts in the spoken text, and, for the narrow layout, long lines cut into short
// clauses that keep their start offsets. Offsets count UTF-16 code units.
#include "core/models/locale_item.h"
#include "core/models/poem.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace verso {

struct PoemSpokenData {
    QList<int> lineOffsets; // where line i starts in `text`
    QString text;           // title, "，", author, "。", then every line with no separator

    friend bool operator==(const PoemSpokenData &, const PoemSpokenData &) = default;
};

struct SpokenClause {
    int startOffset = 0;
    QString text;

    friend bool operator==(const SpokenClause &, const SpokenClause &) = default;
};

class PoemSpokenText {
public:
    static PoemSpokenData _buildPoemSpokenData(const Poem &poem, const LocaleItem &locale);

    // One clause per line of up to 13 user-perceived characters; a longer line is cut
    // after "，；！？。" and neighbouring parts are joined again while they fit in 11.
    // A line whose offset is missing starts at 0.
    static QList<SpokenClause> _splitMobileClausesWithOffsets(const QStringList &lines,
                                                              const QList<int> &lineOffsets);

    // User-perceived characters (extended grapheme clusters).
    static int graphemeCount(const QString &text);
};

} // namespace verso
