#include "core/state/glyph_layout.h"

#include "core/theme/app_themes.h"

#include <algorithm>
#include <cmath>

namespace verso {

namespace {

const QString kMask = QStringLiteral("□");

// The texts and flags of one cell, before it is placed.
GlyphCell describeCell(const GlyphLayoutInput &input, const CharLexicon &lexicon, const GlyphAnnotate &annotate,
                       GlyphLayout layout, int line, const QStringList &characters, int index, int lineStart)
{
    GlyphCell cell;
    cell.line = line;
    cell.index = index;
    cell.character = characters.at(index);
    const CharAnnotation annotation =
        annotate ? annotate(line, characters, index) : lexicon.lookup(cell.character);
    cell.annotated = annotation.isAnnotated();
    cell.revealKey = revealKey(input.poemId, layout, line, index);
    cell.masked = isMasked(layout, input.reciteMode, cell.annotated, index, cell.revealKey,
                           input.revealedChars);
    cell.shownCharacter = cell.masked ? kMask : cell.character;
    cell.karaokeOffset = karaokeOffset(lineStart, characters, index);
    if (layout == GlyphLayout::DesktopHorizontal) {
        if (input.showPhonetic && !cell.masked)
            cell.reading = annotation.readingFor(input.defaultPhonetic);
        if (input.showCangjie && !cell.masked)
            cell.code = annotation.codeFor(input.useQuick);
        cell.searchMatch = isSearchMatch(input.searchQuery, cell.masked, cell.character);
    }
    return cell;
}

struct HorizontalSizes {
    double contentWidth = 0;
    double width = 0;
    double height = 0;
};

HorizontalSizes horizontalSizes(const GlyphCell &cell, const GlyphLayoutInput &input,
                                const GlyphMetrics &m, const GlyphTextWidth &width)
{
    HorizontalSizes s;
    s.contentWidth = width(cell.shownCharacter, GlyphText::Character);
    if (!cell.reading.isEmpty())
        s.contentWidth = std::max(s.contentWidth, width(cell.reading, GlyphText::Reading));
    if (!cell.code.isEmpty())
        s.contentWidth = std::max(s.contentWidth, width(cell.code, GlyphText::Code) + 2 * m.codePlatePaddingX);
    s.width = s.contentWidth + 2 * m.cellPaddingX;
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
    const double left = topLeft.x() + m.cellPaddingX;
    double y = topLeft.y() + m.cellPaddingY;
    if (input.showPhonetic) {
        if (!cell.reading.isEmpty())
            cell.readingRect = QRectF(left, y, s.contentWidth, m.readingLineHeight);
        y += m.readingLineHeight;
    }
    cell.characterRect = QRectF(left, y, s.contentWidth, m.characterLineHeight);
    y += m.characterLineHeight;
    if (input.showCangjie && !cell.code.isEmpty()) {
        const double plateWidth = width(cell.code, GlyphText::Code) + 2 * m.codePlatePaddingX;
        cell.codePlate = QRectF(left + (s.contentWidth - plateWidth) / 2, y + m.codeGap,
                                plateWidth, m.codeLineHeight);
    }
}

void layoutHorizontal(PoemGlyphLayout &out, const GlyphLayoutInput &input, const CharLexicon &lexicon,
                      const GlyphAnnotate &annotate, const GlyphMetrics &m, const GlyphTextWidth &width,
                      double availableWidth)
{
    double y = 0;
    double widest = availableWidth;
    for (int li = 0; li < input.lines.size(); ++li) {
        const QStringList characters = splitCharacters(input.lines.at(li));
        GlyphLine line;
        line.index = li;
        line.key = lineKey(input.poemId, GlyphLayout::DesktopHorizontal, li);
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
            int end = i + 1;
            double runWidth = sizes.at(i).width;
            double runHeight = sizes.at(i).height;
            while (end < cells.size() && runWidth + m.cellGap + sizes.at(end).width <= availableWidth) {
                runWidth += m.cellGap + sizes.at(end).width;
                runHeight = std::max(runHeight, sizes.at(end).height);
                ++end;
            }
            widest = std::max(widest, runWidth);
            double x = std::max(0.0, (availableWidth - runWidth) / 2);
            for (int k = i; k < end; ++k) {
                placeHorizontalCell(cells[k], QPointF(x, y + runHeight - sizes.at(k).height), sizes.at(k),
                                    input, m, width);
                x += sizes.at(k).width + m.cellGap;
            }
            y += runHeight;
            i = end;
            if (i < cells.size())
                y += m.runGap;
        }
        line.box = QRectF(0, top, availableWidth, y - top);
        out.cells.append(cells);
        out.lines.append(line);
        y += m.lineGap;
    }
    for (GlyphLine &line : out.lines)
        line.box.setWidth(widest);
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
    const double cellHeight = m.verticalCharacterHeight + 2 * m.verticalPaddingY;
    for (int li = 0; li < input.lines.size(); ++li) {
        const QStringList characters = splitCharacters(input.lines.at(li));
        Column column;
        double inner = 0;
        for (int i = 0; i < characters.size(); ++i) {
            column.cells.append(describeCell(input, lexicon, annotate, GlyphLayout::DesktopVertical, li, characters, i,
                                             input.lineOffsets.value(li, 0)));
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
    double right = total < availableWidth ? (availableWidth + total) / 2 : total;
    for (int li = 0; li < columns.size(); ++li) {
        Column &column = columns[li];
        const double left = right - column.width;
        GlyphLine line;
        line.index = li;
        line.key = lineKey(input.poemId, GlyphLayout::DesktopVertical, li);
        line.startOffset = input.lineOffsets.value(li, 0);
        line.length = int(input.lines.at(li).size());
        line.firstCell = int(out.cells.size());
        line.cellCount = int(column.cells.size());
        line.box = QRectF(left, 0, column.width, tallest);
        for (int i = 0; i < column.cells.size(); ++i) {
            GlyphCell &cell = column.cells[i];
            const double w = column.widths.at(i);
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

} // namespace

GlyphTypeSizes GlyphTypeSizes::scaled(double opticalScale)
{
    const double scale = std::isfinite(opticalScale) && opticalScale > 0 ? opticalScale : 1.0;
    GlyphTypeSizes sizes;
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
    m.readingLineHeight = reading * lineHeight;
    m.characterLineHeight = character * lineHeight;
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
    const double available = std::max(0.0, availableWidth);
    if (input.vertical)
        layoutVertical(out, input, lexicon, annotate, metrics, width, available);
    else
        layoutHorizontal(out, input, lexicon, annotate, metrics, width, available);
    return out;
}

int PoemGlyphLayout::cellAt(QPointF point) const
{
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
    for (const GlyphLine &line : lines)
        if (shouldScrollLineIntoView(highlight, line.startOffset, line.length, lastScrolledLineStart))
            return line.index;
    return -1;
}

double alignedScrollOffset(double targetStart, double targetExtent, double viewportExtent,
                           double alignment, double maxOffset)
{
    const double offset = targetStart - (viewportExtent - targetExtent) * alignment;
    return std::clamp(offset, 0.0, std::max(0.0, maxOffset));
}

} // namespace verso
