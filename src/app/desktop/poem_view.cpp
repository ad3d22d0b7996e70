/*
 * Lays out the current poem as glyph cells, paints them and turns taps, keys and recitation
 * highlights into HomeState actions. currentInput() snapshots what the state shows; relayout()
 * compares it with the last snapshot and the width and rebuilds the layout only when either
 * changed. updateFonts() derives four role fonts from the widget font and the locale's optical
 * scale and clears the per-role width and static-text caches the layout and the painter draw from.
 * The recitation service's highlightChanged reaches showHighlight(), which repaints only the cells
 * whose lit state changed and defers scrolling the recited line into view. The accessibility
 * helpers at the end read each cell's reading and code for screen readers.
 */
#include "app/desktop/poem_view.h"

#include "app/desktop/poem_view_accessible.h"
#include "app/kit/scroll_into_view.h"
#include "core/models/poem_readings.h"
#include "core/services/i18n_extra.h"
#include "core/services/tts/poem_spoken_text.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/state/home_state.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>

namespace verso {

namespace {

// Duration handed to scrollIntoView when a recited line is brought into view.
constexpr int kScrollMs = 320;
// The narrow cells'.
// The narrow cells' type sizes (reading 9.5, character 21, code 8) before the locale's
// optical scale; their character line is 1.2 times its size.
constexpr GlyphTypeSizes kNarrowSizes{9.5, 21, 8, 21};
constexpr double kNarrowCharacterLineHeight = 1.2;

// Multiplies the colour's own alpha by `alpha`: an opaque accent with 0.28 ends at 0.28, a colour
// already at 0.5 alpha ends at 0.14.
QColor colour(Argb argb, double alpha = 1.0)
{
    QColor c = QColor::fromRgba(argb);
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// The role's enum value picks one of the four per-role entries in _widths and _glyphs.
int roleIndex(GlyphText role)
{
    return int(role);
}

// Reduces the recitation highlight to the span the layout lights; nullopt when nothing is
// highlighted.
std::optional<HighlightSpan> spanOf(const std::optional<KaraokeHighlight> &highlight)
{
    if (!highlight)
        return std::nullopt;
    return HighlightSpan{highlight->section, highlight->start, highlight->end};
}

} // namespace

PoemView::PoemView(HomeState *state, Orientation orientation, QWidget *parent, Variant variant)
    : QWidget(parent), _state(state), _orientation(orientation), _variant(variant)
{
    // The accessibility factory is installed before any cell exists, so the first content
    // notification already has an interface to reach.
    installPoemViewAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    // The lines run left to right (columns right to left) in every locale.
    setLayoutDirection(Qt::LeftToRight);
    // Not opaque: paintEvent fills no background, so the parent shows through around and between
    // the cells.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Only the horizontal view wraps lines, so only it trades width for height; the vertical
    // view's size comes from its columns.
    policy.setHeightForWidth(orientation == Orientation::Horizontal);
    setSizePolicy(policy);
    connect(_state->tts(), &VersoTtsService::highlightChanged, this, &PoemView::onHighlightChanged);
    // _hasInput is still false here, so this only prepares fonts; the first layout waits for
    // refresh().
    updateFonts();
}

PoemView::~PoemView() = default;

// updateFonts() may already force a relayout when the fonts changed; the relayout(false) after it
// then returns at once unless the poem, toggles or width moved.
void PoemView::refresh()
{
    updateFonts();
    relayout(false);
    update();
}

GlyphLayoutInput PoemView::currentInput() const
{
    GlyphLayoutInput input;
    // While the state is loading the input stays default, so the view lays out and shows no cells.
    const Poem *poem = _state->loading() ? nullptr : _state->currentPoem();
    if (!poem)
        return input;
    const LocaleItem &locale = _state->activeLocale();
    input.poemId = poem->id;
    input.lines = poem->linesFor(locale);
    // Line offsets come from the spoken data built for the same poem and locale, the text the
    // recitation reads.
    input.lineOffsets = PoemSpokenText::_buildPoemSpokenData(*poem, locale).lineOffsets;
    input.defaultPhonetic = locale.defaultPhonetic;
    input.showPhonetic = _state->showPhonetic();
    input.showCangjie = _state->showCangjie();
    input.useQuick = _state->useQuick();
    input.vertical = _orientation == Orientation::Vertical;
    input.reciteMode = _state->reciteMode();
    input.revealedChars = _state->revealedChars();
    // Only the narrow variant carries the inspected character, and only the desktop variant
    // carries the search query, so search tints never appear in narrow cells.
    if (narrow()) {
        input.narrow = true;
        if (const auto &inspected = _state->inspectedChar())
            input.inspectedCharacter = inspected->character;
    } else {
        input.searchQuery = _state->searchQuery();
    }
    return input;
}

GlyphMetrics PoemView::metrics() const
{
    // Base metrics scale from the type sizes; the code font's real height sizes the code line.
    GlyphMetrics m = _typeSizes.metrics(QFontMetricsF(_fonts.code).height());
    if (narrow()) {
        // The narrow cells: a tighter character line and spacing of their own.
        m.characterLineHeight = _typeSizes.character * kNarrowCharacterLineHeight;
        m.codePlatePaddingX = 3;
        m.cellPaddingX = 3;
        m.cellPaddingY = 2;
        m.cellGap = 3;
        m.plainCellPaddingX = 0.5;
        m.plainCellGap = 0.5;
        m.lineGap = 12;
        m.columnMargin = 6;
    }
    return m;
}

GlyphAnnotate PoemView::annotator() const
{
    const Poem *poem = _state->loading() ? nullptr : _state->currentPoem();
    if (!poem)
        return {};
    // The closure holds the raw Poem pointer, so it is only valid while that poem stays current;
    // layoutFor and tapCell call it at once.
    return [poem, state = _state](int line, const QStringList &characters, int index) {
        return PoemReadings::annotationAt(*poem, state->lexicon(), state->activeLocale(), line, characters, index);
    };
}

// Builds a layout without touching _layout, so heightForWidth can try other widths; widths are
// measured through the per-role width cache.
PoemGlyphLayout PoemView::layoutFor(double width) const
{
    return layoutPoemGlyphs(_input, _state->lexicon(), metrics(),
                            [this](const QString &text, GlyphText role) { return textWidth(text, role); },
                            width, annotator());
}

void PoemView::relayout(bool force)
{
    GlyphLayoutInput input = currentInput();
    // Before the widget has a width (not yet shown) the hint width is used: 560 horizontally, the
    // current columns' width vertically.
    const double width = this->width() > 0 ? this->width() : sizeHint().width();
    // _hasInput makes the first call count as a change even when the default input equals the new
    // one.
    const bool inputChanged = !_hasInput || !(input == _input);
    if (!force && !inputChanged && width == _layoutWidth)
        return;
    const QSizeF before = _layout.size;
    const int cellsBefore = int(_layout.cells.size());
    _input = std::move(input);
    _hasInput = true;
    // A width change alone keeps the cached trial layouts, since each is keyed by width and
    // depends only on the input, metrics and fonts.
    if (inputChanged || force)
        _heightCache.clear();
    _layoutWidth = width;
    _layout = layoutFor(width);
    // Cell indices may differ in the new layout, so the lit set is recomputed from the live
    // highlight rather than kept.
    _lit = _layout.litCells(spanOf(_state->tts()->highlight()));
    // Keeps the keyboard cell in range: focus on cell 40 with a new 30-cell layout moves to 29; an
    // empty layout drops it to -1.
    if (_focusCell >= _layout.cells.size())
        _focusCell = _layout.cells.isEmpty() ? -1 : int(_layout.cells.size()) - 1;
    // Only a changed size asks the parent layout to query the hints again, avoiding layout loops
    // on plain repaints.
    if (_layout.size != before)
        updateGeometry();
    // Screen readers are told of new content when the poem or toggles changed or the number of
    // cells did.
    if (inputChanged || cellsBefore != _layout.cells.size())
        poemViewContentChanged(this);
    update();
}

void PoemView::updateFonts()
{
    const QFont base = font();
    // The locale's optical scale grows the cells' text (and so the cells).
    const double scale = opticalScaleForLocale(_state->activeLocale().code);
    const GlyphTypeSizes sizes = narrow() ? kNarrowSizes.scaledBy(scale) : GlyphTypeSizes().scaledBy(scale);
    // The key holds everything the fonts depend on besides the fixed variant, so repeated
    // font-change events with the same families, size and resolution cost nothing.
    const QString key = base.families().join(QLatin1Char(',')) + QLatin1Char('/')
        + QString::number(sizes.character) + QLatin1Char('/') + QString::number(logicalDpiY());
    if (key == _fontKey)
        return;
    _fontKey = key;
    _typeSizes = sizes;
    // Fractional sizes go through points at the widget's resolution.
    auto sized = [&](double pixels, QFont::Weight weight) {
        QFont f = base;
        // Pixels convert to points at the widget's DPI: 26 px at 96 DPI gives 19.5 pt; the max(1,
        // …) keeps a zero DPI from dividing by zero.
        f.setPointSizeF(pixels * 72.0 / std::max(1, logicalDpiY()));
        f.setWeight(weight);
        return f;
    };
    _fonts.reading = sized(sizes.reading, QFont::DemiBold);
    _fonts.character = sized(sizes.character, narrow() ? QFont::Medium : QFont::Normal);
    _fonts.code = sized(sizes.code, QFont::Normal);
    // Narrow columns draw whole cells, so their characters use the narrow character font rather
    // than a separate vertical size.
    _fonts.vertical = narrow() ? _fonts.character : sized(sizes.verticalCharacter, QFont::Normal);
    // Measured widths, prepared static texts and trial layouts all depend on the old fonts, so
    // every cache is dropped before laying out again.
    for (auto &cache : _widths)
        cache.clear();
    for (auto &cache : _glyphs)
        cache.clear();
    _heightCache.clear();
    if (_hasInput)
        relayout(true);
}

const QFont &PoemView::fontFor(GlyphText role) const
{
    switch (role) {
    case GlyphText::Reading: return _fonts.reading;
    case GlyphText::Character: return _fonts.character;
    case GlyphText::Code: return _fonts.code;
    case GlyphText::VerticalCharacter: return _fonts.vertical;
    }
    // Reached only for a value outside the four roles.
    return _fonts.character;
}

double PoemView::textWidth(const QString &text, GlyphText role) const
{
    // Widths are memoised per role and text until the next font change clears them.
    QHash<QString, double> &cache = _widths[roleIndex(role)];
    const auto found = cache.constFind(text);
    if (found != cache.constEnd())
        return *found;
    const double w = QFontMetricsF(fontFor(role)).horizontalAdvance(text);
    cache.insert(text, w);
    return w;
}

// The returned reference points into the hash; it is drawn at once by paintEvent and must not be
// kept across another call, since a later insertion may move entries.
const QStaticText &PoemView::glyph(const QString &text, GlyphText role) const
{
    QHash<QString, QStaticText> &cache = _glyphs[roleIndex(role)];
    auto found = cache.find(text);
    if (found == cache.end()) {
        QStaticText staticText(text);
        staticText.setTextFormat(Qt::PlainText);
        staticText.setPerformanceHint(QStaticText::AggressiveCaching);
        // Prepared once with the role's font and an identity transform, so repeated paints reuse
        // the glyph runs.
        staticText.prepare(QTransform(), fontFor(role));
        found = cache.insert(text, staticText);
    }
    return *found;
}

bool PoemView::hasHeightForWidth() const
{
    return _orientation == Orientation::Horizontal;
}

int PoemView::heightForWidth(int width) const
{
    // The vertical view ignores the offered width: its height is the current layout's.
    if (_orientation == Orientation::Vertical)
        return qCeil(_layout.size.height());
    // The width already laid out needs no trial layout; before the first layout _layoutWidth is -1
    // and matches no width.
    if (width == qRound(_layoutWidth))
        return qCeil(_layout.size.height());
    auto found = _heightCache.constFind(width);
    // Other widths get a full trial layout, cached by width until the input or fonts change.
    if (found == _heightCache.constEnd())
        found = _heightCache.insert(width, layoutFor(width));
    return qCeil(found->size.height());
}

QSize PoemView::sizeHint() const
{
    if (_orientation == Orientation::Vertical)
        return minimumSizeHint();
    // The horizontal view asks for 560 px and whatever height its lines take at that width.
    const int w = 560;
    return {w, heightForWidth(w)};
}

QSize PoemView::minimumSizeHint() const
{
    // Horizontal lines wrap to any width, so no minimum is asked for.
    if (_orientation == Orientation::Horizontal)
        return {0, 0};
    // The vertical minimum is the sum of the column boxes' widths and the layout's height.
    double columns = 0;
    for (const GlyphLine &line : _layout.lines)
        columns += line.box.width();
    return {qCeil(columns), qCeil(_layout.size.height())};
}

void PoemView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Nothing is laid out until refresh() runs once; after that every resize lays out at the new
    // width.
    if (_hasInput)
        relayout(false);
}

void PoemView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateFonts();
}

// Each cell, horizontal layout:
//
//   ┌─ box ───────────────┐  highlight: accent 0.28 fill, 1.4 accent border, radius 7
//   │      reading        │  accent, 11 semi-bold ("" keeps the line blank)
//   │     character       │  text, 26 ("□" in accent when masked)
//   │   ╭ code plate ╮    │  surfaceAlt plate, mutedText 10
//   └─────────────────────┘  search tint: accent 0.18 fill, radius 6
//
// Vertical cells hold the character alone (24). Narrow cells have all three lines in both
// orientations (9.5 / 21 medium / 8), the character always in text, a 1.3 highlight border
// and, under the inspected character, a 1.8 accent line at 0.55; a clause row scaled down
// to fit is drawn through a scaling transform from each cell's corner. Only cells meeting
// the dirty rectangle are drawn, so a highlight tick paints two or three cells.
// Backgrounds first, then one pass per font, so the painter's font changes three times per
// paint, not per cell.
void PoemView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const VersoPalette &palette = paletteFor(_state->skin());
    const QRectF dirty = event->rect();
    // Per-cell flags turn the lit list into a constant-time check during the background pass.
    QList<bool> lit(_layout.cells.size(), false);
    for (const int i : _lit)
        lit[i] = true;
    QList<int> shown;
    shown.reserve(_layout.cells.size());
    QList<double> scales(_layout.cells.size(), 1.0);
    // Lines outside the dirty rectangle are skipped whole; each shown cell records its line's
    // scale for the transforms below.
    for (const GlyphLine &line : _layout.lines) {
        if (line.cellCount == 0 || !line.box.intersects(dirty))
            continue;
        for (int i = line.firstCell; i < line.firstCell + line.cellCount; ++i) {
            scales[i] = line.scale;
            if (_layout.cells.at(i).box.intersects(dirty))
                shown.append(i);
        }
    }
    // Scaled rows: the cell is drawn at its natural size through a transform from its
    // corner, so fonts, pens and radii shrink with it.
    const QTransform base = painter.transform();
    // Scales about the cell's top-left corner: with scale 0.8 and corner (100, 40) a point at
    // (120, 40) lands at (116, 40); the widget's base transform applies after.
    auto enter = [&](int i) {
        const double scale = scales.at(i);
        if (scale == 1.0)
            return;
        const QPointF o = _layout.cells.at(i).box.topLeft();
        painter.setTransform(QTransform::fromTranslate(o.x(), o.y()).scale(scale, scale).translate(-o.x(), -o.y())
                             * base);
    };
    auto leave = [&](int i) {
        if (scales.at(i) != 1.0)
            painter.setTransform(base);
    };
    // Inverse of enter(): maps a layout rectangle to natural size so that, drawn through the
    // transform, it covers the layout rectangle; a 40×50 box at scale 0.8 becomes 50×62.5 from the
    // same corner.
    auto natural = [&](int i, const QRectF &rect) {
        const double scale = scales.at(i);
        if (scale == 1.0)
            return rect;
        const QPointF o = _layout.cells.at(i).box.topLeft();
        return QRectF(o + (rect.topLeft() - o) / scale, rect.size() / scale);
    };

    const bool isNarrow = narrow();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (const int i : std::as_const(shown)) {
        const GlyphCell &cell = _layout.cells.at(i);
        enter(i);
        const QRectF box = natural(i, cell.box);
        if (lit.at(i)) {
            const double border = isNarrow ? 1.3 : 1.4;
            painter.setPen(QPen(colour(palette.accent), border));
            painter.setBrush(colour(palette.accent, 0.28));
            // The box is inset by half the pen width so the stroked border stays inside the cell
            // box.
            painter.drawRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2), 7, 7);
            painter.setPen(Qt::NoPen);
        } else if (cell.searchMatch) {
            painter.setBrush(colour(palette.accent, 0.18));
            painter.drawRoundedRect(box, 6, 6);
        }
        if (!cell.codePlate.isEmpty()) {
            painter.setBrush(colour(palette.surfaceAlt));
            painter.drawRoundedRect(natural(i, cell.codePlate), 4, 4);
        }
        // The selected mark is a 1.8-tall strip along the bottom of the box.
        if (cell.selected) {
            painter.setBrush(colour(palette.accent, 0.55));
            painter.drawRect(QRectF(box.left(), box.bottom() - 1.8, box.width(), 1.8));
        }
        leave(i);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Centres the prepared glyph on the rectangle, inside the cell's scaling transform when its
    // row is scaled.
    auto draw = [&](int i, const QString &text, GlyphText role, const QRectF &rect) {
        enter(i);
        const QRectF r = natural(i, rect);
        const QStaticText &g = glyph(text, role);
        const QSizeF size = g.size();
        painter.drawStaticText(QPointF(r.center().x() - size.width() / 2, r.center().y() - size.height() / 2), g);
        leave(i);
    };
    const bool vertical = _orientation == Orientation::Vertical;
    // Desktop vertical cells carry the character alone, so their reading and code passes are
    // skipped.
    if (!vertical || isNarrow) {
        painter.setFont(_fonts.reading);
        painter.setPen(colour(palette.accent));
        for (const int i : std::as_const(shown))
            if (const GlyphCell &cell = _layout.cells.at(i); !cell.reading.isEmpty() && !cell.readingRect.isEmpty())
                draw(i, cell.reading, GlyphText::Reading, cell.readingRect);
        painter.setFont(_fonts.code);
        painter.setPen(colour(palette.mutedText));
        for (const int i : std::as_const(shown))
            if (const GlyphCell &cell = _layout.cells.at(i); !cell.codePlate.isEmpty())
                draw(i, cell.code, GlyphText::Code, cell.codePlate);
    }
    const GlyphText characterRole = vertical && !isNarrow ? GlyphText::VerticalCharacter : GlyphText::Character;
    painter.setFont(fontFor(characterRole));
    const QColor text = colour(palette.text);
    // Desktop views draw masked boxes in accent; narrow views keep them in the text colour.
    const QColor masked = isNarrow ? text : colour(palette.accent);
    for (const int i : std::as_const(shown)) {
        const GlyphCell &cell = _layout.cells.at(i);
        painter.setPen(cell.masked ? masked : text);
        draw(i, cell.shownCharacter, characterRole, cell.characterRect);
    }

    // The dashed focus ring uses the layout box directly and only appears while the widget has
    // focus.
    if (hasFocus() && _focusCell >= 0 && _focusCell < _layout.cells.size()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour(palette.accent), 1.2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(_layout.cells.at(_focusCell).box.adjusted(1, 1, -1, -1), 6, 6);
    }
}

// Returns rectangles for the cells in exactly one of the two lists, each padded a pixel for the
// antialiased border: before {3, 4} and after {4, 5} repaint cells 3 and 5; out-of-range indices
// are skipped.
QList<QRect> PoemView::repaintRectsFor(const QList<int> &before, const QList<int> &after) const
{
    QList<QRect> rects;
    auto add = [&](int i) {
        if (i >= 0 && i < _layout.cells.size())
            rects.append(_layout.cells.at(i).box.toAlignedRect().adjusted(-1, -1, 1, 1));
    };
    for (const int i : before)
        if (!after.contains(i))
            add(i);
    for (const int i : after)
        if (!before.contains(i))
            add(i);
    return rects;
}

void PoemView::onHighlightChanged()
{
    showHighlight(spanOf(_state->tts()->highlight()));
}

QList<QRect> PoemView::showHighlight(const std::optional<HighlightSpan> &span)
{
    QList<QRect> dirty;
    // When the lit cells are unchanged nothing is repainted and the returned list is empty.
    const QList<int> now = _layout.litCells(span);
    if (now != _lit) {
        dirty = repaintRectsFor(_lit, now);
        for (const QRect &rect : std::as_const(dirty))
            update(rect);
        _lit = now;
    }
    // Only the orientation on screen keeps its line in view.
    if (!isVisible())
        return dirty;
    // The last scrolled line's start offset lives in the state; lineToScroll gives -1 when no line
    // should scroll for this span.
    const int line = _layout.lineToScroll(span, _state->lastScrolledLineStart());
    if (line < 0)
        return dirty;
    // Recording the start before scrolling makes the next highlight in the same line return -1 and
    // scroll nothing.
    _state->setLastScrolledLineStart(_layout.lines.at(line).startOffset);
    ++_scrollCount;
    Q_EMIT lineScrolled(line);
    // After the frame that shows the new highlight.
    QTimer::singleShot(0, this, [this, line] { scrollLineIntoView(line); });
    return dirty;
}

void PoemView::scrollLineIntoView(int line)
{
    // The line is rechecked because the layout may have changed before the deferred call ran.
    if (line < 0 || line >= _layout.lines.size())
        return;
    // Horizontal and vertical views pass different fractions to scrollIntoView.
    scrollIntoView(this, _layout.lines.at(line).box.toAlignedRect(),
                   _orientation == Orientation::Horizontal ? 0.35 : 0.5, kScrollMs);
}

QString PoemView::plainText() const
{
    QStringList rows;
    for (const GlyphLine &line : _layout.lines)
        rows.append(line.text);
    // Rows are joined with single newlines and no trailing newline; textOffsetOfCell and
    // cellAtTextOffset count on exactly this.
    return rows.join(QLatin1Char('\n'));
}

// Counts each earlier line's length plus one for its newline, then the earlier cells' characters
// in the line: with lines "ab" and "cde", the cell for d is at 2 + 1 + 1 = 4. This relies on a
// line's cells spelling out its text.
int PoemView::textOffsetOfCell(int cell) const
{
    if (cell < 0 || cell >= _layout.cells.size())
        return -1;
    const GlyphCell &c = _layout.cells.at(cell);
    int offset = 0;
    for (int l = 0; l < c.line; ++l)
        offset += int(_layout.lines.at(l).text.size()) + 1;
    const GlyphLine &line = _layout.lines.at(c.line);
    for (int i = line.firstCell; i < cell; ++i)
        offset += int(_layout.cells.at(i).character.size());
    return offset;
}

// Inverse of textOffsetOfCell: with lines "ab" and "cde", offset 4 finds d, while offset 2, the
// newline, and any offset past the end give -1.
int PoemView::cellAtTextOffset(int offset) const
{
    int lineStart = 0;
    for (const GlyphLine &line : _layout.lines) {
        const int lineLength = int(line.text.size());
        if (offset >= lineStart && offset < lineStart + lineLength) {
            int at = lineStart;
            for (int i = line.firstCell; i < line.firstCell + line.cellCount; ++i) {
                const int next = at + int(_layout.cells.at(i).character.size());
                if (offset < next)
                    return i;
                at = next;
            }
        }
        lineStart += lineLength + 1;
    }
    return -1;
}

void PoemView::tapCell(int index)
{
    if (index < 0 || index >= _layout.cells.size())
        return;
    const GlyphCell &cell = _layout.cells.at(index);
    const GlyphLine &line = _layout.lines.at(cell.line);
    QStringList characters;
    // The tap functions see the row's characters, which for a wrapped or clause row are only part
    // of the source line.
    for (int i = line.firstCell; i < line.firstCell + line.cellCount; ++i)
        characters.append(_layout.cells.at(i).character);
    // The tap rule depends on the variant first, then on the orientation; masked state is passed
    // only to the desktop rules.
    GlyphTap tap = narrow() ? tapNarrow(_state->lexicon(), characters, cell.index, cell.revealKey)
        : _orientation == Orientation::Horizontal
        ? tapDesktopHorizontal(_state->lexicon(), characters, cell.index, cell.masked, cell.revealKey)
        : tapDesktopVertical(_state->lexicon(), characters, cell.index, cell.masked, cell.revealKey);
    // The inspector shows the reading the cell shows: the poem's own in context.
    if (const GlyphAnnotate annotate = annotator(); annotate && tap.applies)
        tap.inspectedChar = annotate(cell.sourceLine, splitCharacters(_input.lines.value(cell.sourceLine)),
                                     cell.sourceIndex);
    _state->applyGlyphTap(tap);
}

void PoemView::mouseReleaseEvent(QMouseEvent *event)
{
    // Other buttons go to QWidget; a left release off any cell is swallowed.
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int cell = _layout.cellAt(event->position());
    if (cell < 0)
        return;
    setFocusCell(cell);
    tapCell(cell);
}

void PoemView::setFocusCell(int cell)
{
    if (cell == _focusCell)
        return;
    // Each box is padded a pixel so the ring's antialiased edge is repainted too.
    auto box = [this](int i) { return _layout.cells.at(i).box.toAlignedRect().adjusted(-1, -1, 1, 1); };
    if (_focusCell >= 0 && _focusCell < _layout.cells.size())
        update(box(_focusCell));
    _focusCell = cell;
    if (_focusCell >= 0) {
        update(box(_focusCell));
        // Setting -1 repaints the old ring without telling screen readers of a move.
        poemViewFocusMoved(this, _focusCell);
    }
}

void PoemView::moveFocus(int step)
{
    if (_layout.cells.isEmpty())
        return;
    // With no focus, a forward step starts at the first cell and a backward one at the last; steps
    // clamp at the ends rather than wrapping.
    const int from = _focusCell < 0 ? (step > 0 ? -1 : int(_layout.cells.size())) : _focusCell;
    setFocusCell(std::clamp(from + step, 0, int(_layout.cells.size()) - 1));
}

void PoemView::keyPressEvent(QKeyEvent *event)
{
    const bool vertical = _orientation == Orientation::Vertical;
    switch (event->key()) {
    // Vertical columns run right to left, so Right moves back through the cells and Left forward.
    case Qt::Key_Right: moveFocus(vertical ? -1 : 1); return;
    case Qt::Key_Left: moveFocus(vertical ? 1 : -1); return;
    case Qt::Key_Down: moveFocus(1); return;
    case Qt::Key_Up: moveFocus(-1); return;
    case Qt::Key_Home: setFocusCell(_layout.cells.isEmpty() ? -1 : 0); return;
    // On an empty layout this sets -1, same as Home.
    case Qt::Key_End: setFocusCell(int(_layout.cells.size()) - 1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (_focusCell >= 0)
            tapCell(_focusCell);
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void PoemView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The ring is painted only while the widget has focus, so gaining or losing focus repaints
    // just that cell.
    if (_focusCell >= 0)
        update(_layout.cells.at(_focusCell).box.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void PoemView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (_focusCell >= 0)
        update(_layout.cells.at(_focusCell).box.toAlignedRect().adjusted(-1, -1, 1, 1));
}

} // namespace verso

namespace verso {

namespace {
// The texts a screen reader gets for one cell; all stay empty for a masked cell.
struct CellAnnotationTexts {
    QString reading;
    QString code;
    QString codeCaption;
};
} // namespace

// The reading and code are offered whatever the toggles show; a masked cell offers neither.
static CellAnnotationTexts annotationTexts(const HomeState *state, const PoemGlyphLayout &layout,
                                          const GlyphCell &cell)
{
    CellAnnotationTexts texts;
    if (cell.masked)
        return texts;
    const Poem *poem = state->currentPoem();
    Q_UNUSED(layout);
    // Without a current poem the annotation falls back to a lookup of the character alone, out of
    // context.
    const CharAnnotation annotation = poem ? PoemReadings::annotationAt(*poem, state->lexicon(), state->activeLocale(),
                                                                        cell.sourceLine, cell.sourceIndex)
                                           : state->lexicon().lookup(cell.character);
    const LocaleItem &locale = state->activeLocale();
    texts.reading = annotation.readingFor(locale.defaultPhonetic);
    texts.code = annotation.codeFor(state->useQuick());
    // The caption is the localised name of whichever code is in use.
    texts.codeCaption = I18nExtra::t(locale.code, state->useQuick() ? QStringLiteral("quick")
                                                                   : QStringLiteral("cangjie"));
    return texts;
}

QString PoemView::cellAccessibleName(int index) const
{
    if (index < 0 || index >= _layout.cells.size())
        return {};
    const GlyphCell &cell = _layout.cells.at(index);
    const CellAnnotationTexts texts = annotationTexts(_state, _layout, cell);
    // The character alone when there is no reading, otherwise the character, a space and the
    // reading.
    return texts.reading.isEmpty() ? cell.shownCharacter : cell.shownCharacter + QLatin1Char(' ') + texts.reading;
}

QString PoemView::cellAccessibleDescription(int index) const
{
    if (index < 0 || index >= _layout.cells.size())
        return {};
    const CellAnnotationTexts texts = annotationTexts(_state, _layout, _layout.cells.at(index));
    // Empty when the cell has no code; otherwise the caption, a space and the code.
    return texts.code.isEmpty() ? QString() : texts.codeCaption + QLatin1Char(' ') + texts.code;
}

QString PoemView::cellAttributes(int index) const
{
    if (index < 0 || index >= _layout.cells.size())
        return {};
    const CellAnnotationTexts texts = annotationTexts(_state, _layout, _layout.cells.at(index));
    // Each non-empty text adds a "name:value;" pair; a masked cell yields an empty string.
    QString attributes;
    if (!texts.reading.isEmpty())
        attributes += QStringLiteral("reading:") + texts.reading + QLatin1Char(';');
    if (!texts.code.isEmpty())
        attributes += QStringLiteral("code:") + texts.code + QLatin1Char(';');
    return attributes;
}

} // namespace verso
