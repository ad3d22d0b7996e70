#pragma once
// Icons of the Material Icons font, drawn by ligature name ("push_pin", "sync") in a
// palette colour. The outlined style strokes the glyph's outline instead of filling it,
// for the few icons whose outlined form the font lacks. GUI thread only.
#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace verso {

enum class IconStyle { filled, outlined };

// Draws the icon centred in `box`, as large as the box's shorter side.
void paintMaterialIcon(QPainter &painter, const QRectF &box, const QString &name,
                       const QColor &colour, IconStyle style = IconStyle::filled);
// The icon as a QIcon of `pixels` logical pixels (drawn for a 2x screen).
QIcon materialIcon(const QString &name, const QColor &colour, int pixels = 24,
                   IconStyle style = IconStyle::filled);

} // namespace verso
