/*
 * Implements a read-only, selectable text block that paints the text-to-speech highlight over a
 * poem section. Text is laid out into a cached QTextLayout when the content or the width changes.
 * Highlight changes from the TTS service recompute the karaoke runs, repaint only the characters
 * whose run kind changed, and scroll the block into view when a new piece starts. The selection is
 * an anchor and cursor pair of character offsets, set by mouse and keys and exposed to screen
 * readers through a custom accessible interface.
 */
#include "app/kit/karaoke_text.h"

#include "app/kit/scroll_into_view.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/state/home_state.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QTextLine>
#include <QTimer>
#include <algorithm>

namespace verso {

namespace {
constexpr int kScrollMs = 360;
constexpr double kScrollAlignment = 0.25;

// Scales the colour's existing alpha rather than replacing it, so a section colour that is already
// translucent becomes proportionally fainter.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}
} // namespace

namespace {

// For screen readers: a paragraph whose text is the block's text, with the reader's
// selection; named by the section heading the card gives it.
class KaraokeTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit KaraokeTextAccessible(KaraokeText *block) : QAccessibleWidget(block, QAccessible::Paragraph) {}

    KaraokeText *block() const { return static_cast<KaraokeText *>(widget()); }

    // Exposing the text interface lets screen readers read the text and the selection offsets.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? block()->text() : QAccessibleWidget::text(t);
    }

    void selection(int index, int *startOffset, int *endOffset) const override
    {
        const auto [start, end] = block()->selectionRange();
        *startOffset = index == 0 ? start : 0;
        *endOffset = index == 0 ? end : 0;
    }
    int selectionCount() const override
    {
        const auto [start, end] = block()->selectionRange();
        return end > start ? 1 : 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return block()->selectionRange().second; }
    void setCursorPosition(int) override {}
    // Offsets are clamped into the text and the end is kept at or after the start, so out-of-range
    // requests return a shorter or empty string.
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = block()->text();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(block()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
};

QAccessibleInterface *karaokeTextFactory(const QString &className, QObject *object)
{
    // The factory matches the exact qualified class name, so subclasses of KaraokeText do not get
    // this interface.
    if (className == QLatin1String("verso::KaraokeText") && object && object->isWidgetType())
        return new KaraokeTextAccessible(static_cast<KaraokeText *>(object));
    return nullptr;
}

} // namespace

KaraokeText::KaraokeText(HomeState *state, const QString &section, QWidget *parent)
    : QWidget(parent), _state(state), _section(section)
{
    // The static initialiser installs the factory once per process, however many blocks are
    // created.
    static const bool accessible = [] {
        QAccessible::installFactory(karaokeTextFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With height for width set, layouts call heightForWidth, so wrapped text gets its full
    // height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    connect(_state->tts(), &VersoTtsService::highlightChanged, this, &KaraokeText::onHighlightChanged);
}

void KaraokeText::setContent(const QString &text, const Style &style)
{
    if (text == _text && style == _style)
        return;
    const bool textChanged = text != _text;
    _text = text;
    _style = style;
    // New text makes the old offsets meaningless, so the selection is cleared; a change of style
    // alone keeps the selection.
    if (textChanged)
        _anchor = _cursor = -1;
    if (textChanged && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&event);
    }
    // Runs are recomputed for the new length before the layout and repaint, so the next paint uses
    // offsets that match the new text.
    _runs = karaokeRuns(int(_text.size()), _state->tts()->highlight(), _section);
    relayout();
    updateGeometry();
    update();
}

double KaraokeText::layoutText(QTextLayout &layout, int width) const
{
    QFont font = _style.font;
    // Sizes such as 18.5 pixels: through points at this screen's resolution.
    font.setPointSizeF(_style.pixels * 72.0 / std::max(1, logicalDpiY()));
    font.setLetterSpacing(QFont::AbsoluteSpacing, _style.letterSpacing);
    // QTextLayout breaks lines only at U+2028; the same length keeps the karaoke offsets.
    layout.setText(QString(_text).replace(QLatin1Char('\n'), QChar::LineSeparator));
    layout.setFont(font);
    QTextOption option(layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The paragraph runs in its own script's direction; the block aligns to the leading edge.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    // Each line takes lineHeight × the font size; the glyphs sit in its middle.
    const double pitch = std::max(1.0, _style.pixels * _style.lineHeight);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Each line is at least one pixel wide, so a zero width still produces lines.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y + (pitch - line.height()) / 2));
        y += pitch;
    }
    layout.endLayout();
    return y;
}

void KaraokeText::relayout()
{
    // Before the widget has a width, the layout uses the width of the size hint, which is 360.
    _layoutWidth = width() > 0 ? width() : sizeHint().width();
    _height = layoutText(_layout, _layoutWidth);
}

int KaraokeText::heightForWidth(int width) const
{
    // The cached layout answers for its own width; any other width is measured on a throwaway
    // layout, so the cache stays untouched.
    if (width == _layoutWidth)
        return qCeil(_height);
    QTextLayout probe;
    return qCeil(layoutText(probe, width));
}

QSize KaraokeText::sizeHint() const
{
    return {360, heightForWidth(360)};
}

QSize KaraokeText::minimumSizeHint() const
{
    return {40, 0};
}

void KaraokeText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a width change triggers a relayout, because height does not affect wrapping.
    if (width() != _layoutWidth) {
        relayout();
        update();
    }
}

void KaraokeText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(_style.text);
    QList<QTextLayout::FormatRange> formats;
    // Plain runs get no format; word runs are bold on a stronger section tint, and the other runs
    // get a faint tint.
    for (const KaraokeRun &run : _runs) {
        if (run.kind == KaraokeRun::Kind::plain)
            continue;
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.end - run.start;
        if (run.kind == KaraokeRun::Kind::word) {
            range.format.setFontWeight(700);
            range.format.setForeground(_style.text);
            range.format.setBackground(withAlpha(_style.section, 0.32));
        } else {
            range.format.setBackground(withAlpha(_style.section, 0.12));
        }
        formats.append(range);
    }
    // A selection is drawn only when the anchor and cursor differ, and its range is appended after
    // the karaoke ranges.
    if (_anchor >= 0 && _cursor >= 0 && _anchor != _cursor) {
        QTextLayout::FormatRange selection;
        selection.start = std::min(_anchor, _cursor);
        selection.length = std::abs(_anchor - _cursor);
        selection.format.setBackground(palette().color(QPalette::Highlight));
        selection.format.setForeground(palette().color(QPalette::HighlightedText));
        formats.append(selection);
    }
    _layout.draw(&painter, QPointF(0, 0), formats);
}

QRegion KaraokeText::rangeRegion(int start, int end) const
{
    QRegion region;
    // Each laid-out line contributes one rectangle for the part of [start, end) it holds, taken
    // from cursor x positions; min and abs cover right-to-left lines, where x2 lies left of x1.
    for (int i = 0; i < _layout.lineCount(); ++i) {
        const QTextLine line = _layout.lineAt(i);
        const int from = std::max(start, line.textStart());
        const int to = std::min(end, line.textStart() + line.textLength());
        if (from >= to)
            continue;
        const double x1 = line.cursorToX(from);
        const double x2 = line.cursorToX(to);
        const QRectF r(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height());
        // Bold glyphs may reach a little past their regular advance.
        region += r.toAlignedRect().adjusted(-2, 0, 4, 0);
    }
    return region;
}

QRegion KaraokeText::repaintRegionFor(const QList<KaraokeRun> &before, const QList<KaraokeRun> &after) const
{
    const int n = int(_text.size());
    // Expands each run list to one kind per character, clipped to the text, so the two lists can
    // be compared index by index; a later run overrides an earlier one.
    auto kinds = [n](const QList<KaraokeRun> &runs) {
        QList<char> k(n, char(KaraokeRun::Kind::plain));
        for (const KaraokeRun &run : runs)
            for (int i = std::max(0, run.start); i < std::min(n, run.end); ++i)
                k[i] = char(run.kind);
        return k;
    };
    const QList<char> a = kinds(before);
    const QList<char> b = kinds(after);
    QRegion region;
    int i = 0;
    // Each stretch of differing characters becomes one repaint range. For example, a word run
    // moving from characters 0–4 to 5–9 gives a single range 0–9.
    while (i < n) {
        if (a.at(i) == b.at(i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && a.at(j) != b.at(j))
            ++j;
        region += rangeRegion(i, j);
        i = j;
    }
    return region;
}

void KaraokeText::onHighlightChanged()
{
    const std::optional<KaraokeHighlight> highlight = _state->tts()->highlight();
    QList<KaraokeRun> runs = karaokeRuns(int(_text.size()), highlight, _section);
    if (runs != _runs) {
        const QRegion dirty = repaintRegionFor(_runs, runs);
        _runs = std::move(runs);
        if (!dirty.isEmpty())
            update(dirty);
    }
    const std::optional<int> pieceStart = karaokePieceStart(int(_text.size()), highlight, _section);
    // Scrolls only when the block is visible and a piece starts at an offset different from the
    // one stored in HomeState; the offset is stored there so the same piece does not trigger a
    // second scroll.
    if (!pieceStart || *pieceStart == _state->lastScrolledLineStart() || !isVisible())
        return;
    _state->setLastScrolledLineStart(*pieceStart);
    ++_scrollCount;
    // A zero-delay timer defers the scroll until control returns to the event loop.
    QTimer::singleShot(0, this, [this] { scrollIntoView(this, rect(), kScrollAlignment, kScrollMs); });
}

int KaraokeText::cursorAt(QPointF point) const
{
    for (int i = 0; i < _layout.lineCount(); ++i) {
        const QTextLine line = _layout.lineAt(i);
        // Picks the first line whose bottom lies below the point, or the last line for points past
        // the end; with no lines the offset is 0.
        if (point.y() < line.y() + line.height() || i == _layout.lineCount() - 1)
            return line.xToCursor(point.x());
    }
    return 0;
}

std::pair<int, int> KaraokeText::selectionRange() const
{
    // When there is no selection (both offsets are -1 after new text), this reports an empty range
    // at 0.
    if (_anchor < 0 || _cursor < 0)
        return {0, 0};
    return {std::min(_anchor, _cursor), std::max(_anchor, _cursor)};
}

QString KaraokeText::selectedText() const
{
    if (_anchor < 0 || _cursor < 0)
        return {};
    const int from = std::min(_anchor, _cursor);
    return _text.mid(from, std::abs(_anchor - _cursor));
}

void KaraokeText::selectAll()
{
    _anchor = 0;
    _cursor = int(_text.size());
    update();
}

void KaraokeText::copy() const
{
    const QString selected = selectedText();
    if (!selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected);
}

void KaraokeText::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press sets the anchor and cursor to the same offset, which is an empty selection until the
    // mouse moves.
    _anchor = _cursor = cursorAt(event->position());
    update();
}

void KaraokeText::mouseMoveEvent(QMouseEvent *event)
{
    // Drags only extend a selection that a left press started.
    if (!(event->buttons() & Qt::LeftButton) || _anchor < 0)
        return;
    _cursor = cursorAt(event->position());
    update();
}

// A double click selects the whole block, not a single word.
void KaraokeText::mouseDoubleClickEvent(QMouseEvent *)
{
    selectAll();
}

void KaraokeText::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy))
        return copy();
    if (event->matches(QKeySequence::SelectAll))
        return selectAll();
    QWidget::keyPressEvent(event);
}

void KaraokeText::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
    copyAction->setText(tr("Copy"));
    // Copy is disabled when nothing is selected; the menu runs modally at the event's global
    // position.
    copyAction->setEnabled(!selectedText().isEmpty());
    connect(copyAction, &QAction::triggered, this, &KaraokeText::copy);
    QAction *all = menu.addAction(tr("Select All"));
    connect(all, &QAction::triggered, this, &KaraokeText::selectAll);
    menu.exec(event->globalPos());
}

} // namespace verso
