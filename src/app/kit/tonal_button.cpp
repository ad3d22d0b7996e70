/*
 * Draws a pill-shaped button of two kinds: tonal (accent tint, accent content) or filled (accent
 * fill, onAccent content). sizeHint() and paintEvent() compute the content width the same way:
 * text width plus, when an icon or the busy arc is present, a leading slot and gap. Setters call
 * updateGeometry() and update() as each change needs. setBusy() drives a timer that turns the arc
 * 14° every 30 ms.
 */
#include "app/kit/tonal_button.h"

#include "app/kit/material_icon.h"

#include <QEvent>
#include <QPainter>
#include <QTimerEvent>

namespace verso {

TonalButton::TonalButton(Kind kind, QWidget *parent) : QAbstractButton(parent), _kind(kind)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TonalButton::setColours(const Colours &colours)
{
    _colours = colours;
    update();
}

void TonalButton::setIconName(const QString &name)
{
    // An unchanged name returns without relayout or repaint.
    if (name == _icon)
        return;
    _icon = name;
    updateGeometry();
    update();
}

void TonalButton::setBusy(bool busy)
{
    // The guard keeps a repeated setBusy(true) from restarting the timer.
    if (busy == _busy)
        return;
    _busy = busy;
    if (busy)
        _timer.start(30, this);
    else
        _timer.stop();
    update();
}

void TonalButton::setTextPixels(int pixels)
{
    _textPixels = pixels;
    // The size hint depends on the text size, so the layout is asked to recompute.
    updateGeometry();
}

TonalButton::Metrics TonalButton::metrics() const
{
    // Only the first metric varies: it is the text size plus 4 pixels; the other three are fixed.
    return {_textPixels + 4, 12, 7, 6};
}

QFont TonalButton::textFont() const
{
    QFont f = font();
    f.setPixelSize(_textPixels);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize TonalButton::sizeHint() const
{
    const Metrics m = metrics();
    const QFontMetrics fm(textFont());
    // The leading slot is reserved while busy even with no icon, so the button widens when the arc
    // appears.
    const bool leading = !_icon.isEmpty() || _busy;
    const int content = fm.horizontalAdvance(text()) + (leading ? m.iconPixels + m.gap : 0);
    // Height is the taller of the font height and the icon, plus padding above and below.
    const int height = std::max(fm.height(), m.iconPixels) + 2 * m.paddingY;
    return {content + 2 * m.paddingX, height};
}

void TonalButton::changeEvent(QEvent *event)
{
    // textFont() starts from font(), so a font change alters the size hint.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}

void TonalButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != _timer.timerId())
        return QAbstractButton::timerEvent(event);
    _angle = (_angle + 14) % 360;
    update();
}

//  ( [icon|arc] text )   a pill: accent tint (tonal) or accent (filled); the leading
//                        slot shows the icon, or a 2-pixel turning arc while busy
void TonalButton::paintEvent(QPaintEvent *)
{
    const Metrics m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height gives fully round ends.
    const qreal radius = pill.height() / 2;

    QColor fill = _colours.accent;
    QColor content = _kind == Kind::filled ? _colours.onAccent : _colours.accent;
    // Tonal fill alpha is 0.14 at rest, 0.2 under the mouse and 0.26 when pressed; filled darkens
    // to 108 on hover and 115 when pressed.
    if (_kind == Kind::tonal)
        fill.setAlphaF(isDown() ? 0.26 : underMouse() ? 0.2 : 0.14);
    else if (isDown() || underMouse())
        fill = fill.darker(isDown() ? 115 : 108);
    // Disabled overrides every state: a faint muted fill with muted content.
    if (!isEnabled()) {
        fill = _colours.muted;
        fill.setAlphaF(0.12);
        content = _colours.muted;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(pill, radius, radius);
    // The focus ring sits 1 pixel inside the pill, with the radius reduced by 1 to stay
    // concentric.
    if (hasFocus()) {
        painter.setPen(QPen(_colours.accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(pill.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }

    const QFont f = textFont();
    const QFontMetrics fm(f);
    const bool leading = !_icon.isEmpty() || _busy;
    const int contentWidth = fm.horizontalAdvance(text()) + (leading ? m.iconPixels + m.gap : 0);
    // Content is centred horizontally: width 120 and content 80 start it at x 20.
    QRectF cursor((width() - contentWidth) / 2.0, 0, contentWidth, height());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (leading) {
        // In right-to-left layouts the slot sits at the right end of the content.
        const qreal x = rtl ? cursor.right() - m.iconPixels : cursor.left();
        const QRectF slot(x, (height() - m.iconPixels) / 2.0, m.iconPixels, m.iconPixels);
        if (_busy) {
            // The spinner: 12 pixels, a 2-pixel stroke.
            const QRectF arc(slot.center().x() - 6, slot.center().y() - 6, 12, 12);
            // The busy arc is drawn in the accent colour, whatever the kind or state.
            QPen pen(_colours.accent, 2);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawArc(arc, -_angle * 16, 270 * 16);
        } else {
            paintMaterialIcon(painter, slot, _icon, content);
        }
        // The text area is narrowed by slot plus gap on the slot's side, so the text centres in
        // what remains.
        if (rtl)
            cursor.setRight(cursor.right() - m.iconPixels - m.gap);
        else
            cursor.setLeft(cursor.left() + m.iconPixels + m.gap);
    }
    painter.setFont(f);
    painter.setPen(content);
    painter.drawText(cursor, Qt::AlignCenter, text());
}

} // namespace verso
