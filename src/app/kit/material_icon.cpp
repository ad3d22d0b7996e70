/*
 * Draws Material icons by ligature name. iconFont builds the icon family's font at the box's size.
 * paintMaterialIcon centres the glyph in a box, either filled as text or stroked as an outline
 * path. materialIcon renders that into a transparent pixmap at twice the logical size and wraps it
 * in a QIcon.
 */
#include "app/kit/material_icon.h"

#include "platform/font_registry.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace verso {

namespace {

QFont iconFont(qreal pixels)
{
    QFont font(FontRegistry::iconFamily());
    // Pixel sizes are whole and at least 1, so a 23.7-pixel box gives a 23-pixel font and a box
    // under one pixel still gives a valid font.
    font.setPixelSize(std::max(1, int(pixels)));
    // With merging off, Qt does not fill missing characters from a fallback font, so only the icon
    // font is used.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

} // namespace

void paintMaterialIcon(QPainter &painter, const QRectF &box, const QString &name,
                       const QColor &colour, IconStyle style)
{
    const qreal size = std::min(box.width(), box.height());
    const QFont font = iconFont(size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style == IconStyle::filled) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(box, Qt::AlignCenter, name);
    } else {
        // The ligature becomes one glyph, whose outline is traced with a thin pen.
        QPainterPath path;
        // Text is added with its baseline at the origin, so the glyph lies above y = 0; the
        // translate below moves its bounds' centre onto the box's centre.
        path.addText(0, 0, font, name);
        const QRectF bounds = path.boundingRect();
        path.translate(box.center() - bounds.center());
        // The stroke scales with the icon: a 24-pixel box gets a pen of about 1.7, and a 12-pixel
        // box gets the 1-pixel floor.
        painter.setPen(QPen(colour, std::max(1.0, size / 14.0)));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

QIcon materialIcon(const QString &name, const QColor &colour, int pixels, IconStyle style)
{
    constexpr qreal ratio = 2.0;
    // A 24-pixel icon becomes a 48×48 pixmap; the device pixel ratio of 2 makes it paint at 24
    // logical pixels.
    QPixmap pixmap(QSize(pixels, pixels) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintMaterialIcon(painter, QRectF(0, 0, pixels, pixels), name, colour, style);
    painter.end();
    return QIcon(pixmap);
}

} // namespace verso
