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
    for (const QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    QList<QPair<QLayoutItem *, QRect>> row;
    // A row is placed once it is complete, so that it can be centred.
    auto placeRow = [&] {
        if (!apply || row.isEmpty())
            return;
        const int shift = _centred ? std::max(0, (area.right() + 1 - (row.last().second.right() + 1)) / 2) : 0;
        const QWidget *owner = parentWidget();
        for (const auto &[item, logical] : row) {
            const QRect moved = logical.translated(shift, 0);
            item->setGeometry(owner ? QStyle::visualRect(owner->layoutDirection(), area, moved) : moved);
        }
        row.clear();
    };
    for (QLayoutItem *item : _items) {
        const QSize hint = item->sizeHint();
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            placeRow();
            x = area.x();
            y += rowHeight + _gap;
            rowHeight = 0;
        }
        row.append({item, QRect(QPoint(x, y), hint)});
        x += hint.width() + _gap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    placeRow();
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

} // namespace verso
