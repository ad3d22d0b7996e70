/*
 * Exposes a PoemView to assistive technology through Qt's accessibility framework. A factory,
 * installed once per process, answers for widgets whose class name is verso::PoemView with a
 * PoemViewAccessible. That interface reports the poem's plain text through the text interface, and
 * each glyph cell as a child PoemCellAccessible that is created when first asked for. Cell
 * interfaces are registered with QAccessible and their ids are cached in the view's interface.
 * poemViewContentChanged drops that cache so children are rebuilt against the new layout, and
 * poemViewFocusMoved reports keyboard movement as a text-cursor event; both do nothing unless
 * accessibility is active.
 */
#include "app/desktop/poem_view_accessible.h"

#include "app/desktop/poem_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

namespace verso {

namespace {

// One glyph cell: a static text named by its character and reading.
class PoemCellAccessible : public QAccessibleInterface {
public:
    // The view is held through a QPointer, so a cell that outlives its widget sees null and
    // reports itself invalid instead of touching a deleted view.
    PoemCellAccessible(PoemView *view, int index) : _view(view), _index(index) {}

    // A cell stays valid only while the view exists and its index still falls inside the current
    // layout. Once the layout shrinks, cells past its end answer every query below with empty
    // values.
    bool isValid() const override { return _view && _index < _view->glyphLayout().cells.size(); }
    // No QObject backs a cell; it exists only as an interface registered with QAccessible.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _view ? _view->window()->windowHandle() : nullptr; }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation) const override { return {}; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        // The parent is the view's own interface, the same one whose child() created this cell.
        return _view ? QAccessible::queryAccessibleInterface(_view) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: return _view->cellAccessibleName(_index);
        case QAccessible::Description: return _view->cellAccessibleDescription(_index);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The box is in view coordinates and is widened to whole pixels: QRectF(10.4, 20.6, 30,
        // 30) becomes QRect(10, 20, 31, 31). It is then moved to screen coordinates, because
        // accessibility rectangles are global.
        const QRect box = _view->glyphLayout().cells.at(_index).box.toAlignedRect();
        return QRect(_view->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        // A hidden view or a stale index reports only invisible, with no focusable or focused
        // flags.
        if (!isValid() || !_view->isVisible()) {
            s.invisible = true;
            return s;
        }
        s.focusable = true;
        // Focused only when the view itself has keyboard focus and its focus cell is this one.
        s.focused = _view->hasFocus() && _view->focusCell() == _index;
        // The character the voice is on while the poem is recited.
        s.active = _view->litCells().contains(_index);
        return s;
    }

    // Read back by the view interface's indexOfChild.
    int index() const { return _index; }

private:
    QPointer<PoemView> _view;
    int _index;
};

// The view: its text is the poem's lines; its children are the cells.
class PoemViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PoemViewAccessible(PoemView *view) : QAccessibleWidget(view, QAccessible::StaticText) {}
    // Every cell interface this view registered is deleted along with it.
    ~PoemViewAccessible() override { dropCells(); }

    PoemView *view() const { return static_cast<PoemView *>(widget()); }

    // Deletes every registered cell interface; a zero id marks a slot that was never created.
    // After the clear, the next child() call re-sizes the list and creates fresh cells against the
    // current layout.
    void dropCells()
    {
        for (const QAccessible::Id id : std::as_const(_cells))
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        _cells.clear();
    }

    // Answering TextInterface with this object is what makes the text methods below reachable; any
    // other type goes to the widget base.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return view()->plainText();
        return QAccessibleWidget::text(t);
    }

    // One child per layout cell, so the count follows the layout as it changes.
    int childCount() const override { return int(view()->glyphLayout().cells.size()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // When the cell count no longer matches the cache, the list is reset to all zeros, so each
        // slot is created again on first request.
        if (_cells.size() != childCount())
            _cells = QList<QAccessible::Id>(childCount(), 0);
        // Created and registered on demand. The id is kept, so later calls return the same
        // interface until dropCells runs.
        if (!_cells.at(index))
            _cells[index] = QAccessible::registerAccessibleInterface(new PoemCellAccessible(view(), index));
        return QAccessible::accessibleInterface(_cells.at(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only children whose parent is this interface are accepted; their position comes from the
        // index the cell was built with.
        if (!child || child->parent() != this)
            return -1;
        return static_cast<const PoemCellAccessible *>(child)->index();
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The screen point is mapped into the view and hit-tested on the layout. An index outside
        // 0..childCount-1 yields null through child()'s range check.
        return child(view()->glyphLayout().cellAt(view()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface *focusChild() const override
    {
        return view()->hasFocus() ? child(view()->focusCell()) : nullptr;
    }

    // ---- Text ----
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    // Selections are not exposed: the count is zero and the methods that change selections do
    // nothing.
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    // A negative offset from textOffsetOfCell is reported as 0.
    int cursorPosition() const override { return std::max(0, view()->textOffsetOfCell(view()->focusCell())); }
    // Moving the caret moves the view's focus cell to whichever cell holds that text offset.
    void setCursorPosition(int position) override { view()->setFocusCell(view()->cellAtTextOffset(position)); }
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = view()->plainText();
        // Both ends are clamped into the text and end never falls before start. With 10
        // characters, (-3, 50) gives 0..10, and (8, 4) gives an empty string at 8.
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(view()->plainText().size()); }
    QRect characterRect(int offset) const override
    {
        // The offset's cell supplies the rectangle, so every character offset inside one cell
        // shares that cell's box.
        const int cell = view()->cellAtTextOffset(offset);
        if (cell < 0)
            return {};
        const QRect box = view()->glyphLayout().cells.at(cell).box.toAlignedRect();
        return QRect(view()->mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return view()->textOffsetOfCell(view()->glyphLayout().cellAt(view()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int, int) override {}
    // The attribute run covers the cell's whole character string. A cell at offset 5 whose
    // character is 2 UTF-16 units long reports 5..7. An offset that maps to no cell reports an
    // empty run at that offset.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const int cell = view()->cellAtTextOffset(offset);
        if (cell < 0) {
            *startOffset = *endOffset = offset;
            return {};
        }
        *startOffset = view()->textOffsetOfCell(cell);
        *endOffset = *startOffset + int(view()->glyphLayout().cells.at(cell).character.size());
        return view()->cellAttributes(cell);
    }

private:
    // One slot per layout cell, 0 until that cell's interface is registered. It is mutable because
    // the const child() fills it.
    mutable QList<QAccessible::Id> _cells;
};

// Other class names, or non-widgets, return null so Qt keeps looking through its other factories.
QAccessibleInterface *poemViewFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("verso::PoemView") && object && object->isWidgetType())
        return new PoemViewAccessible(static_cast<PoemView *>(object));
    return nullptr;
}

} // namespace

void installPoemViewAccessibility()
{
    // The static local is initialised once, however many times this runs, so the factory is added
    // only once.
    static const bool installed = [] {
        QAccessible::installFactory(poemViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void poemViewContentChanged(PoemView *view)
{
    // Nothing is built or sent while no assistive technology is listening.
    if (!QAccessible::isActive())
        return;
    if (auto *iface = static_cast<PoemViewAccessible *>(
            QAccessible::queryAccessibleInterface(view))) {
        // Cached cells are dropped so the next child() query builds them against the new layout;
        // the NameChanged event tells the reader to query again.
        iface->dropCells();
        QAccessibleEvent event(view, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void poemViewFocusMoved(PoemView *view, int cell)
{
    if (!QAccessible::isActive())
        return;
    // Clamped at zero, like cursorPosition, so a cell with no text offset reports the start of the
    // text.
    QAccessibleTextCursorEvent event(view, std::max(0, view->textOffsetOfCell(cell)));
    QAccessible::updateAccessibility(&event);
}

} // namespace verso
