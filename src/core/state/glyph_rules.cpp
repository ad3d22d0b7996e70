/*
 * Implements the pixel-free cell rules: splitting a line into graphemes, building reveal and line
 * keys, masking, karaoke offsets and highlight tests, the search tint, and what a tap on each
 * layout's cell changes. The key helpers pick a per-layout text through a switch, and the tap
 * functions build a GlyphTap that HomeState::applyGlyphTap applies in one change. The functions
 * share no state, so they can be called in any order.
 */
#include "core/state/glyph_rules.h"

#include <QTextBoundaryFinder>

namespace verso {

QStringList splitCharacters(const QString &line)
{
    QStringList characters;
    // Grapheme boundaries keep a surrogate pair, or a base character with its combining marks, in
    // one entry; splitting by QChar would cut them apart.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        // Zero-length spans are skipped, so the list never holds an empty entry.
        if (end > start)
            characters.append(line.mid(start, end - start));
        start = end;
    }
    return characters;
}

namespace {
QLatin1String marker(GlyphLayout layout)
{
    switch (layout) {
    case GlyphLayout::DesktopHorizontal: return QLatin1String("_h_");
    case GlyphLayout::DesktopVertical: return QLatin1String("_v_");
    case GlyphLayout::NarrowHorizontal: return QLatin1String("_mh_");
    case GlyphLayout::NarrowVertical: return QLatin1String("_mv_");
    }
    // Reached only for a value outside the four enumerators; it falls back to the desktop
    // horizontal marker, as linePrefix does.
    return QLatin1String("_h_");
}

QLatin1String linePrefix(GlyphLayout layout)
{
    switch (layout) {
    case GlyphLayout::DesktopHorizontal: return QLatin1String("d_line_");
    case GlyphLayout::DesktopVertical: return QLatin1String("dv_line_");
    case GlyphLayout::NarrowHorizontal: return QLatin1String("m_line_");
    case GlyphLayout::NarrowVertical: return QLatin1String("mv_line_");
    }
    return QLatin1String("d_line_");
}

bool isDesktop(GlyphLayout layout)
{
    return layout == GlyphLayout::DesktopHorizontal || layout == GlyphLayout::DesktopVertical;
}

// An out-of-range index gives false, so tapNarrow can probe index + 1 and index - 1 at a line's
// ends without its own bounds checks.
bool isAnnotatedAt(const CharLexicon &lexicon, const QStringList &characters, int index)
{
    return index >= 0 && index < characters.size()
        && lexicon.lookup(characters.at(index)).isAnnotated();
}
} // namespace

QString revealKey(const QString &poemId, GlyphLayout layout, int lineIndex, int characterIndex)
{
    return poemId % marker(layout) % QString::number(lineIndex) % QLatin1Char('_')
        % QString::number(characterIndex);
}

QString lineKey(const QString &poemId, GlyphLayout layout, int lineIndex)
{
    return linePrefix(layout) % poemId % QLatin1Char('_') % QString::number(lineIndex);
}

bool isMasked(GlyphLayout layout, bool reciteMode, bool annotated, int characterIndex,
              const QString &revealKey, const QSet<QString> &revealedChars)
{
    // Outside recitation practice, and for characters without an annotation, nothing is masked
    // whatever the revealed set holds.
    if (!reciteMode || !annotated)
        return false;
    // On desktop, indexes 0, 2, 4 … always stay visible; only 1, 3, 5 … can be masked.
    if (isDesktop(layout) && characterIndex % 2 == 0)
        return false;
    return !revealedChars.contains(revealKey);
}

int karaokeOffset(int lineStart, const QStringList &characters, int characterIndex)
{
    // Example: lineStart 10, characters "春", "眠", "😀", index 3 gives 10 + 1 + 1 + 2 = 14, because
    // the emoji takes two UTF-16 units. An index past the end stops at the list's size.
    int offset = lineStart;
    for (int i = 0; i < characterIndex && i < characters.size(); ++i)
        offset += int(characters.at(i).size());
    return offset;
}

bool isHighlighted(const std::optional<HighlightSpan> &highlight, int cellOffset)
{
    // The span is half-open: start 4 and end 6 light offsets 4 and 5 but not 6.
    return highlight && highlight->section == QLatin1String("poem")
        && highlight->start <= cellOffset && highlight->end > cellOffset;
}

bool shouldScrollLineIntoView(const std::optional<HighlightSpan> &highlight, int lineStart,
                              int lineLength, int lastScrolledLineStart)
{
    // Only the highlight's start is tested; the last-scrolled check keeps a line from being
    // scrolled to again while the highlight moves within it.
    return highlight && highlight->section == QLatin1String("poem")
        && highlight->start >= lineStart && highlight->start < lineStart + lineLength
        && lineStart != lastScrolledLineStart;
}

bool isSearchMatch(const QString &searchQuery, bool masked, const QString &character)
{
    // The query is tested for containing the character, so a query "春眠" tints every cell whose
    // character is 春 or 眠. Masked cells are never tinted, so a tint cannot point at a hidden
    // character.
    const QString query = searchQuery.trimmed();
    if (query.isEmpty() || masked)
        return false;
    return query.toLower().contains(character.toLower());
}

QString withoutWordPunctuation(const QString &text)
{
    static const QString punctuation = QStringLiteral("，。！？、；：");
    QString result;
    result.reserve(text.size());
    // The loop compares single QChar units; each of the listed marks is one UTF-16 unit.
    for (QChar c : text)
        if (!punctuation.contains(c))
            result.append(c);
    return result;
}

GlyphTap tapDesktopHorizontal(const CharLexicon &lexicon, const QStringList &characters,
                              int characterIndex, bool masked, const QString &revealKey)
{
    GlyphTap tap;
    if (characterIndex < 0 || characterIndex >= characters.size())
        return tap;
    const QString &character = characters.at(characterIndex);
    // At the last character `next` is empty, so the word is built from the character alone.
    const QString next = characterIndex + 1 < characters.size() ? characters.at(characterIndex + 1)
                                                                : QString();
    QString word = withoutWordPunctuation(character + next);
    // Example: tapping "，" followed by "。" strips both, so the word falls back to the tapped "，"
    // itself.
    if (word.isEmpty())
        word = character;
    tap.applies = true;
    tap.inspectedChar = lexicon.lookup(character);
    tap.inspectedWord = word;
    // Only a masked cell carries a reveal key; tapping a visible cell leaves the revealed set as
    // it is.
    if (masked)
        tap.reveal = revealKey;
    return tap;
}

GlyphTap tapDesktopVertical(const CharLexicon &lexicon, const QStringList &characters,
                            int characterIndex, bool masked, const QString &revealKey)
{
    GlyphTap tap;
    if (characterIndex < 0 || characterIndex >= characters.size())
        return tap;
    // No word is set, so inspectedWord stays absent and applyGlyphTap keeps the previous word.
    tap.applies = true;
    tap.inspectedChar = lexicon.lookup(characters.at(characterIndex));
    if (masked)
        tap.reveal = revealKey;
    return tap;
}

GlyphTap tapNarrow(const CharLexicon &lexicon, const QStringList &characters,
                   int characterIndex, const QString &revealKey)
{
    GlyphTap tap;
    // A tap on a character without an annotation leaves `applies` false, which applyGlyphTap
    // ignores.
    if (!isAnnotatedAt(lexicon, characters, characterIndex))
        return tap;
    const QString &character = characters.at(characterIndex);
    tap.applies = true;
    // The key is set whether or not the cell is masked, so each applying narrow tap also makes
    // applyGlyphTap report an Annotations change.
    tap.reveal = revealKey;
    tap.inspectedChar = lexicon.lookup(character);
    // The following character is preferred: with A, B, C all annotated, tapping B gives "BC", and
    // tapping C gives "BC" as well because C has no next character.
    if (isAnnotatedAt(lexicon, characters, characterIndex + 1))
        tap.inspectedWord = character + characters.at(characterIndex + 1);
    else if (isAnnotatedAt(lexicon, characters, characterIndex - 1))
        tap.inspectedWord = characters.at(characterIndex - 1) + character;
    else
        tap.inspectedWord = character;
    return tap;
}

} // namespace verso
