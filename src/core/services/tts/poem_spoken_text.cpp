/*
 * Builds the text recited for a poem and maps it back to lines and clauses. _buildPoemSpokenData
 * joins the title, the author and the lines into one string and records where each line starts.
 * _splitMobileClausesWithOffsets takes those lines and offsets and cuts long lines into shorter
 * clauses, each with its own start offset. Lengths used for cutting come from graphemeCount, so
 * they count user-perceived characters, while all offsets stay in UTF-16 code units.
 */
#include "core/services/tts/poem_spoken_text.h"

#include <QTextBoundaryFinder>

namespace verso {

namespace {

// Both thresholds count grapheme clusters: a line of up to kLongLine stays whole, and parts are
// joined only while the joined text stays within kMergedClause.
constexpr int kLongLine = 13;
constexpr int kMergedClause = 11;

bool endsClause(QChar c)
{
    switch (c.unicode()) {
    case u'，': case u'；': case u'！': case u'？': case u'。':
        return true;
    default:
        return false;
    }
}

// Splits after every clause-ending mark, keeping the mark with the text before it.
QStringList splitAfterMarks(const QString &line)
{
    QStringList parts;
    qsizetype from = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (endsClause(line.at(i))) {
            parts.append(line.mid(from, i + 1 - from));
            from = i + 1;
        }
    }
    parts.append(line.mid(from));
    return parts;
}

} // namespace

int PoemSpokenText::graphemeCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Each step moves to the next grapheme boundary, and the boundary at 0 is not counted, so "ab"
    // counts 2 and a surrogate pair counts 1.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

PoemSpokenData PoemSpokenText::_buildPoemSpokenData(const Poem &poem, const LocaleItem &locale)
{
    PoemSpokenData data;
    // The header "title，author。" comes first, so the first line's offset equals the header's
    // length in code units.
    data.text = poem.titleFor(locale) + QStringLiteral("，") + poem.authorFor(locale)
                + QStringLiteral("。");
    const QStringList &lines = poem.linesFor(locale);
    data.lineOffsets.reserve(lines.size());
    for (const QString &line : lines) {
        // The offset is taken before the line is appended; lines follow each other with no
        // separator.
        data.lineOffsets.append(int(data.text.size()));
        data.text += line;
    }
    return data;
}

QList<SpokenClause> PoemSpokenText::_splitMobileClausesWithOffsets(const QStringList &lines,
                                                                   const QList<int> &lineOffsets)
{
    QList<SpokenClause> clauses;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const int a = i < lineOffsets.size() ? lineOffsets.at(i) : 0;
        // An empty or short line becomes a single clause at the line's own offset.
        if (line.isEmpty() || graphemeCount(line) <= kLongLine) {
            clauses.append({a, line});
            continue;
        }
        QStringList parts;
        for (const QString &part : splitAfterMarks(line)) {
            const QString trimmed = part.trimmed();
            if (!trimmed.isEmpty())
                parts.append(trimmed);
        }
        // A long line with no clause mark, or with only one non-empty part after trimming, is kept
        // whole.
        if (parts.size() < 2) {
            clauses.append({a, line});
            continue;
        }
        QStringList merged;
        for (const QString &part : std::as_const(parts)) {
            // Example: "春眠不觉晓，" and "处处闻啼鸟。" are 6 graphemes each, and joined they make 12, which
            // is over 11, so they stay separate; two 5-grapheme parts would join into one
            // 10-grapheme clause.
            if (!merged.isEmpty() && graphemeCount(merged.last() + part) <= kMergedClause)
                merged.last() += part;
            else
                merged.append(part);
        }
        qsizetype cursor = 0;
        for (const QString &clause : std::as_const(merged)) {
            // Trimmed parts are searched for in the original line from a moving cursor, so
            // repeated clauses map to successive occurrences; if a part is not found, the cursor
            // position is used as its offset.
            const qsizetype found = line.indexOf(clause, cursor);
            const qsizetype offset = found >= 0 ? found : cursor;
            cursor = offset + clause.size();
            clauses.append({a + int(offset), clause});
        }
    }
    return clauses;
}

} // namespace verso
