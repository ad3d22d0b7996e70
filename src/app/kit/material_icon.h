#pragma once
// Icons of the Material Icons font, drawn by ligature name ("play_arrow", "pause", ...)
// in a palette colour, as a QIcon for buttons.
#include <QColor>
#include <QIcon>
#include <QString>

namespace verso {

QIcon materialIcon(const QString &ligature, const QColor &colour, int pixels);

} // namespace verso
