#pragma once
// A palette role's ARGB word as a QColor, optionally at a given opacity.
#include "core/theme/app_themes.h"

#include <QColor>

namespace verso {

inline QColor roleColour(Argb argb, qreal alpha = 1.0)
{
    QColor colour = QColor::fromRgba(argb);
    if (alpha < 1.0)
        colour.setAlphaF(colour.alphaF() * alpha);
    return colour;
}

} // namespace verso
