/*
 * Implements a wrapping layout whose arrange routine serves two callers: setGeometry runs it to
 * place items, and heightForWidth runs it with apply false only to measure. Items are gathered
 * into a row until the next one would overflow. The row is then flushed with optional centring or
 * spreading and mirrored for right-to-left owners.
 */
#include "app/kit/flow_layout.h"

#include <QStyle>
#include <QWidget>

namespace verso {

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), _gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The minimum is the widest and tallest visible item, because each item may end up alone on
    // its own row.
    for (const QLayoutItem *item : _items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? _gap : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width, height) + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QWidget *owner = parentWidget();
    const Qt::LayoutDirection direction = owner ? owner->layoutDirection() : Qt::LeftToRight;
    struct Placed {
        QLayoutItem *item;
        QSize size;
    };
    QList<Placed> row;
    int rowWidth = 0;
    int y = area.y();
    int rowHeight = 0;
    // Places the collected row at `y`, spread to both ends when asked.
    const auto flush = [&] {
        if (apply && !row.isEmpty()) {
            const int spare = std::max(0, area.width() - rowWidth);
            // Spreading splits the spare width between the gaps. For example, three 50-wide items
            // in a 200-wide area with gap 6 give rowWidth 162, spare 38, and 19 extra per gap.
            const int extra = _spaceBetween && row.size() > 1 ? spare / int(row.size() - 1) : 0;
            int x = area.x() + (_centred && !_spaceBetween ? spare / 2 : 0);
            for (const Placed &p : std::as_const(row)) {
                const QRect logical(QPoint(x, y), p.size);
                // Positions are computed from left to right; visualRect mirrors them inside the
                // area when the owner is right to left.
                p.item->setGeometry(QStyle::visualRect(direction, area, logical));
                x += p.size.width() + _gap + extra;
            }
        }
        row.clear();
        rowWidth = 0;
    };
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint();
        if (size.width() > area.width() && area.width() > 0) {
            size.setWidth(area.width());
            if (item->hasHeightForWidth())
                size.setHeight(item->heightForWidth(size.width()));
        }
        // The first item of a row is always taken, so every item gets a row even when it alone
        // fills the width.
        if (!row.isEmpty() && rowWidth + _gap + size.width() > area.width()) {
            flush();
            y += rowHeight + _gap;
            rowHeight = 0;
        }
        rowWidth += (row.isEmpty() ? 0 : _gap) + size.width();
        row.append({item, size});
        rowHeight = std::max(rowHeight, size.height());
    }
    flush();
    // The height is measured from the rectangle's top and includes the bottom margin; with no
    // visible items it is just the two vertical margins.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

} // namespace verso
