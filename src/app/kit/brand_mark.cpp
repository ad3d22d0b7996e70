/*
 * Builds a square pixmap with rounded corners from the skin's brand asset: the image is scaled to
 * cover the target, cropped around its centre, and drawn through a rounded clip path.
 */
#include "app/kit/brand_mark.h"

#include "core/platform/asset_bundle.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace verso {

QPixmap brandMarkPixmap(VersoSkin skin, int size, double radius, qreal ratio)
{
    QPixmap result(QSize(size, size) * ratio);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    QImage image(AssetBundle::filePath(skinBrandAsset(skin)));
    if (image.isNull())
        return result;
    const QSize target = QSize(size, size) * ratio;
    image = image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Scaling with KeepAspectRatioByExpanding makes the image at least target-sized on both axes,
    // so the centred crop fills the square. For example, a 200×100 image at size 64 and ratio 2
    // scales to 256×128, and the crop starts at x 64.
    const QRect crop(QPoint((image.width() - target.width()) / 2, (image.height() - target.height()) / 2), target);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(0, 0, size, size), image, crop);
    return result;
}

} // namespace verso
