#pragma once
// The skin's brand image, cropped to cover a square of `size` logical pixels with rounded
// corners, for a screen of `ratio` device pixels per logical pixel. Transparent when the
// image cannot be read. GUI thread only.
#include "core/theme/app_themes.h"

#include <QPixmap>

namespace verso {

QPixmap brandMarkPixmap(VersoSkin skin, int size, double radius, qreal ratio);

} // namespace verso
