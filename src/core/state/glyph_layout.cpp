/*
 * Lays out a poem's characters as cells for four modes: desktop horizontal and vertical, and
 * narrow horizontal and vertical. layoutPoemGlyphs picks one mode. Each mode splits the text into
 * characters and gets each cell's texts and flags from describeCell, then measures it with the
 * caller's width callback and the metrics and assigns its rectangles. Cells are appended to one
 * flat list, one line at a time, and each GlyphLine's firstCell/cellCount index into that list.
 * cellAt, litCells and lineToScroll query the finished layout, and GlyphTypeSizes turns type sizes
 * into the metrics.
 */
#include "core/state/glyph_layout.h"

#include "core/services/tts/poem_spoken_text.h"
#include "core/theme/app_themes.h"

#include <algorithm>
#include <cmath>

namespace verso {

namespace {

const QString kMask = QStringLiteral("□");

const QString kMaskedReading = QStringLiteral("·");

// The texts and flags of one cell, before it is placed. `characters` are the characters of
// the row or column the cell stands in; the annotation comes from the poem's line
// `sourceLine` at `sourceIndex` (the same place outside the narrow clauses).
GlyphCell describeCell(const GlyphLayoutInput &input, const CharLexicon &lexicon, const GlyphAnnotate &annotate,
                       GlyphLayout layout, int line, const QStringList &characters, int index, int lineStart,
                       int sourceLine, const QStringList &sourceCharacters, int sourceIndex)
{
    GlyphCell cell;
    cell.line = line;
    cell.index = index;
    cell.sourceLine = sourceLine;
    cell.sourceIndex = sourceIndex;
    cell.character = characters.at(index);
    // A caller-supplied annotate wins and sees the source line and position, so the reading can
    // depend on context; without it the lexicon looks up the bare character.
    const CharAnnotation annotation =
        annotate ? annotate(sourceLine, sourceCharacters, sourceIndex) : lexicon.lookup(cell.character);
    cell.annotated = annotation.isAnnotated();
    cell.revealKey = revealKey(input.poemId, layout, line, index);
    cell.masked = isMasked(layout, input.reciteMode, cell.annotated, index, cell.revealKey,
                           input.revealedChars);
    cell.shownCharacter = cell.masked ? kMask : cell.character;
    // The character's offset in the poem text, against which litCells later compares the highlight
    // span.
    cell.karaokeOffset = karaokeOffset(lineStart, characters, index);
    // DesktopVertical matches neither branch, so its cells never get a reading, a code, a search
    // match or a selection.
    if (layout == GlyphLayout::DesktopHorizontal) {
        if (input.showPhonetic && !cell.masked)
            cell.reading = annotation.readingFor(input.defaultPhonetic);
        if (input.showCangjie && !cell.masked)
            cell.code = annotation.codeFor(input.useQuick);
        cell.searchMatch = isSearchMatch(input.searchQuery, cell.masked, cell.character);
    } else if (layout == GlyphLayout::NarrowHorizontal || layout == GlyphLayout::NarrowVertical) {
        // Narrow cells keep their code while masked and read "·" instead of the reading.
        if (input.showPhonetic && cell.annotated)
            cell.reading = cell.masked ? kMaskedReading : annotation.readingFor(input.defaultPhonetic);
        if (input.showCangjie && cell.annotated)
            cell.code = annotation.codeFor(input.useQuick);
        // An empty inspectedCharacter selects nothing, and only annotated cells can be selected.
        cell.selected = cell.annotated && !input.inspectedCharacter.isEmpty()
            && input.inspectedCharacter == cell.character;
    }
    return cell;
}

GlyphCell describeCell(const GlyphLayoutInput &input, const CharLexicon &lexicon, const GlyphAnnotate &annotate,
                       GlyphLayout layout, int line, const QStringList &characters, int index, int lineStart)
{
    // Outside the narrow clauses, the cell's own line and position are also its annotation source.
    return describeCell(input, lexicon, annotate, layout, line, characters, index, lineStart, line, characters,
                        index);
}

// Punctuation that ends a clause or closes a quotation: a run never starts with it.
bool closesClause(const GlyphCell &cell)
{
    static const QString marks = QStringLiteral("，。！？、；：,.!?;:」』）)”’》〉");
    // Annotated cells never count as marks. The length check rejects multi-unit characters, which
    // a substring test could otherwise match inside the mark list.
    return !cell.annotated && cell.character.size() == 1 && marks.contains(cell.character);
}

// Where a run that starts at `first` and could hold the cells before `fits` ends, when the
// line goes on after it: after the run's last clause-ending mark, so a clause stays
// whole; failing that, never so that the next run starts with such a mark (the
// character before it goes along). At least one cell stays in the run.
int wrapBefore(const QList<GlyphCell> &cells, int first, int fits)
{
    // The rest of the line fits, so the run ends there.
    if (fits >= cells.size())
        return fits;
    // With k > first, a run cut here keeps at least two cells. Example: cells "春眠不觉晓，处处…", first
    // 0, fits 8: k = 5 is "，" followed by "处", so the run ends after "，" at 6.
    for (int k = fits - 1; k > first; --k)
        if (closesClause(cells.at(k)) && !closesClause(cells.at(k + 1)))
            return k + 1;
    int end = fits;
    // No clause ends inside the run: pull the end back while the next run would start with a mark.
    // Example: fits 5 with cell 5 being "，": end becomes 4, so "晓" moves on with "，".
    while (end - first > 1 && closesClause(cells.at(end)))
        --end;
    return end;
}

struct HorizontalSizes {
    double contentWidth = 0;
    double width = 0;
    double height = 0;
};

double cellPaddingX(const GlyphCell &cell, const GlyphLayoutInput &input, const GlyphMetrics &m)
{
    // Narrow unannotated cells take the plain padding; desktop cells always take cellPaddingX.
    return input.narrow && !cell.annotated ? m.plainCellPaddingX : m.cellPaddingX;
}

HorizontalSizes horizontalSizes(const GlyphCell &cell, const GlyphLayoutInput &input,
                                const GlyphMetrics &m, const GlyphTextWidth &width)
{
    HorizontalSizes s;
    s.contentWidth = width(cell.shownCharacter, GlyphText::Character);
    if (!cell.reading.isEmpty())
        s.contentWidth = std::max(s.contentWidth, width(cell.reading, GlyphText::Reading));
    if (!cell.code.isEmpty())
        s.contentWidth = std::max(s.contentWidth, width(cell.code, GlyphText::Code) + 2 * m.codePlatePaddingX);
    // The content width is the widest of the character, the reading and the code plate. Example: a
    // character 24, a reading 30 and a plate 28 wide give content 30, plus the side padding twice.
    s.width = s.contentWidth + 2 * cellPaddingX(cell, input, m);
    // The blank lines keep their height, so every cell of a line is equally tall.
    s.height = 2 * m.cellPaddingY + m.characterLineHeight
        + (input.showPhonetic ? m.readingLineHeight : 0.0)
        + (input.showCangjie ? m.codeGap + m.codeLineHeight : 0.0);
    return s;
}

void placeHorizontalCell(GlyphCell &cell, QPointF topLeft, const HorizontalSizes &s,
                         const GlyphLayoutInput &input, const GlyphMetrics &m,
                         const GlyphTextWidth &width)
{
    cell.box = QRectF(topLeft, QSizeF(s.width, s.height));
    const double left = topLeft.x() + cellPaddingX(cell, input, m);
    double y = topLeft.y() + m.cellPaddingY;
    // The reading row's height is reserved whenever readings are shown, even when this cell has
    // none; its rect is then left empty.
    if (input.showPhonetic) {
        if (!cell.reading.isEmpty())
            cell.readingRect = QRectF(left, y, s.contentWidth, m.readingLineHeight);
        y += m.readingLineHeight;
    }
    cell.characterRect = QRectF(left, y, s.contentWidth, m.characterLineHeight);
    y += m.characterLineHeight;
    if (input.showCangjie && !cell.code.isEmpty()) {
        const double plateWidth = width(cell.code, GlyphText::Code) + 2 * m.codePlatePaddingX;
        // The plate is centred under the character: content 40 and plate 30 start it 5 to the
        // right of `left`.
        cell.codePlate = QRectF(left + (s.contentWidth - plateWidth) / 2, y + m.codeGap,
                                plateWidth, m.codeLineHeight);
    }
}

void layoutHorizontal(PoemGlyphLayout &out, const GlyphLayoutInput &input, const CharLexicon &lexicon,
                      const GlyphAnnotate &annotate, const GlyphMetrics &m, const GlyphTextWidth &width,
                      double availableWidth)
{
    double y = 0;
    // Starting at availableWidth means the layout is never narrower than the view; only an
    // oversized run widens it.
    double widest = availableWidth;
    for (int li = 0; li < input.lines.size(); ++li) {
        const QStringList characters = splitCharacters(input.lines.at(li));
        GlyphLine line;
        line.index = li;
        line.key = lineKey(input.poemId, GlyphLayout::DesktopHorizontal, li);
        line.text = input.lines.at(li);
        // A line without an offset counts from 0.
        line.startOffset = input.lineOffsets.value(li, 0);
        line.length = int(input.lines.at(li).size());
        line.firstCell = int(out.cells.size());
        line.cellCount = int(characters.size());

        QList<GlyphCell> cells;
        QList<HorizontalSizes> sizes;
        for (int i = 0; i < characters.size(); ++i) {
            cells.append(describeCell(input, lexicon, annotate, GlyphLayout::DesktopHorizontal, li, characters, i,
                                      line.startOffset));
            sizes.append(horizontalSizes(cells.last(), input, m, width));
        }

        // Runs: as many cells as fit, at least one; each run centred, cells on its bottom edge.
        const double top = y;
        int i = 0;
        while (i < cells.size()) {
            // Greedy fill: the first cell is always taken, even when wider than the space.
            // Example: space 100, widths 30 and gap 5 give 30, 65, 100, so three cells fit
            // (equality passes) and a fourth would need 135.
            int end = i + 1;
            double runWidth = sizes.at(i).width;
            while (end < cells.size() && runWidth + m.cellGap + sizes.at(end).width <= availableWidth) {
                runWidth += m.cellGap + sizes.at(end).width;
                ++end;
            }
            // wrapBefore may shorten the run, so its width and height are recomputed for the cells
            // it really keeps.
            end = wrapBefore(cells, i, end);
            runWidth = sizes.at(i).width;
            double runHeight = sizes.at(i).height;
            for (int k = i + 1; k < end; ++k) {
                runWidth += m.cellGap + sizes.at(k).width;
                runHeight = std::max(runHeight, sizes.at(k).height);
            }
            widest = std::max(widest, runWidth);
            // A run wider than the space is clamped to start at 0 instead of a negative x.
            double x = std::max(0.0, (availableWidth - runWidth) / 2);
            for (int k = i; k < end; ++k) {
                // Cells sit on the run's bottom edge: the top is y + runHeight − cell height.
                placeHorizontalCell(cells[k], QPointF(x, y + runHeight - sizes.at(k).height), sizes.at(k),
                                    input, m, width);
                x += sizes.at(k).width + m.cellGap;
            }
            y += runHeight;
            i = end;
            // runGap only separates runs of the same line; the lineGap follows the whole line.
            if (i < cells.size())
                y += m.runGap;
        }
        line.box = QRectF(0, top, availableWidth, y - top);
        out.cells.append(cells);
        out.lines.append(line);
        y += m.lineGap;
    }
    // Every line box is widened to the widest run, so all lines share one width.
    for (GlyphLine &line : out.lines)
        line.box.setWidth(widest);
    // The height includes the lineGap added after the last line.
    out.size = QSizeF(widest, y);
}

void layoutVertical(PoemGlyphLayout &out, const GlyphLayoutInput &input, const CharLexicon &lexicon,
                    const GlyphAnnotate &annotate, const GlyphMetrics &m, const GlyphTextWidth &width,
                    double availableWidth)
{
    struct Column {
        QList<GlyphCell> cells;
        QList<double> widths;
        double width = 0;
        double height = 0;
    };
    QList<Column> columns;
    double total = 0;
    double tallest = 0;
    // Vertical cells share one height; only their widths differ.
    const double cellHeight = m.verticalCharacterHeight + 2 * m.verticalPaddingY;
    for (int li = 0; li < input.lines.size(); ++li) {
        const QStringList characters = splitCharacters(input.lines.at(li));
        Column column;
        double inner = 0;
        for (int i = 0; i < characters.size(); ++i) {
            column.cells.append(describeCell(input, lexicon, annotate, GlyphLayout::DesktopVertical, li, characters, i,
                                             input.lineOffsets.value(li, 0)));
            // Only the shown character is measured, because vertical cells have no reading or
            // code.
            const double w = width(column.cells.last().shownCharacter, GlyphText::VerticalCharacter)
                + 2 * m.verticalPaddingX;
            column.widths.append(w);
            inner = std::max(inner, w);
        }
        column.width = inner + 2 * m.columnMargin;
        column.height = cellHeight * double(characters.size());
        total += column.width;
        tallest = std::max(tallest, column.height);
        columns.append(column);
    }

    // The first line is the rightmost column; the strip is centred when it fits.
    const double stripWidth = std::max(total, availableWidth);
    // When the columns fit, they are centred: space 300 and total 200 put the right edge at 250,
    // spanning 50..250; otherwise the strip starts at 0 and is as wide as the columns.
    double right = total < availableWidth ? (availableWidth + total) / 2 : total;
    for (int li = 0; li < columns.size(); ++li) {
        Column &column = columns[li];
        // Each next line's column is placed to the left of the previous one.
        const double left = right - column.width;
        GlyphLine line;
        line.index = li;
        line.key = lineKey(input.poemId, GlyphLayout::DesktopVertical, li);
        line.text = input.lines.at(li);
        line.startOffset = input.lineOffsets.value(li, 0);
        line.length = int(input.lines.at(li).size());
        line.firstCell = int(out.cells.size());
        line.cellCount = int(column.cells.size());
        // Every column box spans the tallest column's height, so short columns still catch hits
        // below their last cell.
        line.box = QRectF(left, 0, column.width, tallest);
        for (int i = 0; i < column.cells.size(); ++i) {
            GlyphCell &cell = column.cells[i];
            const double w = column.widths.at(i);
            // Cells stack from the top without gaps and are centred within their column.
            cell.box = QRectF(left + (column.width - w) / 2, cellHeight * i, w, cellHeight);
            cell.characterRect = cell.box.adjusted(m.verticalPaddingX, m.verticalPaddingY,
                                                   -m.verticalPaddingX, -m.verticalPaddingY);
        }
        out.cells.append(column.cells);
        out.lines.append(line);
        right = left;
    }
    out.size = QSizeF(stripWidth, tallest);
}

// A rectangle laid out at natural size from `origin`, drawn at `scale` from there.
QRectF scaledFrom(const QRectF &rect, QPointF origin, double scale)
{
    // Rectangles that were never set stay empty instead of being moved to the origin.
    if (rect.isEmpty())
        return rect;
    // Each point p maps to origin + (p − origin)·scale. Example: origin (10,0), scale 0.5, rect at
    // (30,20) sized 40×20 gives (20,10) sized 20×10.
    return QRectF(origin + (rect.topLeft() - origin) * scale, rect.size() * scale);
}

// Narrow horizontal: one row per clause (short lines stay whole), never wrapped; a row
// wider than the card is scaled down uniformly and centred.
void layoutNarrowHorizontal(PoemGlyphLayout &out, const GlyphLayoutInput &input, const CharLexicon &lexicon,
                            const GlyphAnnotate &annotate, const GlyphMetrics &m, const GlyphTextWidth &width,
                            double availableWidth)
{
    // Clause offsets use the same coordinates as lineOffsets, which is what the line search below
    // relies on.
    const QList<SpokenClause> clauses =
        PoemSpokenText::_splitMobileClausesWithOffsets(input.lines, input.lineOffsets);
    // Each clause lies inside one of the poem's lines; its characters take their
    // annotations from there (readings in context).
    QList<QStringList> lineCharacters;
    for (const QString &line : input.lines)
        lineCharacters.append(splitCharacters(line));
    double y = 0;
    for (int k = 0; k < clauses.size(); ++k) {
        const SpokenClause &clause = clauses.at(k);
        int sourceLine = -1;
        // Finds the line whose range [start, start + length) holds the clause start; if there is
        // none, sourceLine stays −1.
        for (int li = 0; li < input.lines.size() && sourceLine < 0; ++li) {
            const int start = input.lineOffsets.value(li, 0);
            if (clause.startOffset >= start && clause.startOffset < start + input.lines.at(li).size())
                sourceLine = li;
        }
        const QString lineText = input.lines.value(sourceLine);
        // The units before the clause in its line are counted in characters. Example: a line
        // offset of 10 and a clause start of 16 give 6 units, then as many characters as
        // splitCharacters finds in them.
        const int unitInLine = std::max(0, clause.startOffset - int(input.lineOffsets.value(sourceLine, 0)));
        const int firstIndex = int(splitCharacters(lineText.left(unitInLine)).size());
        sourceLine = std::max(sourceLine, 0);

        const QStringList characters = splitCharacters(clause.text);
        GlyphLine line;
        line.index = k;
        line.key = lineKey(input.poemId, GlyphLayout::NarrowHorizontal, k);
        line.text = clause.text;
        line.startOffset = clause.startOffset;
        line.length = int(clause.text.size());
        line.firstCell = int(out.cells.size());
        line.cellCount = int(characters.size());

        QList<GlyphCell> cells;
        QList<HorizontalSizes> sizes;
        double rowWidth = 0;
        double rowHeight = 0;
        for (int i = 0; i < characters.size(); ++i) {
            const QStringList &source = lineCharacters.value(sourceLine);
            // Line annotations are used only where the clause's character matches the line's at
            // that position; otherwise the clause's own characters and index are used.
            const bool aligned = firstIndex + i < source.size() && source.at(firstIndex + i) == characters.at(i);
            cells.append(describeCell(input, lexicon, annotate, GlyphLayout::NarrowHorizontal, k, characters, i,
                                      clause.startOffset, sourceLine, aligned ? source : characters,
                                      aligned ? firstIndex + i : i));
            sizes.append(horizontalSizes(cells.last(), input, m, width));
            if (i > 0)
                rowWidth += cells.last().annotated ? m.cellGap : m.plainCellGap;
            rowWidth += sizes.last().width;
            rowHeight = std::max(rowHeight, sizes.last().height);
        }
        // The row only shrinks: a row 400 wide in a space of 300 gives scale 0.75; a narrower row
        // keeps 1.0.
        const double scale = rowWidth > availableWidth && rowWidth > 0 ? availableWidth / rowWidth : 1.0;
        // The origin centres the scaled row, so it is 0 whenever the row was scaled down.
        const QPointF origin((availableWidth - rowWidth * scale) / 2, y);
        double x = origin.x();
        for (int i = 0; i < cells.size(); ++i) {
            if (i > 0)
                x += cells.at(i).annotated ? m.cellGap : m.plainCellGap;
            GlyphCell &cell = cells[i];
            // Each cell is placed at natural size and then its rectangles are scaled about the
            // origin, so its gaps and padding shrink along with it.
            placeHorizontalCell(cell, QPointF(x, y + rowHeight - sizes.at(i).height), sizes.at(i), input, m, width);
            x += sizes.at(i).width;
            cell.box = scaledFrom(cell.box, origin, scale);
            cell.readingRect = scaledFrom(cell.readingRect, origin, scale);
            cell.characterRect = scaledFrom(cell.characterRect, origin, scale);
            cell.codePlate = scaledFrom(cell.codePlate, origin, scale);
        }
        line.scale = scale;
        line.box = QRectF(0, y, availableWidth, rowHeight * scale);
        out.cells.append(cells);
        out.lines.append(line);
        y += rowHeight * scale + m.lineGap;
    }
    // The trailing lineGap is removed; with no clauses the height is 0.
    out.size = QSizeF(availableWidth, std::max(0.0, y - (clauses.isEmpty() ? 0.0 : m.lineGap)));
}

// Narrow vertical: one column per line, right to left, each holding whole narrow cells
// one under the other without gaps, centred in the column; the strip is centred when it
// fits and otherwise as wide as the columns.
void layoutNarrowVertical(PoemGlyphLayout &out, const GlyphLayoutInput &input, const CharLexicon &lexicon,
                          const GlyphAnnotate &annotate, const GlyphMetrics &m, const GlyphTextWidth &width,
                          double availableWidth)
{
    struct Column {
        QList<GlyphCell> cells;
        QList<HorizontalSizes> sizes;
        double width = 0;
        double height = 0;
    };
    QList<Column> columns;
    double total = 0;
    double tallest = 0;
    for (int li = 0; li < input.lines.size(); ++li) {
        const QStringList characters = splitCharacters(input.lines.at(li));
        Column column;
        double inner = 0;
        for (int i = 0; i < characters.size(); ++i) {
            // Narrow vertical cells are full narrow cells, with their readings and code plates,
            // stacked one above the other.
            column.cells.append(describeCell(input, lexicon, annotate, GlyphLayout::NarrowVertical, li, characters, i,
                                             input.lineOffsets.value(li, 0)));
            column.sizes.append(horizontalSizes(column.cells.last(), input, m, width));
            inner = std::max(inner, column.sizes.last().width);
            column.height += column.sizes.last().height;
        }
        column.width = inner + 2 * m.columnMargin;
        total += column.width;
        tallest = std::max(tallest, column.height);
        columns.append(column);
    }
    const double stripWidth = std::max(total, availableWidth);
    // The same centring as the desktop vertical strip: the columns are centred when they fit,
    // otherwise they start at 0.
    double right = total < availableWidth ? (availableWidth + total) / 2 : total;
    for (int li = 0; li < columns.size(); ++li) {
        Column &column = columns[li];
        const double left = right - column.width;
        GlyphLine line;
        line.index = li;
        line.key = lineKey(input.poemId, GlyphLayout::NarrowVertical, li);
        line.text = input.lines.at(li);
        line.startOffset = input.lineOffsets.value(li, 0);
        line.length = int(input.lines.at(li).size());
        line.firstCell = int(out.cells.size());
        line.cellCount = int(column.cells.size());
        line.box = QRectF(left, 0, column.width, tallest);
        double y = 0;
        for (int i = 0; i < column.cells.size(); ++i) {
            const HorizontalSizes &size = column.sizes.at(i);
            // Each cell is centred in its column and starts where the previous one ends.
            placeHorizontalCell(column.cells[i], QPointF(left + (column.width - size.width) / 2, y), size, input, m,
                                width);
            y += size.height;
        }
        out.cells.append(column.cells);
        out.lines.append(line);
        right = left;
    }
    out.size = QSizeF(stripWidth, tallest);
}

} // namespace

GlyphTypeSizes GlyphTypeSizes::scaledBy(double opticalScale) const
{
    // A non-finite, zero or negative scale falls back to 1.0. Only the four type sizes are scaled;
    // every other field is copied unchanged.
    const double scale = std::isfinite(opticalScale) && opticalScale > 0 ? opticalScale : 1.0;
    GlyphTypeSizes sizes = *this;
    sizes.reading *= scale;
    sizes.character *= scale;
    sizes.code *= scale;
    sizes.verticalCharacter *= scale;
    return sizes;
}

GlyphTypeSizes GlyphTypeSizes::forLocale(const QString &localeCode)
{
    return scaled(opticalScaleForLocale(localeCode));
}

GlyphMetrics GlyphTypeSizes::metrics(double codeTextHeight) const
{
    GlyphMetrics m;
    // A line height is the type size times the lineHeight factor: reading 12 and factor 1.5 give
    // 18.
    m.readingLineHeight = reading * lineHeight;
    m.characterLineHeight = character * lineHeight;
    // A measured code height above 0 replaces the estimate, and the plate padding is added above
    // and below: 14 plus 2 × 2 gives 18. The fields not set here keep GlyphMetrics' defaults.
    m.codeLineHeight = (codeTextHeight > 0 ? codeTextHeight : code * lineHeight) + 2 * codePlatePaddingY;
    m.verticalCharacterHeight = verticalCharacter * lineHeight;
    return m;
}

PoemGlyphLayout layoutPoemGlyphs(const GlyphLayoutInput &input, const CharLexicon &lexicon,
                                 const GlyphMetrics &metrics, const GlyphTextWidth &width,
                                 double availableWidth, const GlyphAnnotate &annotate)
{
    PoemGlyphLayout out;
    out.vertical = input.vertical;
    // A negative width is treated as 0.
    const double available = std::max(0.0, availableWidth);
    // The narrow flag picks the narrow family first; within each family, vertical picks the column
    // layout.
    if (input.narrow && input.vertical)
        layoutNarrowVertical(out, input, lexicon, annotate, metrics, width, available);
    else if (input.narrow)
        layoutNarrowHorizontal(out, input, lexicon, annotate, metrics, width, available);
    else if (input.vertical)
        layoutVertical(out, input, lexicon, annotate, metrics, width, available);
    else
        layoutHorizontal(out, input, lexicon, annotate, metrics, width, available);
    return out;
}

int PoemGlyphLayout::cellAt(QPointF point) const
{
    // A line's box is tested before its cells, so lines far from the point are skipped. The first
    // hit wins, and −1 means no cell was hit.
    for (const GlyphLine &line : lines) {
        if (!line.box.contains(point))
            continue;
        for (int i = line.firstCell; i < line.firstCell + line.cellCount; ++i)
            if (cells.at(i).box.contains(point))
                return i;
    }
    return -1;
}

QList<int> PoemGlyphLayout::litCells(const std::optional<HighlightSpan> &highlight) const
{
    QList<int> lit;
    // Only a non-empty span in the "poem" section lights any cells.
    if (!highlight || highlight->section != QLatin1String("poem") || highlight->end <= highlight->start)
        return lit;
    for (int i = 0; i < cells.size(); ++i)
        if (isHighlighted(highlight, cells.at(i).karaokeOffset))
            lit.append(i);
    return lit;
}

int PoemGlyphLayout::lineToScroll(const std::optional<HighlightSpan> &highlight,
                                  int lastScrolledLineStart) const
{
    // Returns the first line, in layout order, that shouldScrollLineIntoView accepts; in narrow
    // horizontal mode this index is the clause index. −1 means none.
    for (const GlyphLine &line : lines)
        if (shouldScrollLineIntoView(highlight, line.startOffset, line.length, lastScrolledLineStart))
            return line.index;
    return -1;
}

double alignedScrollOffset(double targetStart, double targetExtent, double viewportExtent,
                           double alignment, double maxOffset)
{
    // The alignment places the target within the viewport: 0 at its start, 0.5 centred, 1 at its
    // end. Example: a target at 500 with extent 40, a viewport of 400 and alignment 0.5 give 500 −
    // 180 = 320.
    const double offset = targetStart - (viewportExtent - targetExtent) * alignment;
    // The result is clamped to [0, maxOffset], and a negative maxOffset counts as 0.
    return std::clamp(offset, 0.0, std::max(0.0, maxOffset));
}

} // namespace verso
