#pragma once
// Renders a poster for export: at the pixel ratio its logical height calls for, encoded
// as PNG. The dialog and verso-cli both export through here.
#include "app/share/share_poster_painter.h"

#include <QByteArray>
#include <QSize>

namespace verso {

struct SharePosterPng {
    QByteArray png;       // empty when rendering or encoding failed
    QSize pixelSize;
    double ratio = 0;
};

// `cardSize` is the card's logical size; a long scroll uses its own width and height.
SharePosterPng exportSharePosterPng(const SharePosterPainter &painter, const QSizeF &cardSize);

} // namespace verso
