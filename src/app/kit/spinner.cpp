#include "app/kit/spinner.h"

#include <QPainter>
#include <QTimerEvent>

namespace verso {

Spinner::Spinner(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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
    QPen pen(palette().color(QPalette::Highlight), kStroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF box(rect().center().x() - kDiameter / 2.0, rect().center().y() - kDiameter / 2.0,
                     kDiameter, kDiameter);
    painter.drawArc(box, -_angle * 16, 270 * 16);
}

void Spinner::timerEvent(QTimerEvent *event)
{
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
