/*
 * Walks up from the widget through every ancestor QScrollArea whose content holds it. For each
 * scroll bar there that has room to move, it animates the bar's value to the offset
 * alignedScrollOffset gives for the rectangle. Nested scroll areas therefore all move at once.
 * Returns how many animations started, which is 0 for a null or hidden widget.
 */
#include "app/kit/scroll_into_view.h"

#include "core/state/glyph_layout.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

namespace verso {

int scrollIntoView(QWidget *widget, const QRect &rect, double alignment, int durationMs)
{
    if (!widget || !widget->isVisible())
        return 0;
    int started = 0;
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        // Ancestors that are not scroll areas, and scroll areas whose content widget does not
        // contain the target, are passed over.
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        // The rectangle is given in the widget's coordinates; it is mapped into the content
        // widget's, which is the space the bars' values measure.
        const QRect target(widget->mapTo(area->widget(), rect.topLeft()), rect.size());
        for (const bool horizontal : {false, true}) {
            QScrollBar *bar = horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
            // A maximum of 0 or less means the content fits along this axis, so nothing is
            // animated.
            if (bar->maximum() <= 0)
                continue;
            const double offset = horizontal
                ? alignedScrollOffset(target.left(), target.width(), area->viewport()->width(), alignment,
                                      bar->maximum())
                : alignedScrollOffset(target.top(), target.height(), area->viewport()->height(), alignment,
                                      bar->maximum());
            // A newer scroll of the same bar replaces a running one.
            for (QVariantAnimation *running : bar->findChildren<QVariantAnimation *>(Qt::FindDirectChildrenOnly))
                running->stop();
            // Parenting the animation to the bar is what lets the search above find and stop it on
            // the next call. Once stopped or finished, it deletes itself.
            auto *animation = new QVariantAnimation(bar);
            animation->setDuration(durationMs);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            animation->setStartValue(bar->value());
            // Scroll bar values are whole, so the offset is rounded.
            animation->setEndValue(qRound(offset));
            QObject::connect(animation, &QVariantAnimation::valueChanged, bar,
                             [bar](const QVariant &value) { bar->setValue(value.toInt()); });
            animation->start(QAbstractAnimation::DeleteWhenStopped);
            ++started;
        }
    }
    // Each scroll area adds at most two, one for each bar.
    return started;
}

} // namespace verso
