#include "app/kit/material_icon.h"

#include "platform/font_registry.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace verso {

QIcon materialIcon(const QString &ligature, const QColor &colour, int pixels)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(pixels, pixels) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font(FontRegistry::iconFamily());
    font.setPixelSize(pixels);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(0, 0, pixels, pixels), Qt::AlignCenter, ligature);
    painter.end();
    return QIcon(pixmap);
}

} // namespace verso
