/*
 * A QLabel that keeps plain-text format and sets its own pixel size and weight on the inherited
 * font. paintEvent draws the text itself, in _colour when one is set and otherwise in the
 * palette's WindowText. Every setter but setElided returns early when nothing changed. Elision
 * forces a single line, and minimumSizeHint then lets the label shrink to two ellipsis widths.
 */
#include "app/kit/plain_label.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>

namespace verso {

PlainLabel::PlainLabel(int pixels, QFont::Weight weight, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    setFont(f);
}

PlainLabel::PlainLabel(double pixels, QFont::Weight weight, QWidget *parent)
    : PlainLabel(int(pixels), weight, parent)
{
    // Only fractional sizes take this path: 10.5 differs from 10 and is converted, while 10.0
    // keeps the whole pixel size set above.
    if (pixels != int(pixels)) {
        // Pixel sizes are whole; a point size at the screen's logical dpi carries the half.
        QFont f = font();
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        // Pixels become points at the screen's logical dpi: 10.5 pixels at 96 dpi is 10.5 × 72 /
        // 96 = 7.875 points. Without a primary screen, 96 dpi is assumed.
        f.setPointSizeF(pixels * 72.0 / dpi);
        setFont(f);
    }
}

void PlainLabel::setColour(const QColor &colour)
{
    if (colour == _colour)
        return;
    _colour = colour;
    update();
}

void PlainLabel::setWeight(QFont::Weight weight)
{
    QFont f = font();
    if (f.weight() == weight)
        return;
    f.setWeight(weight);
    setFont(f);
}

void PlainLabel::setElided(bool elided)
{
    _elided = elided;
    setWordWrap(false);
    updateGeometry();
}

QSize PlainLabel::minimumSizeHint() const
{
    if (!_elided)
        return QLabel::minimumSizeHint();
    // Elided, the label may shrink to two ellipsis widths instead of its full text, and the text
    // is cut to fit. The height still comes from QLabel.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 2, QLabel::minimumSizeHint().height()};
}

void PlainLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect box = contentsRect();
    // Leading and trailing alignments turn into left or right according to the layout direction.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    painter.setPen(_colour.isValid() ? _colour : palette().color(QPalette::WindowText));
    if (_elided) {
        // The text is cut at its end with an ellipsis to the content width, on a single line.
        painter.drawText(box, int(align | Qt::TextSingleLine),
                         fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
        return;
    }
    painter.drawText(box, int(align | (wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine)), text());
}

} // namespace verso
