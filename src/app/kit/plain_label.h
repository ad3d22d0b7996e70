#pragma once
// A label that never interprets rich text, with its own pixel size, weight and colour
// (the family is inherited, so it follows the locale's fonts). It paints its text itself
// in its own colour, so a style sheet's label colour does not override the role it shows.
#include <QLabel>

namespace verso {

class PlainLabel : public QLabel {
    Q_OBJECT
public:
    PlainLabel(int pixels, QFont::Weight weight, QWidget *parent = nullptr);
    // Sizes below one pixel step are kept (10.5 pixels), through a point-size font.
    PlainLabel(double pixels, QFont::Weight weight, QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    void setWeight(QFont::Weight weight);
    // One line, cut with an ellipsis when it does not fit.
    void setElided(bool elided);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _elided = false;
    QColor _colour;
};

} // namespace verso
