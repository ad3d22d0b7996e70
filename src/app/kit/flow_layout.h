#pragma once
// A layout that places its items left to right (right to left in RTL) and wraps them onto
// new rows when the width runs out. Height follows width; hidden items take no room. An
// item wider than the row (a nested flow) gets the row's width and the height it needs
// at that width.
#include <QLayout>
#include <QList>

namespace verso {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 6);

    // Rows with more than one item spread them to both ends (a toolbar's two groups).
    void setSpaceBetween(bool on) { _spaceBetween = on; }
    // Centres every row instead of starting it at the leading edge.
    void setCentred(bool centred) { _centred = centred; }
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    // All items on one row; the minimum is the widest item.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> _items;
    int _gap;
    bool _spaceBetween = false;
    bool _centred = false;
};

} // namespace verso
