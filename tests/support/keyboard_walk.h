#pragma once
// Walks the keyboard's Tab order from the widget that has the focus, as a person pressing
// Tab would, until the focus comes back to where it started (or `limit` presses). Returns
// the widgets in the order they took the focus, the starting one first. For checking that
// every control of a screen is reachable and that the focus stays inside a modal one.
#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QTest>
#include <QWidget>

namespace verso::test {

inline QList<QWidget *> tabOrderFromFocus(int limit = 200)
{
    QList<QWidget *> order;
    QWidget *start = QApplication::focusWidget();
    if (!start)
        return order;
    order.append(start);
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || now == start)
            break;
        order.append(now);
    }
    return order;
}

// Whether the keyboard reaches `button` along `order`: it is in the Tab order itself, or
// it belongs to an auto-exclusive group (one stop, as a radio group is) that is; the
// arrows move within a group.
inline bool reachedByKeyboard(const QAbstractButton *button, const QList<QWidget *> &order)
{
    if (order.contains(button))
        return true;
    if (!button->autoExclusive())
        return false;
    for (const QWidget *stop : order) {
        const auto *member = qobject_cast<const QAbstractButton *>(stop);
        if (member && member->autoExclusive() && member->parentWidget() == button->parentWidget())
            return true;
    }
    return false;
}

} // namespace verso::test
