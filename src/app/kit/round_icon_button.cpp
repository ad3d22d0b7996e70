/*
 * A fixed-size round button that draws one Material icon. The setters store the icon's name,
 * colour, style and mirroring, and repaint only when a value changes. sizeHint adds kPadding on
 * each side of the icon. paintEvent layers a hover or press disc, a focus ring and the glyph drawn
 * through paintMaterialIcon.
 */
#include "app/kit/round_icon_button.h"

#include <QPainter>

namespace verso {

namespace {
// With the default 20-pixel icon, the button's hint is 20 + 2 × 6 = 32 pixels square.
constexpr int kPadding = 6;
}

RoundIconButton::RoundIconButton(QWidget *parent, int iconPixels) : QAbstractButton(parent), _iconPixels(iconPixels)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // WA_Hover makes entering and leaving repaint the button, so the hover disc follows the mouse.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RoundIconButton::setIcon(const QString &name, const QColor &colour, IconStyle style)
{
    if (name == _name && colour == _colour && style == _style)
        return;
    _name = name;
    _colour = colour;
    _style = style;
    update();
}

void RoundIconButton::setMirroredInRightToLeft(bool mirrored)
{
    if (mirrored == _mirrorInRtl)
        return;
    _mirrorInRtl = mirrored;
    update();
}

void RoundIconButton::setLabel(const QString &label)
{
    // One text serves as both tooltip and accessible name.
    setToolTip(label);
    setAccessibleName(label);
}

QSize RoundIconButton::sizeHint() const
{
    return {_iconPixels + 2 * kPadding, _iconPixels + 2 * kPadding};
}

//   .-----.   a disc of the icon colour at low opacity while hovered or pressed,
//  (  ico  )  a ring of it while focused from the keyboard, the glyph centred
//   `-----'
void RoundIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1-pixel inset keeps the antialiased edge of the disc and of the 1.5-pixel ring inside
    // the widget.
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor colour = _colour;
    // Disabled, only the glyph fades, to 38% of its alpha; the disc and ring use the colour
    // unchanged.
    if (!isEnabled())
        colour.setAlphaF(colour.alphaF() * 0.38);
    if (isDown() || underMouse()) {
        QColor fill = _colour;
        // The fill's alpha is set outright, not scaled: 0.2 while pressed and 0.1 while hovered.
        fill.setAlphaF(isDown() ? 0.2 : 0.1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(disc);
    }
    if (hasFocus()) {
        painter.setPen(QPen(_colour, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc);
    }
    // QRect::center rounds down for an even size: a 32-pixel button has centre 15, plus 1 gives
    // 16, minus 10 gives a 20-pixel box at (6, 6), exactly centred.
    const QRectF box(rect().center().x() + 1 - _iconPixels / 2.0,
                     rect().center().y() + 1 - _iconPixels / 2.0, _iconPixels, _iconPixels);
    if (_mirrorInRtl && layoutDirection() == Qt::RightToLeft) {
        // Mirrored about the box's own centre, so the glyph keeps its place.
        painter.translate(box.center().x() * 2, 0);
        painter.scale(-1, 1);
    }
    paintMaterialIcon(painter, box, _name, colour, _style);
}

} // namespace verso
