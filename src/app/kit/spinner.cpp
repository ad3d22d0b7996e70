/*
 * Draws a fixed-size turning arc in the palette's Highlight colour. A timer runs only while the
 * widget is shown and advances the angle 12° every 30 ms, a full turn in 30 ticks (900 ms).
 */
#include "app/kit/spinner.h"

#include <QPainter>
#include <QtMath>
#include <QTimerEvent>

namespace verso {

Spinner::Spinner(QWidget *parent) : Spinner(36, 3, parent) {}

Spinner::Spinner(double diameter, double stroke, QWidget *parent)
    : QWidget(parent), _diameter(diameter), _stroke(stroke)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Spinner::sizeHint() const
{
    // The stroke extends half its width outside the circle on each side, so the side is diameter
    // plus stroke, rounded up: 13 and 2 give 15.
    const int side = qCeil(_diameter + _stroke);
    return {side, side};
}

//   +---------+
//   |  .--.   |   a 270° arc in the palette's highlight (accent) colour,
//   | (    )  |   centred, rotated a step on every tick
//   |  `--    |
//   +---------+
void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), _stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF box(QRectF(rect()).center().x() - _diameter / 2.0,
                     QRectF(rect()).center().y() - _diameter / 2.0, _diameter, _diameter);
    // Angles are in sixteenths of a degree; the negative start makes growing _angle turn the arc
    // clockwise.
    painter.drawArc(box, -_angle * 16, 270 * 16);
}

void Spinner::timerEvent(QTimerEvent *event)
{
    // Timer events for other timers go to the base class.
    if (event->timerId() != _timer.timerId())
        return QWidget::timerEvent(event);
    _angle = (_angle + 12) % 360;
    update();
}

void Spinner::showEvent(QShowEvent *)
{
    _timer.start(30, this);
}

void Spinner::hideEvent(QHideEvent *)
{
    _timer.stop();
}

} // namespace verso
