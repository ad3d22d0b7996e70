/*
 * Turns a poster painter into PNG bytes: it resolves the logical size, picks the pixel ratio from
 * its height, then renders and encodes. On any failure png comes back empty and pixelSize is left
 * unset.
 */
#include "app/share/share_poster_export.h"

#include "core/share/share_export.h"

#include <QBuffer>

namespace verso {

SharePosterPng exportSharePosterPng(const SharePosterPainter &painter, const QSizeF &cardSize)
{
    SharePosterPng result;
    const QSizeF size = painter.posterSize(cardSize);
    if (size.isEmpty())
        return result;
    result.ratio = sharePixelRatio(size.height());
    const QImage image = painter.render(size, result.ratio);
    if (image.isNull())
        return result;
    QBuffer buffer(&result.png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        result.png.clear();
        return result;
    }
    result.pixelSize = image.size();
    return result;
}

} // namespace verso
